#!/usr/bin/env bash
# The display going away under a running game, as a logout or a lost remote session
# ends it, and the game window going away while the display stays, as a faulty window
# manager or desktop tool destroys it (XDestroyWindow from another X client): the demo
# game runs on its own virtual X server (Xvfb), at the title and in its first stage,
# and the server is ended under it, or its window destroyed (tools/destroy_window).
# Each run must end by itself with status 1 (no signal), say on stderr what was lost,
# leave that reason in its report log after the lines of the run, and end that log
# with its orderly shut-down. Each run starts from a user_data\Window.dat that a larger
# screen left (the window's corner at 1900,1000): its window must open wholly on this
# 1024x768 screen. One run is of the resizable window (WindowMode=2), which takes the
# saved size, from a Window.dat of 2000x1500: its window must open at the largest size
# that fits, the whole screen (no window manager, no decorations), and wholly on it.
#   scripts/display_loss.sh [--skip-missing] [--runs N] [build-dir]   (default build/)
# --skip-missing ends with code 77 (skipped) when Xvfb is not installed (the test run
# uses it); --runs N plays each case N times (default 1). TV_TEST_DISPLAY=N takes the
# X display :N, else Xvfb picks a free one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
missing=1
dir=build
repeats=1
while [ $# -gt 0 ]; do
  case "$1" in
    --skip-missing) missing=77 ;;
    --runs) repeats="${2:?--runs needs a count}"; shift ;;
    *) dir="$1" ;;
  esac
  shift
done
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
program="$dir/trelvane"
command -v Xvfb >/dev/null || { echo "display_loss: Xvfb is missing (bash scripts/install-deps.sh tests)" >&2; exit "$missing"; }
[ -x "$program" ] || { echo "display_loss: no program at $program (build first)" >&2; exit 1; }
destroyer="$dir/tools/destroy_window"
[ -x "$destroyer" ] || { echo "display_loss: no $destroyer (build first)" >&2; exit 1; }

work="$(mktemp -d /tmp/tv-display-loss.XXXXXX)"
xvfb=0
pid=0
first=0
cleanup() {
  if [ "$pid" != 0 ]; then kill "$pid" 2>/dev/null || true; fi
  if [ "$first" != 0 ]; then kill "$first" 2>/dev/null || true; fi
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

# The window placement a run starts from: version 870, five fields (x, y, client width
# and height, not maximised), no strings.
write_window_dat() {
  mkdir -p "$work/game/user_data"
  python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack("<IIiiiiiI", 870, 5, *map(int, sys.argv[1:]), 0, 0))' \
    "$@" >"$work/game/user_data/Window.dat"
}

# Fails unless every shown window of the process $1 lies wholly on the 1024x768 screen,
# and, when $2 is given ("WIDTHxHEIGHT"), has that size.
check_on_screen() {
  local where x y w h
  where="$(DISPLAY=":$display" "$destroyer" --where "$1")" || fail "$name: no shown window of the program"
  while read -r x y w h; do
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1024 ] || [ $((y + h)) -gt 768 ]; then
      fail "$name: the window ${w}x${h} at ($x,$y) is not wholly on the 1024x768 screen"
    fi
    if [ -n "${2:-}" ] && [ "${w}x${h}" != "$2" ]; then
      fail "$name: the window is ${w}x${h} at ($x,$y), not $2"
    fi
  done <<<"$where"
}

# name | what is lost | what the report log shows once the run is under way | the stage
# (question: Escape first, so that the loss meets the quit question's dialog loop) |
# the window: empty for the demo's (WindowMode=1, which keeps its own size), or
# "resizable" (WindowMode=2 under Direct3D, which takes the saved size)
runs=(
  "title|display|StartUp : ready||"
  "stage|display|StartUp : ready (free stage)|data\\stg4\\stage1-1.stg4|"
  "question|display|StartUp : ready (free stage)|data\\stg4\\stage1-1.stg4|"
  "title|window|StartUp : ready||"
  "stage|window|StartUp : ready (free stage)|data\\stg4\\stage1-1.stg4|"
  "question|window|StartUp : ready (free stage)|data\\stg4\\stage1-1.stg4|"
  "title|window|StartUp : ready||resizable"
)

