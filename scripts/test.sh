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
# priority; the suite and the package check (mostly waiting on apt and
# lintian) start as soon as the main build ends, the tests under the
# sanitizers once their build ends, with the fuzzers at a lower priority
# beside them all.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
BUILD_DIR=${BUILD_DIR:-build}
logs=$(mktemp -d)
# Every job started beside another runs in a process group of its own (job
# control on), and every group ends with the run, however it ends: a failed
# step, an interrupt or a kill leaves no build, test or fuzzer running.
set -m
groups=()
end_groups() {
  local group
  for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
  rm -rf "$logs"
}
trap end_groups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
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
# The packages' outcome comes through a pipe: the package check needs them.
mkfifo "$logs/packages"
{ status=0
  bash scripts/setup.sh --packages test || status=$?
  echo "$status" >"$logs/packages"
  [ "$status" = 0 ] && nice -n 10 bash scripts/test-sanitizers.sh build; } </dev/null >"$logs/beside" 2>&1 &
beside=$!
groups+=("$beside")
timed "build:" bash scripts/setup.sh --build
read -r packages_status <"$logs/packages"
[ "$packages_status" = 0 ] || finish "$beside" "$logs/beside" "installing the test packages"

# The suite and the package check need only the main build: they start at
# once, while the sanitizer build ends beside them.
tests_start=$SECONDS
bash scripts/package-smoke.sh </dev/null >"$logs/package" 2>&1 &
package=$!
groups+=("$package")
# Many tests wait on programs they start, on locks and on timers: two a core
# keep the cores busy.
{ suite_start=$SECONDS
  status=0
  bash scripts/bare-user.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$((2 * $(nproc)))" || status=$?
  echo "test.sh: the suite took $((SECONDS - suite_start)) s"
  exit "$status"; } </dev/null >"$logs/suite" 2>&1 &
suite=$!
groups+=("$suite")
finish "$beside" "$logs/beside" "the sanitizer build"
times+=("test packages and sanitizer build, from the start of the build: $((SECONDS - start)) s")
nice -n 10 bash scripts/test-sanitizers.sh fuzz </dev/null >"$logs/fuzz" 2>&1 &
fuzz=$!
groups+=("$fuzz")
bash scripts/test-sanitizers.sh test </dev/null >"$logs/sanitizers" 2>&1 &
sanitizers=$!
groups+=("$sanitizers")
finish "$suite" "$logs/suite" "the suite"
finish "$sanitizers" "$logs/sanitizers" "the tests under the sanitizers"
finish "$package" "$logs/package" "the package check"
finish "$fuzz" "$logs/fuzz" "fuzzing"
times+=("tests, fuzzing and the package check, from the end of the build: $((SECONDS - tests_start)) s")
echo "test.sh: all passed in $SECONDS s (${times[*]/%/;})"
