#!/usr/bin/env bash
# Builds tallybox-cli and every layer it holds, a file at a time, and the tests
# of the data file library, the name library and the text rules of
# tallybox-cli (among them import's JSON and CSV readers) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, runs their tests, then runs
# the four libFuzzer targets side by side (the data file reader's in two
# halves) from scratch copies of their seed corpora.
#   test-sanitizers.sh [build] [test] [fuzz]   the steps to take (default: all)
#   ASAN_BUILD_DIR    build folder (default build-asan)
#   FUZZ_RUNS         inputs the data file reader's fuzzer tries (default 110000)
#   CLI_FUZZ_RUNS     inputs each import reader's fuzzer tries (default 300000)
#   NAMES_FUZZ_RUNS   inputs the name library reader's fuzzer tries (default 50000;
#                     each input is also written to a file and looked up through
#                     it, about 200 inputs a second under the sanitizers)
# Each fuzzer tries a set number of inputs, so it checks as much on a busy
# machine as on an idle one (test.sh runs them at a low priority beside the
# other tests); FUZZ_MAX_SECONDS (default 600) bounds each all the same.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
FUZZ_RUNS=${FUZZ_RUNS:-110000}
CLI_FUZZ_RUNS=${CLI_FUZZ_RUNS:-300000}
NAMES_FUZZ_RUNS=${NAMES_FUZZ_RUNS:-50000}
FUZZ_MAX_SECONDS=${FUZZ_MAX_SECONDS:-600}
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(build test fuzz)

build() {
  # Debug keeps the assertions; -O1 makes the checked code several times faster
  # than -O0, which the crash and power-cut tests and the fuzzers spend.
  # Every file compiles on its own here (the main build joins them in unity
  # batches), so a file that leans on another's includes or file-scope
  # `using namespace` fails here; tallybox-cli brings in every layer without Qt.
  cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DTALLYBOX_SANITIZE=ON -DTALLYBOX_FUZZ=ON >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target text_tests datafile_tests fuzz_datafile cli_text_tests fuzz_import_json fuzz_import_csv \
    names_tests fuzz_names tallybox-cli
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_tests() {
  bash scripts/bare-user.sh ctest --test-dir "$BUILD" -L 'datafile|text|names' --output-on-failure -j "$((2 * $(nproc)))"
}

# fuzz NAME CORPUS RUNS MAX_LEN [PART]: the fuzzer adds what it finds to a copy
# of CORPUS; what it says goes to its own log, shown once it ends. Parts of one
# fuzzer start from their own seeds.
fuzz() {
  local name=$1${5:+.$5} status=0
  mkdir "$scratch/$name"
  cp "$2"/* "$scratch/$name"/
  TMPDIR="$scratch" "$BUILD/bin/$1" -runs="$3" -max_total_time="$FUZZ_MAX_SECONDS" -max_len="$4" -timeout=10 \
    ${5:+-seed=$5} -print_final_stats=1 "$scratch/$name" >"$scratch/$name.log" 2>&1 || status=$?
  echo "== $name (exit $status)"
  if [ "$status" = 0 ]; then tail -n 12 "$scratch/$name.log"; else cat "$scratch/$name.log"; fi
  return "$status"
}

run_fuzzers() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  local pids=() failed=0 pid
  # The data file reader's inputs are the slowest to try: two halves side by side.
  fuzz fuzz_datafile tests/datafile/fuzz_corpus "$((FUZZ_RUNS / 2))" 8192 1 & pids+=($!)
  fuzz fuzz_datafile tests/datafile/fuzz_corpus "$((FUZZ_RUNS - FUZZ_RUNS / 2))" 8192 2 & pids+=($!)
  fuzz fuzz_import_json tests/cli/fuzz_corpus/json "$CLI_FUZZ_RUNS" 4096 & pids+=($!)
  fuzz fuzz_import_csv tests/cli/fuzz_corpus/csv "$CLI_FUZZ_RUNS" 4096 & pids+=($!)
  fuzz fuzz_names tests/names/fuzz_corpus "$NAMES_FUZZ_RUNS" 4096 & pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ] || { echo "test-sanitizers.sh: a fuzzer failed" >&2; return 1; }
}

for step in "${steps[@]}"; do
  start=$SECONDS
  case $step in
    build) build ;;
    test) run_tests ;;
    fuzz) run_fuzzers ;;
    *) echo "test-sanitizers.sh: no step '$step' (build, test, fuzz)" >&2; exit 2 ;;
  esac
  echo "sanitizers: $step in $((SECONDS - start)) s"
done
