#!/usr/bin/env bash
# Per-call and bulk timings of tallybox-cli beside uuidgen/uuidparse
# (util-linux, Debian package uuid-runtime) and Python's uuid module.
#   bash bench/cli/bench_cli_calls.sh [path/to/tallybox-cli]
#   CALLS  process starts per per-call figure (default 100)
#   PYTHON the Python to time (default /usr/bin/python3)
#   N      GUIDs made in one bulk run (default 1000000)
#   M      GUIDs read in one bulk run (default 100000)
# Per call: median wall time of CALLS starts, each making or reading one GUID.
# Bulk: one run over N (making) or M (reading) GUIDs; uuidgen makes one GUID
# per start, so its bulk figure is CALLS starts scaled up to N.
set -euo pipefail
cd "$(dirname "$0")/../.."
CLI=${1:-build/bin/tallybox-cli}
CALLS=${CALLS:-100}
PY=${PYTHON:-/usr/bin/python3} # Debian's Python 3.11, not a version-manager shim
N=${N:-1000000}
M=${M:-100000}
[ -x "$CLI" ] || { echo "no tallybox-cli at $CLI" >&2; exit 1; }
command -v uuidgen >/dev/null || { echo "uuidgen is missing (apt-get install uuid-runtime)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }

usec() { # wall time of one run in microseconds (no process started to time it)
  local s=$EPOCHREALTIME
  "$@" >/dev/null
  local e=$EPOCHREALTIME
  echo $(( ${e/./} - ${s/./} ))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Runs the commands of one row in turn, CALLS rounds, so that a change in the
# machine's load falls on all of them alike; prints the median of each in ms.
per_call_row() { # label, then commands separated by ";;"
  local label=$1; shift
  local -a cmds=() times=()
  local cmd=""
  for word in "$@" ";;"; do
    if [ "$word" = ";;" ]; then cmds+=("$cmd"); cmd=""; else cmd+="${cmd:+ }$(printf '%q' "$word")"; fi
  done
  for ((i = 0; i < CALLS; i++)); do
    for k in "${!cmds[@]}"; do times[k]+=" $(eval usec "${cmds[k]}")"; done
  done
  printf '  %-26s' "$label"
  for k in "${!cmds[@]}"; do
    printf ' %9.2f' "$(echo "$(echo ${times[k]} | tr ' ' '\n' | median) / 1000" | bc -l)"
  done
  echo
}

once() { # label, count, command...; seconds for the run and µs per GUID
  local label=$1 count=$2; shift 2
  local t0 t1
  t0=$(now)
  "$@" >/dev/null
  t1=$(now)
  printf '  %-44s %8.3f s  %8.3f µs/GUID\n' "$label" "$(echo "($t1 - $t0) / 1000000000" | bc -l)" \
    "$(echo "($t1 - $t0) / $count / 1000" | bc -l)"
}

g=919108F7-52D1-4320-9BAC-F847DB4148A8
echo "per call, median of $CALLS starts, ms (a bare start of /bin/true: $(for ((i = 0; i < CALLS; i++)); do usec /bin/true; done | median | awk '{ printf "%.2f", $1 / 1000 }') ms)"
printf '  %-26s %9s %9s %9s\n' "" tallybox uuidgen/parse python3
per_call_row "random GUID" "$CLI" new ";;" uuidgen ";;" "$PY" -c 'import uuid; print(uuid.uuid4())'
per_call_row "v5 of www.example.com" "$CLI" new --v5 --namespace dns --name www.example.com ";;" \
  uuidgen --sha1 --namespace @dns --name www.example.com ";;" \
  "$PY" -c 'import uuid; print(uuid.uuid5(uuid.NAMESPACE_DNS, "www.example.com"))'
per_call_row "version of one GUID" "$CLI" inspect "$g" ";;" uuidparse "$g" ";;" \
  "$PY" -c "import uuid; print(uuid.UUID('$g').version)"

echo "bulk making ($N GUIDs)"
once "tallybox-cli new -n $N" "$N" "$CLI" new -n "$N"
once "tallybox-cli new --v7 -n $N" "$N" "$CLI" new --v7 -n "$N"
once "python3 uuid4 loop" "$N" "$PY" -c "import uuid,sys; sys.stdout.writelines(str(uuid.uuid4())+'\n' for _ in range($N))"
t0=$(now); for ((i = 0; i < CALLS; i++)); do uuidgen >/dev/null; done; t1=$(now)
printf '  %-44s %8.3f s  %8.3f µs/GUID\n' "uuidgen, one start per GUID (scaled to $N)" \
  "$(echo "($t1 - $t0) / $CALLS * $N / 1000000000" | bc -l)" "$(echo "($t1 - $t0) / $CALLS / 1000" | bc -l)"

echo "bulk reading ($M GUIDs from standard input)"
"$CLI" new -n "$M" --lower >"$work/guids"
once "tallybox-cli inspect -" "$M" sh -c "\"$CLI\" inspect - <\"$work/guids\""
once "tallybox-cli form - --form registry" "$M" sh -c "\"$CLI\" form - --form registry <\"$work/guids\""
once "uuidparse (standard input)" "$M" sh -c "uuidparse <\"$work/guids\""
once "python3 UUID() loop (version, time)" "$M" "$PY" -c "
import uuid,sys
for line in open('$work/guids'):
    u = uuid.UUID(line.strip()); print(u, u.variant, u.version)"