for entry in "${runs[@]}"; do
  IFS='|' read -r where lost ready stage window <<<"$entry"
  name="$where, $lost lost"
  # The window's mode, the Window.dat it starts from (corner, client size) and the
  # size it must open at (empty: any that lies on the screen).
  if [ "$window" = resizable ]; then
    name="$name, resizable window"
    mode=2 placement=(300 200 2000 1500) size=1024x768
  else
    mode=1 placement=(1900 1000 640 480) size=
  fi
  sed -i "s/^WindowMode=.*/WindowMode=$mode/" "$work/game/System.ini"
  grep -qx "WindowMode=$mode" "$work/game/System.ini" || fail "$name: the demo's System.ini has no WindowMode line"
  grep -qx "Direct3D=1" "$work/game/System.ini" || fail "$name: the demo's System.ini does not say Direct3D=1"
  case "$lost" in
    display) said="the display was lost"; logged="^Close : the display was lost"
             last="Close : shut down after the display's loss" ;;
    window) said="the game window was destroyed"; logged="^Close : the game window was destroyed"
            last="Close : shut down after the window's loss" ;;
  esac
  for ((run = 1; run <= repeats; ++run)); do
    # A server of its own per run, started before the program.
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
    write_window_dat "${placement[@]}"
    args=(--game-dir "$work/game")
    if [ -n "$stage" ]; then args+=("$stage"); fi
    DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
      timeout 120 "$program" "${args[@]}" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    wait_for "grep -qF '$ready' '$work/game/Report_Game.txt' 2>/dev/null" 600 ||
      fail "$name: the run did not get under way"
    # Some frames (and the music) first. The program runs under timeout: its windows
    # are those of timeout's child.
    sleep 1.5
    check_on_screen "$pid" "$size"
    if [ "$where" = question ]; then
      DISPLAY=":$display" "$destroyer" --escape "$pid" >/dev/null || fail "$name: no window of the program to ask"
      sleep 1
    fi
    if [ "$lost" = display ]; then
      kill "$xvfb"
      wait "$xvfb" 2>/dev/null || true
      xvfb=0
    else
      DISPLAY=":$display" "$destroyer" "$pid" >/dev/null || fail "$name: no window of the program to destroy"
    fi
    status=0
    wait "$pid" || status=$?
    pid=0
    if [ "$xvfb" != 0 ]; then
      kill "$xvfb" 2>/dev/null || true
      wait "$xvfb" 2>/dev/null || true
      xvfb=0
    fi
    [ "$status" -ne 124 ] || fail "$name: the program did not end after the loss"
    [ "$status" -lt 128 ] || fail "$name: the program was ended by signal $((status - 128))"
    [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
    grep -q "$said" "$work/stderr.txt" || fail "$name: stderr does not say \"$said\""
    ! grep -q "ERROR: AddressSanitizer\|runtime error\|X Error of failed request" "$work/stderr.txt" ||
      fail "$name: a sanitizer's or the X library's report"
    grep -q "$logged" "$work/game/Report_Game.txt" || fail "$name: the report log does not say \"$said\""
    # The threads stopped and the shut-down ran to its end (nothing ended the process
    # on the way, such as a thread that met the loss too).
    [ "$(tail -n 1 "$work/game/Report_Game.txt")" = "$last" ] || fail "$name: the program did not shut down in order"
    echo "display_loss: $name (run $run): status 1, the loss reported"
  done
done

# A box in a window of its own (a second start's question, before there is a game
# window) that another program destroys is closed as by its close button: the cautious
# answer ("do not start", status 0), and the running copy plays on.
sed -i "s/^WindowMode=.*/WindowMode=1/" "$work/game/System.ini"
start_server() {
  rm -f "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for "[ -s '$work/displayfd' ]" 100 || fail "Xvfb did not start"
  display="$(tr -d '[:space:]' <"$work/displayfd")"
}
if [ -z "${TV_TEST_DISPLAY:-}" ]; then
  # Both copies end normally here, and under the sanitizers the leak check then finds
  # what the desktop libraries SDL loads on X11 (D-Bus) leave behind.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  for ((run = 1; run <= repeats; ++run)); do
    name="second start's box, window lost"
    start_server
    rm -f "$work/game/Report_Game.txt"
    export DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
    timeout 120 "$program" --game-dir "$work/game" >"$work/first.txt" 2>&1 &
    first=$!
    wait_for "grep -qF 'StartUp : ready' '$work/game/Report_Game.txt' 2>/dev/null" 600 ||
      fail "$name: the first copy did not get under way"
    timeout 60 "$program" --game-dir "$work/game" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    wait_for "[ \"\$(grep -c '^App : ver' '$work/game/Report_Game.txt')\" = 2 ]" 600 ||
      fail "$name: the second copy did not start"
    sleep 1
    "$destroyer" "$pid" >/dev/null || fail "$name: no window of the second copy to destroy"
    status=0
    wait "$pid" || status=$?
    pid=0
    [ "$status" -ne 124 ] || fail "$name: the second copy did not end after its box's window was lost"
    [ "$status" -eq 0 ] || fail "$name: exit status $status, not 0"
    grep -q "do not start" "$work/stderr.txt" || fail "$name: stderr does not say \"do not start\""
    ! grep -q "ERROR: AddressSanitizer\|runtime error\|X Error of failed request" "$work/stderr.txt" ||
      fail "$name: a sanitizer's or the X library's report"
    kill -0 "$first" 2>/dev/null || fail "$name: the first copy ended too"
    kill "$first"
    wait "$first" || fail "$name: the first copy did not end in order"
    first=0
    unset DISPLAY
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=0
    echo "display_loss: $name (run $run): the box ended as answered No"
  done
fi
rm -rf "$work"
