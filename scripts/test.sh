#!/usr/bin/env bash
# Installs what is missing, builds Tallybox and runs every test: the data file
# library and the tool's import readers under AddressSanitizer and
# UndefinedBehaviorSanitizer with bounded fuzz runs, the Debian package built,
# installed and started, and the whole suite through CTest. The suite runs as a
# user with an empty home folder and no XDG folders set, and fails if anything
# appears in that home (scripts/bare-user.sh).
#
# Two cores go a long way when nothing waits: the packages only the tests need
# install, and the sanitizer build runs, beside the main build at a lower
# priority; the suite, the tests under the sanitizers and the package check
# (mostly waiting on apt and lintian) run side by side, with the fuzzers at a
# lower priority beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
BUILD_DIR=${BUILD_DIR:-build}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# The time each step took, shown at the end.
times=()
timed() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  times+=("$name $((SECONDS - start)) s")
  return "$status"
}
# finish PID LOG WHAT: waits for a step run beside others and shows its output.
finish() {
  local status=0
  wait "$1" || status=$?
  cat "$2"
  [ "$status" = 0 ] || { echo "test.sh: $3 failed" >&2; exit 1; }
}

timed "packages for the build:" bash scripts/setup.sh --packages run build
start=$SECONDS
{ bash scripts/setup.sh --packages test && nice -n 10 bash scripts/test-sanitizers.sh build; } >"$logs/beside" 2>&1 &
beside=$!
timed "build:" bash scripts/setup.sh --build
finish "$beside" "$logs/beside" "installing the test packages or the sanitizer build"
times+=("test packages and sanitizer build, from the start of the build: $((SECONDS - start)) s")

start=$SECONDS
nice -n 10 bash scripts/test-sanitizers.sh fuzz >"$logs/fuzz" 2>&1 &
fuzz=$!
bash scripts/package-smoke.sh >"$logs/package" 2>&1 &
package=$!
bash scripts/test-sanitizers.sh test >"$logs/sanitizers" 2>&1 &
sanitizers=$!
suite=0
# Many tests wait on programs they start, on locks and on timers: two a core
# keep the cores busy.
timed "suite:" bash scripts/bare-user.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$((2 * $(nproc)))" || suite=$?
[ "$suite" = 0 ] || echo "test.sh: the suite failed" >&2
finish "$sanitizers" "$logs/sanitizers" "the tests under the sanitizers"
finish "$package" "$logs/package" "the package check"
[ "$suite" = 0 ] || exit 1
finish "$fuzz" "$logs/fuzz" "fuzzing"
times+=("tests, fuzzing and the package check side by side: $((SECONDS - start)) s")
echo "test.sh: all passed in $SECONDS s (${times[*]/%/;})"
