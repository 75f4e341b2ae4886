#!/usr/bin/env bash
# Builds the data file library and the text rules of tallybox-cli (among them
# import's JSON and CSV readers) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs their tests, then runs each libFuzzer target
# for a bounded time from a scratch copy of its seed corpus: the data file
# reader on one core while the two import readers take turns on the other.
#   ASAN_BUILD_DIR     build folder (default build-asan)
#   FUZZ_SECONDS       fuzzing time of the data file reader (default 60)
#   CLI_FUZZ_SECONDS   fuzzing time of each import reader (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
CLI_FUZZ_SECONDS=${CLI_FUZZ_SECONDS:-30}

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTALLYBOX_SANITIZE=ON -DTALLYBOX_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target datafile_tests fuzz_datafile cli_text_tests fuzz_import_json fuzz_import_csv

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "sanitizers: configured and built in ${SECONDS} s"
start=$SECONDS
bash scripts/bare-user.sh ctest --test-dir "$BUILD" -L 'datafile|cli_text' --output-on-failure -j "$(nproc)"
echo "sanitizers: tests in $((SECONDS - start)) s"
start=$SECONDS

# fuzz NAME CORPUS SECONDS MAX_LEN: the fuzzer adds what it finds to a copy of
# CORPUS; what it says goes to its own log, shown once it ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fuzz() {
  mkdir "$scratch/$1"
  cp "$2"/* "$scratch/$1"/
  local status=0
  TMPDIR="$scratch" "$BUILD/bin/$1" -max_total_time="$3" -max_len="$4" -timeout=10 \
    -print_final_stats=1 "$scratch/$1" >"$scratch/$1.log" 2>&1 || status=$?
  echo "== $1 (exit $status)"
  if [ "$status" = 0 ]; then tail -n 12 "$scratch/$1.log"; else cat "$scratch/$1.log"; fi
  return "$status"
}
fuzz fuzz_datafile tests/datafile/fuzz_corpus "$FUZZ_SECONDS" 8192 &
datafile=$!
cli=0
{ fuzz fuzz_import_json tests/cli/fuzz_corpus/json "$CLI_FUZZ_SECONDS" 4096 &&
  fuzz fuzz_import_csv tests/cli/fuzz_corpus/csv "$CLI_FUZZ_SECONDS" 4096; } || cli=$?
wait "$datafile" || { echo "fuzz_datafile failed" >&2; exit 1; }
[ "$cli" = 0 ] || { echo "an import reader fuzzer failed" >&2; exit 1; }
echo "sanitizers: fuzzing in $((SECONDS - start)) s"
