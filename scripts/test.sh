#!/usr/bin/env bash
# Installs what is needed, builds with every core and runs the tests.
#   scripts/test.sh          the normal build (build/)
#   scripts/test.sh --asan   the same under AddressSanitizer and UBSan (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Debug information is line tables only: a failure's stack still names files and lines,
# and the build tree is a quarter of the size (a full one is over 2 GB, too much for a
# small CI disk with the sanitizer builds after it). The sanitizer build keeps its
# assertions and is optimised a little (-O1): unoptimised, its tree is twice the size
# and its tests take three times as long, for the same checks.
dir=build; extra=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
if [ "${1:-}" = "--asan" ]; then
  dir=build-asan; extra=(-DTV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
# Every header compiles alone, seeing only the layers below its own.
cmake --build "$dir" -j "$(nproc)" --target headers_check
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 300
