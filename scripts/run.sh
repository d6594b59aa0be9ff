#!/usr/bin/env bash
# Installs what the player needs (scripts/install-deps.sh player), builds the player and
# the demo game's tool (nothing else: the tests are built by scripts/test.sh, in the same
# build/ with the same flags) and runs it on a game folder (the bundled demo game when
# none is given). Extra arguments go to the player; with --help or --version it prints
# its options or its version and ends, display or not. The build's progress goes to
# stderr, so that stdout holds what the player prints.
#   bash scripts/run.sh [game-folder] [player options]
set -euo pipefail
source "$(dirname "$0")/common.sh"
headless=0
asks=0
for arg in "$@"; do
  case "$arg" in
    --headless) headless=1 ;;
    --help | -h | --version) asks=1 ;;
  esac
done
# Without a display the game would run where nobody sees it: say so before building.
if [ "$headless" = 0 ] && [ "$asks" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it on a desktop, or pass --headless --frames N to play N frames without one" >&2
  exit 1
fi
bash scripts/install-deps.sh player
tv_configure_player build
tv_build build trelvane make_demo_game >&2
if [ "$asks" = 1 ]; then exec "$tv_root/build/trelvane" "$@"; fi
game="${1:-}"
if [ -n "$game" ] && [ "${game#--}" = "$game" ]; then
  shift
else
  # The bundled demo game, written afresh by its tool on every run (the same bytes
  # each time; saves and options in its user_data folder are kept).
  game="$tv_root/build/demo_game"
  "$tv_root/build/tools/make_demo_game" "$game" >/dev/null
fi
exec "$tv_root/build/trelvane" --game-dir "$game" "$@"
