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
#   bash scripts/fuzz-build.sh            then e.g.
#   build-fuzz/clang/fuzz/fuzz_stage_file -max_total_time=300 fuzz-work/stage_file fuzz/corpus/stage_file
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
out=build-fuzz
copy=$out/ascii
rm -rf "$copy"
mkdir -p "$copy"
cp -r CMakeLists.txt cmake src app tests tools fuzz "$copy"/
mapfile -t files < <(find "$copy" \( -name '*.cpp' -o -name '*.h' \) -type f)
python3 scripts/ascii_literals.py "${files[@]}"

# The proof: the engine's libraries from both trees, no debug information.
libs=(tv_base tv_kernel tv_platform tv_records tv_graphics tv_sound_input tv_play tv_flow
      tv_screens tv_shell tv_headless)
for tree in orig ascii; do
  srcdir=.; [ "$tree" = ascii ] && srcdir=$copy
  cmake -S "$srcdir" -B "$out/gcc-$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g0 >/dev/null
  cmake --build "$out/gcc-$tree" -j "$jobs" --target "${libs[@]}" >/dev/null
done
differ=0
while IFS= read -r obj; do
  rel=${obj#"$out/gcc-orig/"}
  if ! cmp -s "$obj" "$out/gcc-ascii/$rel"; then
    echo "differs: $rel" >&2
    differ=1
  fi
done < <(find "$out/gcc-orig/CMakeFiles" -name '*.o')
if [ "$differ" -ne 0 ]; then
  echo "the rewritten sources do not compile to the same objects: not fuzzing them" >&2
  exit 1
fi
echo "rewritten sources: all $(find "$out/gcc-orig/CMakeFiles" -name '*.o' | wc -l) objects identical to the original's"

CC=clang CXX=clang++ cmake -S "$copy" -B "$out/clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTV_ASCII_LITERALS=ON -DTV_LIBFUZZER=ON >/dev/null
targets=$(ninja -C "$out/clang" -t targets all 2>/dev/null | awk -F: '$1 ~ /^fuzz_[a-z_]+$/ && $2 ~ /phony/ {print $1}' | tr '\n' ' ')
cmake --build "$out/clang" -j "$jobs" --target $targets
echo "built: $targets"
