#!/usr/bin/env bash
# Installs what is needed, builds the player and the demo game's tool (nothing else:
# the tests are built by scripts/test.sh) and runs it on a game folder (the bundled
# demo game when none is given). Extra arguments go to the player.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
headless=0
for arg in "$@"; do
  if [ "$arg" = "--headless" ]; then headless=1; fi
done
# Without a display the game would run where nobody sees it: say so before building.
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it on a desktop, or pass --headless --frames N to play N frames without one" >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target trelvane make_demo_game
game="${1:-}"
if [ -n "$game" ] && [ "${game#--}" = "$game" ]; then
  shift
else
  # The bundled demo game, written afresh by its tool on every run (the same bytes
  # each time; saves and options in its user_data folder are kept).
  game="$root/build/demo_game"
  "$root/build/tools/make_demo_game" "$game" >/dev/null
fi
exec "$root/build/trelvane" --game-dir "$game" "$@"
