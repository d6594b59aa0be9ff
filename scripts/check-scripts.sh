#!/usr/bin/env bash
# Checks scripts/run.sh and scripts/test.sh on the build/ that scripts/test.sh built
# (CI runs it right after that script), and passes without building anything:
# - One build serves both, in either order. Fresh trees configured first as one script
#   configures build/ and then as the other does must keep every compile command of the
#   first (the flags of a fresh machine's run.sh are those of a tree without GoogleTest,
#   no tests). Then build/ itself, configured as run.sh and again as test.sh, must have
#   nothing to compile or link.
# - `run.sh --help` and `run.sh --version` with no display print the player's answer
#   on stdout (the build's progress goes to stderr) and end with status 0.
#   bash scripts/check-scripts.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
fail() {
  echo "check-scripts: $1" >&2
  exit 1
}
[ -x build/trelvane ] || fail "no build/trelvane: run scripts/test.sh first"

work=$(mktemp -d /tmp/tv-check-scripts.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Prints the compile commands of DIR that changed, or went, when DIR was configured
# again (before: DIR/before.json), its own path written as DIR.
changed_commands() {
  python3 - "$1" <<'PY'
import json, sys
d = sys.argv[1]
def commands(name):
    with open(name) as f:
        return {e["file"]: e["command"].replace(d, "DIR") for e in json.load(f)}
before, after = commands(d + "/before.json"), commands(d + "/compile_commands.json")
changed = [f for f in sorted(before) if after.get(f) != before[f]]
if changed:
    print(f"{len(changed)} of {len(before)} files, among them:")
for f in changed[:3]:
    print(f"{f.replace(d, 'DIR')}\n  first: {before[f]}\n  then:  {after.get(f, '(gone)')}")
PY
}
# configure_as SCRIPT DIR [CMAKE-ARGUMENT...]: configures DIR as SCRIPT configures build/.
configure_as() {
  local script=$1
  shift
  case "$script" in
    run.sh) tv_configure_player "$@" ;;
    test.sh) tv_configure_tests "$@" ;;
  esac
}
for order in "run.sh test.sh" "test.sh run.sh"; do
  read -r first then <<<"$order"
  dir=$work/$first-then-$then
  # A fresh machine's run.sh: no GoogleTest, no tests.
  if [ "$first" = run.sh ]; then configure_as run.sh "$dir" -DTV_TESTS=OFF; else configure_as test.sh "$dir"; fi
  cp "$dir/compile_commands.json" "$dir/before.json"
  configure_as "$then" "$dir"
  diff=$(changed_commands "$dir")
  [ -z "$diff" ] || fail "configured as $first and then as $then configure build/, a tree compiles again:"$'\n'"$diff"
done

# The compile and link steps that bringing those targets (or all) up to date in build/
# takes: none when build/ is up to date, so the build is quick. (A dry run would not
# tell: the tree's globs are checked on every build, and a dry run stops there.)
pending() { tv_build build "$@" | grep -E '^\[[0-9]+/[0-9]+\] (Building|Linking)' || true; }

tv_configure_player build -DTV_TESTS=OFF
steps=$(pending trelvane make_demo_game)
[ -z "$steps" ] || fail "configured as run.sh does, build/ would build again:"$'\n'"$steps"
tv_configure_tests build
steps=$(pending)
[ -z "$steps" ] || fail "configured as test.sh does after run.sh, build/ would build again:"$'\n'"$steps"
echo "check-scripts: run.sh and test.sh configure build/ alike (nothing to build again)"

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
for entry in "--help|^usage: trelvane " "--version|^trelvane [0-9]+$"; do
  option=${entry%%|*}
  first=${entry#*|}
  status=0
  out=$("${no_display[@]}" bash scripts/run.sh "$option" 2>/dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "run.sh $option without a display ended with status $status"
  head -n 1 <<<"$out" | grep -Eq "$first" ||
    fail "run.sh $option without a display printed, first:"$'\n'"$(head -n 3 <<<"$out")"
  echo "check-scripts: run.sh $option without a display: status 0, the player's answer"
done
