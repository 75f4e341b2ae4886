#!/usr/bin/env bash
# Installs what is missing, builds Tallybox and runs every test: the data file
# library and the tool's import readers under AddressSanitizer and
# UndefinedBehaviorSanitizer with bounded fuzz runs, then the Debian package
# built, installed and started beside the whole suite through CTest. The suite
# runs as a user with an empty home folder and no XDG folders set, and fails
# if anything appears in that home (scripts/bare-user.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
BUILD_DIR=${BUILD_DIR:-build}
# The time each step took, shown at the end.
times=()
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$name $((SECONDS - start)) s")
}
timed "set-up and build:" bash scripts/setup.sh
timed "sanitizers and fuzzing:" bash scripts/test-sanitizers.sh

# The package check spends most of its time waiting on apt, lintian and the
# started program, so it runs beside the suite; its report follows the suite's.
start=$SECONDS
package_log=$(mktemp)
trap 'rm -f "$package_log"' EXIT
bash scripts/package-smoke.sh >"$package_log" 2>&1 &
package=$!
suite=0
bash scripts/bare-user.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" || suite=$?
package_status=0
wait "$package" || package_status=$?
cat "$package_log"
[ "$package_status" = 0 ] || { echo "test.sh: the package check failed" >&2; exit 1; }
times+=("package check beside the suite: $((SECONDS - start)) s")
[ "$suite" = 0 ] || { echo "test.sh: the suite failed" >&2; exit 1; }
echo "test.sh: all passed in $SECONDS s (${times[*]/%/;})"
