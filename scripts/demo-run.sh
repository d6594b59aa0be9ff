#!/usr/bin/env bash
# Writes the demo game into a fresh folder and runs the program on it for a few
# seconds under SDL's dummy video and audio drivers; fails when the program does not
# end by itself with code 0 or its report names a file it could not read.
#   scripts/demo-run.sh [build-dir]   (default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-build}"
game="$(mktemp -d)"
trap 'rm -rf "$game"' EXIT
"$root/$dir/tools/make_demo_game" "$game" >/dev/null
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "$root/$dir/trelvane" --frames 300 --game-dir "$game"
if grep -E "読み込みに失敗|のロードに失敗|err V" "$game/Report_Game.txt"; then
  echo "demo-run: the demo game did not load cleanly" >&2
  exit 1
fi
echo "demo-run: the demo game ran under SDL's dummy drivers"
