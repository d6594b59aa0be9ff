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
source "$(dirname "$0")/common.sh"
mode=${1:-}
case "$mode" in
  "" | --test) [ $# -le 1 ] || { echo "usage: $0 [--test | --coverage [TARGET...]]" >&2; exit 2; } ;;
  --coverage) shift ;;
  *) echo "usage: $0 [--test | --coverage [TARGET...]]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh tests clang
out=build-clang
copy=$out/ascii
if [ "$mode" = --coverage ]; then
  dir=$out/coverage
  copy=$out/ascii-coverage
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping"
         "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate")
else
  dir=$out/tree
  flags=("${tv_sanitize_flags[@]}")
fi
bash scripts/ascii-copy.sh "$copy"
CC=clang CXX=clang++ cmake -S "$copy" -B "$dir" -G Ninja -DTV_ASCII_LITERALS=ON -DTV_TESTS=ON "${flags[@]}" >/dev/null
targets=()
[ "$mode" = --coverage ] && targets=("$@")
tv_build "$dir" "${targets[@]}"
if [ "$mode" = --test ]; then tv_run_tests "$dir"; fi
