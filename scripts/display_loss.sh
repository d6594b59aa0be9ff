#!/usr/bin/env bash
# The display going away under a running game, as a logout or a lost remote session
# ends it: the demo game runs on its own virtual X server (Xvfb), once at the title and
# once in its first stage, and the server is ended under it. Each run must end by
# itself with status 1 (no signal), say on stderr that the display was lost, leave that
# reason in its report log after the lines of the run, and end that log with its
# orderly shut-down.
#   scripts/display_loss.sh [--skip-missing] [build-dir]   (default build/)
# --skip-missing ends with code 77 (skipped) when Xvfb is not installed (the test run
# uses it). TV_TEST_DISPLAY=N takes the X display :N, else Xvfb picks a free one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
missing=1
dir=build
for arg in "$@"; do
  case "$arg" in
    --skip-missing) missing=77 ;;
    *) dir="$arg" ;;
  esac
done
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
program="$dir/trelvane"
command -v Xvfb >/dev/null || { echo "display_loss: Xvfb is missing (bash scripts/install-deps.sh tests)" >&2; exit "$missing"; }
[ -x "$program" ] || { echo "display_loss: no program at $program (build first)" >&2; exit 1; }

work="$(mktemp -d /tmp/tv-display-loss.XXXXXX)"
xvfb=0
pid=0
cleanup() {
  if [ "$pid" != 0 ]; then kill "$pid" 2>/dev/null || true; fi
  if [ "$xvfb" != 0 ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
"$dir/tools/make_demo_game" "$work/game" >/dev/null

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  local i
  for ((i = 0; i < $2; ++i)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

fail() {
  echo "display_loss: $1" >&2
  echo "--- stderr:" >&2
  cat "$work/stderr.txt" >&2 || true
  echo "--- report log (end):" >&2
  tail -n 20 "$work/game/Report_Game.txt" >&2 || true
  exit 1
}

# name | what the report log shows once the run is under way | the stage to play
runs=(
  "title|StartUp : ready|"
  "stage|StartUp : ready (free stage)|data\\stg4\\stage1-1.stg4"
)

for entry in "${runs[@]}"; do
  IFS='|' read -r name ready stage <<<"$entry"
  # A server of its own per run, started before the program and ended under it.
  rm -f "$work/displayfd"
  if [ -n "${TV_TEST_DISPLAY:-}" ]; then
    Xvfb ":$TV_TEST_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    display="$TV_TEST_DISPLAY"
    wait_for "[ -S /tmp/.X11-unix/X$display ]" 100 || fail "Xvfb did not start on :$display"
  else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    wait_for "[ -s '$work/displayfd' ]" 100 || fail "Xvfb did not start"
    display="$(tr -d '[:space:]' <"$work/displayfd")"
  fi

  rm -f "$work/game/Report_Game.txt"
  args=(--game-dir "$work/game")
  if [ -n "$stage" ]; then args+=("$stage"); fi
  DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    timeout 120 "$program" "${args[@]}" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  pid=$!
  wait_for "grep -qF '$ready' '$work/game/Report_Game.txt' 2>/dev/null" 600 ||
    fail "$name: the run did not get under way"
  # Some frames (and the music) first.
  sleep 1.5
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=0
  status=0
  wait "$pid" || status=$?
  pid=0
  [ "$status" -ne 124 ] || fail "$name: the program did not end after its display was lost"
  [ "$status" -lt 128 ] || fail "$name: the program was ended by signal $((status - 128))"
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  grep -q "the display was lost" "$work/stderr.txt" || fail "$name: stderr does not say that the display was lost"
  ! grep -q "ERROR: AddressSanitizer\|runtime error" "$work/stderr.txt" || fail "$name: a sanitizer report"
  grep -q "^Close : the display was lost" "$work/game/Report_Game.txt" ||
    fail "$name: the report log does not say that the display was lost"
  # The threads stopped and the shut-down ran to its end (nothing ended the process on
  # the way, such as a thread that met the lost display too).
  [ "$(tail -n 1 "$work/game/Report_Game.txt")" = "Close : shut down after the display's loss" ] ||
    fail "$name: the program did not shut down in order"
  echo "display_loss: $name: status 1, the display's loss reported"
done
rm -rf "$work"
