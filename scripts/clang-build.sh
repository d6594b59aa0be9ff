#!/usr/bin/env bash
# Builds the whole tree (engine, program, tests, fuzz driver) with clang, on the copy
# whose Shift-JIS literals are escapes (scripts/ascii-copy.sh), so that clang's
# diagnostics and sanitizers see the tests as GCC's do.
#
#   bash scripts/clang-build.sh              build-clang/tree: builds everything (ASan, UBSan)
#   bash scripts/clang-build.sh --test       and runs the tests
#   bash scripts/clang-build.sh --coverage [TARGET...]
#       build-clang/coverage (only the targets named, if any): source-based coverage
#       instrumentation (-fprofile-instr-generate -fcoverage-mapping), no sanitizers; run
#       a program with LLVM_PROFILE_FILE=... and read the counts with llvm-profdata and
#       llvm-cov (fuzz/README.md says how the fuzz coverage figures are taken)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in
  "" | --test) [ $# -le 1 ] || { echo "usage: $0 [--test | --coverage [TARGET...]]" >&2; exit 2; } ;;
  --coverage) shift ;;
  *) echo "usage: $0 [--test | --coverage [TARGET...]]" >&2; exit 2 ;;
esac
jobs=${JOBS:-$(nproc)}
out=build-clang
copy=$out/ascii
if [ "$mode" = --coverage ]; then
  dir=$out/coverage
  copy=$out/ascii-coverage
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping"
         "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate")
else
  dir=$out/tree
  flags=(-DTV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")
fi
bash scripts/ascii-copy.sh "$copy"
CC=clang CXX=clang++ cmake -S "$copy" -B "$dir" -G Ninja -DTV_ASCII_LITERALS=ON "${flags[@]}" >/dev/null
targets=()
[ "$mode" = --coverage ] && [ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$dir" -j "$jobs" "${targets[@]}"
if [ "$mode" = --test ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
fi
