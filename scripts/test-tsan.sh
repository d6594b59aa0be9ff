#!/usr/bin/env bash
# The tests of the base, the kernel, the platform, the application shell and the sound
# players (the SoundFont's loading worker) under ThreadSanitizer (build-tsan/), run once,
# and the frames of play drawn in bands on the drawing workers (tests_demo's
# BandedDrawing): a data race fails the run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash scripts/install-deps.sh tests
tv_configure_tests build-tsan -DTV_TSAN=ON
tv_build build-tsan tests_base tests_kernel tests_platform tests_shell tests_sound_input tests_demo
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
# A program that ended before its last test (a run whose thread did not stop ends the
# process at once) leaves GoogleTest's premature-exit file behind: that fails too.
premature=$(mktemp -u)
run() {
  rm -f "$premature"
  TEST_PREMATURE_EXIT_FILE="$premature" "$@"
  if [ -e "$premature" ]; then
    echo "$1 ended before its last test" >&2
    exit 1
  fi
}
for t in tests_base tests_kernel tests_platform tests_shell tests_sound_input; do
  echo "== $t under ThreadSanitizer"
  run build-tsan/tests/$t --gtest_brief=1
done
echo "== tests_demo (BandedDrawing) under ThreadSanitizer"
run build-tsan/tests/tests_demo --gtest_brief=1 --gtest_filter='BandedDrawing.*'
