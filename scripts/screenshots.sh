#!/usr/bin/env bash
# The demo game's title and first stage on a real X display: the program runs under
# xvfb-run with SDL's x11 video driver, writes what its window showed at fixed frame
# numbers (--screenshot) and each picture is compared with the stored one in
# tests/demo/golden/. Every picture is taken under both back ends (System.ini Direct3D=1
# and Direct3D=0): at 32 bits in a window, where they draw the same pixels and so are
# compared with the same stored picture, and at 16 bits in full screen, where each has
# its own. Full screen on a screen larger than the frame, with no window manager, must
# show the whole title on the X screen itself. Fails naming the picture taken and a
# picture of the differences.
#   scripts/screenshots.sh [--update] [--skip-missing] [build-dir]   (default build/)
# --update writes the pictures taken over the stored ones (after an intended change);
# the picture of the first back end is stored, the other is still compared with it.
# --skip-missing ends with code 77 (skipped) when Xvfb or python3 is not installed; the
# test run uses it, so a change of what the screens show is caught when it lands.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
update=0
missing=1
dir=build
for arg in "$@"; do
  case "$arg" in
    --update) update=1 ;;
    --skip-missing) missing=77 ;;
    *) dir="$arg" ;;
  esac
done
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
golden="$root/tests/demo/golden"
program="$dir/trelvane"
for tool in xvfb-run xauth python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (bash scripts/install-deps.sh tests)" >&2; exit "$missing"; }
done
[ -x "$program" ] || { echo "screenshots: no program at $program (build first)" >&2; exit 1; }

# Kept when a comparison fails, so the pictures can be looked at.
work="$(mktemp -d /tmp/tv-screenshots.XXXXXX)"
"$dir/tools/make_demo_game" "$work/game" >/dev/null
# The frame-rate display reads the real clock: off, so every run shows the same.
sed -i '1i ShowFps=0' "$work/game/System.ini"

# Back end | its System.ini lines, separated by commas | the stored pictures' suffix
# (the same pictures where the back ends draw the same) | the X screen. At 16 bits the
# two back ends differ in the low bits of a channel (the render back end's textures
# keep five bits of green, the blit back end's surfaces six), so each has its own
# pictures; those run in full screen on a screen of the frame's size, which shows the
# frame unscaled.
backends=(
  "render|Direct3D=1,WindowMode=1,Bpp=0||1024x768x24"
  "blit|Direct3D=0,WindowMode=1,Bpp=0||1024x768x24"
  "render16|Direct3D=1,WindowMode=0,Bpp=16|-render16|640x480x24"
  "blit16|Direct3D=0,WindowMode=0,Bpp=16|-blit16|640x480x24"
)

# name, frame, then the program's further arguments. The frames fall after the fades
# (the stage's past its start caption).
shots=(
  "title 90"
  "stage1 300 data\\stg4\\stage1-1.stg4"
)

# Sets the System.ini lines given (KEY=VALUE ...), replacing the demo's own of those keys.
set_ini() {
  local line
  for line in "$@"; do
    sed -i "/^${line%%=*}=/d" "$work/game/System.ini"
    sed -i "1i $line" "$work/game/System.ini"
  done
}

run() {
  local name=$1 frame=$2
  shift 2
  # One picture per run, each from a fresh start; the run ends itself soon after.
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    timeout 120 xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 $screen -nolisten tcp" \
    "$program" --game-dir "$work/game" --frames "$((frame + 10))" \
    --screenshot "$frame:$work/$name.bmp" "$@" >"$work/$name.log" 2>&1 || {
    echo "screenshots: the run for $name failed:" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
}

failed=0
stored=()
for backend in "${backends[@]}"; do
  IFS='|' read -r label lines suffix screen <<<"$backend"
  IFS=, read -r -a ini <<<"$lines"
  set_ini "${ini[@]}"
  for shot in "${shots[@]}"; do
    read -r name frame extra <<<"$shot"
    taken="$name-$label"
    if [ -n "${extra:-}" ]; then run "$taken" "$frame" "$extra"; else run "$taken" "$frame"; fi
    want="$golden/$name$suffix.bmp"
    if [ "$update" = 1 ] && [[ " ${stored[*]} " != *" $want "* ]]; then
      mkdir -p "$golden"
      cp "$work/$taken.bmp" "$want"
      stored+=("$want")
      echo "screenshots: stored $want ($label back end)"
    elif [ ! -f "$want" ]; then
      echo "screenshots: no stored picture $want (the picture taken is $work/$taken.bmp;" \
        "bash scripts/screenshots.sh --update stores it)" >&2
      failed=1
    elif ! python3 "$root/scripts/compare_bmp.py" "$work/$taken.bmp" "$want" --diff "$work/$taken.diff.bmp"; then
      echo "screenshots: $name differs under the $label back end; the picture taken is $work/$taken.bmp" >&2
      failed=1
    fi
  done
done
# Full screen on an X screen larger than the frame, with no window manager to carry
# the full screen out: the window must really cover what the picture is drawn for.
# What the X server shows (Xvfb's own frame buffer, copied while the program shows the
# title) must hold the whole picture the program drew, and that picture must be the
# stored title, scaled.
full_screen() {
  local label=$1 frame=90 fb="$work/fb-$1" name="title-$1-full"
  mkdir -p "$fb"
  # The copy is made once the screenshot is written and the title stands still.
  (
    for _ in $(seq 1 1200); do
      if [ -s "$work/$name.bmp" ]; then
        sleep 0.5
        cp "$fb/Xvfb_screen0" "$work/$name.xwd"
        exit 0
      fi
      sleep 0.05
    done
  ) &
  local copier=$!
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    timeout 120 xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1024x768x24 -fbdir $fb -nolisten tcp" \
    "$program" --game-dir "$work/game" --frames "$((frame + 120))" \
    --screenshot "$frame:$work/$name.bmp" >"$work/$name.log" 2>&1 || {
    echo "screenshots: the run for $name failed:" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
  wait "$copier" || true
  if [ ! -s "$work/$name.xwd" ]; then
    echo "screenshots: the X screen of $name was not copied" >&2
    failed=1
  elif ! python3 "$root/scripts/screen_holds.py" "$work/$name.xwd" "$work/$name.bmp" \
    --frame "$golden/title.bmp" --save "$work/$name.screen.bmp"; then
    echo "screenshots: full screen on a 1024x768 screen does not show the whole title under the $label" \
      "back end; the screen is $work/$name.screen.bmp" >&2
    failed=1
  fi
}
if [ "$update" = 0 ]; then
  for backend in render blit; do
    direct3d=1
    [ "$backend" = blit ] && direct3d=0
    set_ini "Direct3D=$direct3d" WindowMode=0 Bpp=32
    full_screen "$backend"
  done
fi

if [ "$failed" = 1 ]; then
  echo "screenshots: FAILED (pictures in $work; if the change is intended: bash scripts/screenshots.sh --update)" >&2
  exit 1
fi
rm -rf "$work"
echo "screenshots: the title and the first stage match the stored pictures under both back ends, at 32 and 16 bits;" \
  "full screen on a larger screen shows the whole title"
