#!/usr/bin/env bash
# Installs what the tests need (scripts/install-deps.sh tests), builds and runs them.
#   scripts/test.sh          the normal build (build/, the one scripts/run.sh builds the
#                            player in: what it compiled is not compiled again)
#   scripts/test.sh --asan   the same under AddressSanitizer and UBSan (build-asan/)
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=build
extra=()
case "${1:-}" in
  "") ;;
  --asan) dir=build-asan; extra=("${tv_sanitize_flags[@]}") ;;
  *) echo "usage: $0 [--asan]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh tests
tv_configure_tests "$dir" "${extra[@]}"
tv_build "$dir"
# Every header compiles alone, seeing only the layers below its own.
tv_build "$dir" headers_check
tv_run_tests "$dir"
