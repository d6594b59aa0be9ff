#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs with clang (build-fuzz/clang/fuzz/fuzz_*).
#
# clang takes narrow literals only as UTF-8 and cannot compile the sources under
# -fexec-charset=CP932. So the build works on a copy (build-fuzz/ascii) whose non-ASCII
# narrow literals are rewritten as octal escapes of their CP932 bytes
# (scripts/ascii_literals.py). Before clang sees the copy, GCC builds the engine from
# the copy and from the sources with the same flags and every object file is compared:
# identical objects prove that the copy means exactly what the sources mean.
#
#   bash scripts/fuzz-build.sh                builds them; then e.g.
#   build-fuzz/clang/fuzz/fuzz_stage_file -max_total_time=300 fuzz-work/stage_file fuzz/corpus/stage_file
#   bash scripts/fuzz-build.sh --seeds        and runs each once over its seed corpus (CI)
#   bash scripts/fuzz-build.sh --run SECONDS  and fuzzes each for SECONDS in turn: the
#       corpus grows in fuzz-work/<target>/, findings go to fuzz-work/findings/<target>/
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
seconds=0
case "$mode" in
  "") ;;
  --seeds) ;;
  --run)
    seconds=${2:-}
    if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
      echo "usage: $0 [--seeds | --run SECONDS]" >&2
      exit 2
    fi
    ;;
  *) echo "usage: $0 [--seeds | --run SECONDS]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh tests clang
jobs=${JOBS:-$(nproc)}
out=build-fuzz
copy=$out/ascii
bash scripts/ascii-copy.sh "$copy"

# The proof: the libraries of the fuzz programs from both trees, no debug information.
libs=(tv_base tv_kernel tv_platform tv_records tv_graphics tv_sound_input tv_play tv_flow
      tv_screens tv_shell tv_headless tv_test_support tv_demo_game)
for tree in orig ascii; do
  srcdir=.; [ "$tree" = ascii ] && srcdir=$copy
  # Source paths written into objects (__FILE__ of the tests' checks) are made relative,
  # so that the two trees' places do not count as a difference.
  cmake -S "$srcdir" -B "$out/gcc-$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-g0 -fmacro-prefix-map=$(realpath "$srcdir")/=" >/dev/null
  cmake --build "$out/gcc-$tree" -j "$jobs" --target "${libs[@]}" >/dev/null
done
differ=0
while IFS= read -r obj; do
  rel=${obj#"$out/gcc-orig/"}
  if ! cmp -s "$obj" "$out/gcc-ascii/$rel"; then
    echo "differs: $rel" >&2
    differ=1
  fi
done < <(find "$out/gcc-orig" -name '*.o')
if [ "$differ" -ne 0 ]; then
  echo "the rewritten sources do not compile to the same objects: not fuzzing them" >&2
  exit 1
fi
echo "rewritten sources: all $(find "$out/gcc-orig" -name '*.o' | wc -l) objects identical to the original's"

CC=clang CXX=clang++ cmake -S "$copy" -B "$out/clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTV_ASCII_LITERALS=ON -DTV_LIBFUZZER=ON -DTV_TESTS=ON >/dev/null
targets=$(ninja -C "$out/clang" -t targets all 2>/dev/null | awk -F: '$1 ~ /^fuzz_[a-z_]+$/ && $2 ~ /phony/ {print $1}' | tr '\n' ' ')
cmake --build "$out/clang" -j "$jobs" --target $targets
echo "built: $targets"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
failed=0
for target in $targets; do
  name=${target#fuzz_}
  program=$out/clang/fuzz/$target
  case "$mode" in
    --seeds)
      if ! "$program" -runs=0 "fuzz/corpus/$name" >"$out/$name.log" 2>&1; then
        echo "fuzz: $target failed on its seeds (log: $out/$name.log)" >&2
        failed=1
      fi
      ;;
    --run)
      mkdir -p "fuzz-work/$name" "fuzz-work/findings/$name"
      echo "fuzzing $name for $seconds s"
      # The prefix is absolute: the stage run's program enters its game folder, and a
      # finding is written from inside the run.
      if ! "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
          -artifact_prefix="$PWD/fuzz-work/findings/$name/" "fuzz-work/$name" "fuzz/corpus/$name" \
          >"fuzz-work/$name.log" 2>&1; then
        echo "fuzz: $target found a fault (log: fuzz-work/$name.log, input in fuzz-work/findings/$name/)" >&2
        failed=1
      fi
      ;;
  esac
done
[ -n "$mode" ] && [ "$failed" -eq 0 ] && echo "fuzz: every target ran ($mode)"
exit "$failed"
