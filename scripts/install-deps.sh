#!/usr/bin/env bash
# Installs the Debian packages of the groups named (all of them when none is):
#   player  build and play the program and the demo game's tool (scripts/run.sh)
#   tests   the player's, GoogleTest, and the X server and python3 of the screenshot
#           and display-loss tests (scripts/test.sh, scripts/test-tsan.sh)
#   bench   Google Benchmark, for the graphics benchmark (-DTV_BENCHMARKS=ON)
#   clang   clang with its sanitizer and libFuzzer runtimes, and python3 for the
#           escaped copy of the sources (scripts/fuzz-build.sh, scripts/clang-build.sh)
# Safe to run again: apt-get skips what is already there.
#   bash scripts/install-deps.sh [player | tests | bench | clang]...
set -euo pipefail

player=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev
  libx11-dev  # the SDL host watches the X display connection (its loss), and makes the
              # window full screen where no window manager runs
  libvorbis-dev  # libvorbisfile for music, libvorbisenc for the demo game's tool
  libfluidsynth-dev fluid-soundfont-gm
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libasound2-dev  # the sound system's messages go to the report log
  libglib2.0-dev  # the synthesizer's libraries' messages go to the report log
)
tests=(
  libgtest-dev libgmock-dev
  xvfb xauth python3  # the screenshots and the display-loss runs on a virtual X display
)
bench=(libbenchmark-dev)
clang=(clang libclang-rt-dev python3)

groups=("$@")
[ "${#groups[@]}" -gt 0 ] || groups=(player tests bench clang)
PACKAGES=()
for group in "${groups[@]}"; do
  case "$group" in
    player) PACKAGES+=("${player[@]}") ;;
    tests) PACKAGES+=("${player[@]}" "${tests[@]}") ;;
    bench) PACKAGES+=("${player[@]}" "${bench[@]}") ;;
    clang) PACKAGES+=("${player[@]}" "${clang[@]}") ;;
    *) echo "usage: $0 [player | tests | bench | clang]..." >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in $(printf '%s\n' "${PACKAGES[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
