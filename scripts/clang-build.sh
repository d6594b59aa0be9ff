#!/usr/bin/env bash
# Builds the whole tree (engine, program, tests, fuzz driver) with clang, on the copy
# whose Shift-JIS literals are escapes (scripts/ascii-copy.sh), so that clang's
# diagnostics and sanitizers see the tests as GCC's do.
#
#   bash scripts/clang-build.sh              build-clang/tree: builds everything
#   bash scripts/clang-build.sh --test       and runs the tests (ASan and UBSan on)
#   bash scripts/clang-build.sh --coverage   build-clang/coverage: source-based coverage
#       instrumentation (-fprofile-instr-generate -fcoverage-mapping), no sanitizers; run
#       a program with LLVM_PROFILE_FILE=... and read the counts with llvm-profdata and
#       llvm-cov (fuzz/README.md says how the fuzz coverage figures are taken)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in "" | --test | --coverage) ;; *) echo "usage: $0 [--test | --coverage]" >&2; exit 2 ;; esac
jobs=${JOBS:-$(nproc)}
out=build-clang
bash scripts/ascii-copy.sh "$out/ascii"
if [ "$mode" = --coverage ]; then
  dir=$out/coverage
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping"
         "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate")
else
  dir=$out/tree
  flags=(-DTV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")
fi
CC=clang CXX=clang++ cmake -S "$out/ascii" -B "$dir" -G Ninja -DTV_ASCII_LITERALS=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
if [ "$mode" = --test ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
fi
