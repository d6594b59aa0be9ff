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
  # The bundled demo game, written afresh by its tool on every run (the same bytes
  # each time; saves and options in its user_data folder are kept).
  game="$root/build/demo_game"
  "$root/build/tools/make_demo_game" "$game" >/dev/null
fi
exec "$root/build/trelvane" --game-dir "$game" "$@"
