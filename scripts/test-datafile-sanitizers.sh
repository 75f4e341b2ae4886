#!/usr/bin/env bash
# Builds the data file tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them, then builds the libFuzzer target of
# the data file reader and runs it for a bounded time from the seed corpus.
#   ASAN_BUILD_DIR  build folder (default build-asan)
#   FUZZ_SECONDS    fuzzing time (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTALLYBOX_SANITIZE=ON -DTALLYBOX_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j2 --target datafile_tests fuzz_datafile

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD" -L datafile --output-on-failure -j2

# The fuzzer adds what it finds to a scratch copy of the corpus.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
corpus="$scratch/corpus"
mkdir "$corpus"
cp tests/datafile/fuzz_corpus/* "$corpus"/
TMPDIR="$scratch" \
"$BUILD/bin/fuzz_datafile" -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=10 \
  -print_final_stats=1 "$corpus"
