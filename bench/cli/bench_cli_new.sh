#!/usr/bin/env bash
# Times `tallybox-cli new -n 1000000` (plain form, to /dev/null) against a C++
# loop over libuuid (uuid_generate_random + uuid_unparse_upper, the floor) and
# against Python's uuid module. Best of RUNS runs each. Use a Release build:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release -j2 --target tallybox-cli
#   bash bench/cli/bench_cli_new.sh build-release/bin/tallybox-cli
set -euo pipefail
cd "$(dirname "$0")/../.."
CLI=${1:-build-release/bin/tallybox-cli}
N=${N:-1000000}
RUNS=${RUNS:-5}
[ -x "$CLI" ] || { echo "no tallybox-cli at $CLI (build it first, see the header of this script)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/uuid_floor" bench/cli/uuid_floor.cpp -luuid

best() { # best wall time in seconds of RUNS runs of the command
  local best=""
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    local t=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

cli_ns=$(best "$CLI" new -n "$N")
floor_ns=$(best "$work/uuid_floor" "$N")
py_ns=$(best python3 -c "import uuid,sys; sys.stdout.writelines(str(uuid.uuid4()).upper()+'\n' for _ in range($N))")

awk -v c="$cli_ns" -v f="$floor_ns" -v p="$py_ns" -v n="$N" 'BEGIN {
  printf "GUIDs:                         %d\n", n
  printf "tallybox-cli new:              %.3f s\n", c / 1e9
  printf "libuuid loop (floor):          %.3f s\n", f / 1e9
  printf "python3 uuid4:                 %.3f s\n", p / 1e9
  printf "tallybox-cli / libuuid loop:   %.2fx  (goal: at most 1.5x)\n", c / f
  printf "python3 / tallybox-cli:        %.2fx  (goal: at least 5x)\n", p / c
}'
