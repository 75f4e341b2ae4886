#!/usr/bin/env bash
# Builds the data file library and the text rules of tallybox-cli (among them
# import's JSON and CSV readers) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs their tests, then runs each libFuzzer target
# for a bounded time from a scratch copy of its seed corpus.
#   ASAN_BUILD_DIR     build folder (default build-asan)
#   FUZZ_SECONDS       fuzzing time of the data file reader (default 60)
#   CLI_FUZZ_SECONDS   fuzzing time of each import reader (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
CLI_FUZZ_SECONDS=${CLI_FUZZ_SECONDS:-20}

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTALLYBOX_SANITIZE=ON -DTALLYBOX_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j2 --target datafile_tests fuzz_datafile cli_text_tests fuzz_import_json fuzz_import_csv

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD" -L 'datafile|cli_text' --output-on-failure -j2

# fuzz NAME CORPUS SECONDS MAX_LEN: the fuzzer adds what it finds to a copy of CORPUS.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fuzz() {
  mkdir "$scratch/$1"
  cp "$2"/* "$scratch/$1"/
  TMPDIR="$scratch" "$BUILD/bin/$1" -max_total_time="$3" -max_len="$4" -timeout=10 \
    -print_final_stats=1 "$scratch/$1"
}
fuzz fuzz_datafile tests/datafile/fuzz_corpus "$FUZZ_SECONDS" 8192
fuzz fuzz_import_json tests/cli/fuzz_corpus/json "$CLI_FUZZ_SECONDS" 4096
fuzz fuzz_import_csv tests/cli/fuzz_corpus/csv "$CLI_FUZZ_SECONDS" 4096
