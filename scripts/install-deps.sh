#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev  # libX11: full screen where no window manager runs
  libvorbis-dev  # libvorbisfile for music, libvorbisenc for the demo game's tool
  libfluidsynth-dev fluid-soundfont-gm
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libx11-dev  # the SDL host watches the X display connection (its loss)
  libasound2-dev  # the sound system's messages go to the report log
  libglib2.0-dev  # the synthesizer's libraries' messages go to the report log
  xvfb xauth  # the screenshots and the display-loss runs on a virtual X display
  clang libclang-rt-dev  # the libFuzzer programs of the fuzz targets (scripts/fuzz-build.sh)
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
