# Sourced by the scripts that build: the one way they configure, build and test a tree,
# and the folder they work in (the source folder, entered here). scripts/run.sh and
# scripts/test.sh configure build/ with the same flags (the defaults of CMakeLists.txt),
# so either one, run after the other, compiles none of the program's files again
# (scripts/check-scripts.sh checks it). JOBS=N sets how many jobs build and test at once
# (default: every core).

tv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$tv_root"
tv_jobs=${JOBS:-$(nproc)}

# The sanitizer builds (AddressSanitizer and UBSan) keep their assertions and are
# optimised a little (-O1): unoptimised, their tree is twice the size and their tests
# take three times as long, for the same checks.
tv_sanitize_flags=(-DTV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")

# tv_configure DIR [CMAKE-ARGUMENT...]: configures the tree DIR over the sources.
tv_configure() {
  local dir=$1
  shift
  cmake -S "$tv_root" -B "$dir" -G Ninja "$@" >/dev/null
}

# The program's tree (scripts/run.sh): the tests too where GoogleTest is installed, and
# a tree that has them keeps them.
tv_configure_player() { tv_configure "$@"; }

# The tests' tree (scripts/test.sh and the sanitizer builds): the same flags as the
# program's, the tests required.
tv_configure_tests() { tv_configure "$@" -DTV_TESTS=ON; }

# tv_build DIR [TARGET...]: builds those targets of DIR (all of them when none is named).
tv_build() {
  local dir=$1
  shift
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$tv_jobs" --target "$@"
  else
    cmake --build "$dir" -j "$tv_jobs"
  fi
}

# tv_run_tests DIR: runs the tests of DIR under SDL's dummy drivers; a sanitizer's
# report ends its test.
tv_run_tests() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$1" -j "$tv_jobs" --output-on-failure --timeout 300
}
