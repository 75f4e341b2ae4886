#!/usr/bin/env bash
# Builds the text rules of tallybox-cli (among them import's JSON and CSV
# readers) with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs their tests, then fuzzes each reader for a bounded time from its seed
# corpus. Shares the build folder of scripts/test-datafile-sanitizers.sh.
#   ASAN_BUILD_DIR     build folder (default build-asan)
#   CLI_FUZZ_SECONDS   fuzzing time per reader (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${CLI_FUZZ_SECONDS:-20}

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTALLYBOX_SANITIZE=ON -DTALLYBOX_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j2 --target cli_text_tests fuzz_import_json fuzz_import_csv

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD" -L cli_text --output-on-failure -j2

# Each fuzzer adds what it finds to a scratch copy of its corpus.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for format in json csv; do
  mkdir "$scratch/$format"
  cp tests/cli/fuzz_corpus/"$format"/* "$scratch/$format"/
  "$BUILD/bin/fuzz_import_$format" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=10 \
    -print_final_stats=1 "$scratch/$format"
done
