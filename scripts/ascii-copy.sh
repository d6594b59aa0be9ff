#!/usr/bin/env bash
# Writes a copy of the source tree to DEST whose non-ASCII narrow literals are octal
# escapes of their CP932 bytes (scripts/ascii_literals.py), for clang, which takes narrow
# literals only as UTF-8 and cannot compile the sources under -fexec-charset=CP932.
# Configure the copy with -DTV_ASCII_LITERALS=ON.
#
#   bash scripts/ascii-copy.sh DEST
set -euo pipefail
cd "$(dirname "$0")/.."
copy=${1:?usage: $0 DEST}
rm -rf "$copy"
mkdir -p "$copy"
# The whole source tree as git sees it (tracked files and new ones not ignored), so a
# folder the top CMakeLists adds is never left out; outside a git checkout, every
# top-level entry but the build trees.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -cf - --null -T - | tar -xf - -C "$copy"
else
  for entry in *; do
    case "$entry" in build*|fuzz-work) ;; *) cp -r "$entry" "$copy"/ ;; esac
  done
fi
mapfile -t files < <(find "$copy" \( -name '*.cpp' -o -name '*.h' \) -type f)
python3 scripts/ascii_literals.py "${files[@]}"
