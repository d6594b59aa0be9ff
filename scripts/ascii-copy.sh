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
# Written beside DEST first; then only the files whose bytes changed replace those of
# DEST (with the time of now), so a build tree over DEST rebuilds what changed and
# nothing more. The copy keeps the sources' times, and an object built from an older
# copy would otherwise look newer than a changed source.
fresh=$copy.fresh
rm -rf "$fresh"
mkdir -p "$fresh" "$copy"
# The whole source tree as git sees it (tracked files and new ones not ignored), so a
# folder the top CMakeLists adds is never left out; outside a git checkout, every
# top-level entry but the build trees.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -cf - --null -T - | tar -xf - -C "$fresh"
else
  for entry in *; do
    case "$entry" in build*|fuzz-work) ;; *) cp -r "$entry" "$fresh"/ ;; esac
  done
fi
mapfile -t files < <(find "$fresh" \( -name '*.cpp' -o -name '*.h' \) -type f)
python3 scripts/ascii_literals.py "${files[@]}"
python3 - "$fresh" "$copy" <<'PY'
import filecmp, os, shutil, sys
fresh, copy = sys.argv[1], sys.argv[2]
kept = set()
for root, dirs, names in os.walk(fresh):
    rel = os.path.relpath(root, fresh)
    os.makedirs(os.path.join(copy, rel), exist_ok=True)
    for name in names:
        src, dst = os.path.join(root, name), os.path.join(copy, rel, name)
        kept.add(os.path.normpath(os.path.join(rel, name)))
        if not os.path.isfile(dst) or not filecmp.cmp(src, dst, shallow=False):
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
for root, dirs, names in os.walk(copy):
    for name in names:
        rel = os.path.normpath(os.path.relpath(os.path.join(root, name), copy))
        if rel not in kept:
            os.remove(os.path.join(root, name))
PY
rm -rf "$fresh"
