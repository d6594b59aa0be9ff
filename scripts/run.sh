#!/usr/bin/env bash
# Installs what is needed, builds the player and runs it on a game folder
# (the bundled demo game when none is given). Extra arguments go to the player.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
game="${1:-}"
if [ -n "$game" ]; then
  shift
else
  # No demo game is bundled yet: a folder with only a System.ini asking for a window.
  game="$root/build/demo_game"
  mkdir -p "$game"
  [ -f "$game/System.ini" ] || printf 'WindowMode=1\nDirect3D=1\nExit\n' > "$game/System.ini"
fi
exec "$root/build/trelvane" --game-dir "$game" "$@"
