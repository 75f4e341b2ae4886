#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time -v) of tallybox-cli import
# of a 50 MB file: valid CSV with one bad line at its end (refused), the same
# from standard input, the same file without the bad line (imported), and a
# valid JSON file with one bad entry at its end. Goal: a refused import at most
# 100 MB. One run each.
#   bash bench/cli/bench_cli_import_memory.sh [path/to/tallybox-cli] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
CLI=$(realpath "${1:-build/bin/tallybox-cli}")
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/bench_import.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
# About 920 000 entries of 60 bytes (50 MB); the JSON file holds 540 000 of them (50 MB).
{ echo id,guid,description
  seq 1 920000 | awk '{ printf "%d,%08x-0000-4000-8000-%012x,entry %d\n", $1, $1, $1, $1 }'
} > "$work/good.csv"
{ cat "$work/good.csv"; echo "bad,not a guid,"; } > "$work/bad.csv"
head -n 540001 "$work/good.csv" | awk -F, 'NR > 1 { printf "%s{\"id\": \"%s\", \"guid\": \"%s\", \"description\": \"%s\"}", (NR > 2 ? ",\n" : "[\n"), $1, $2, $3 }
         END { print ",\n{\"id\": \"bad\", \"guid\": \"not a guid\"}\n]" }' > "$work/bad.json"
peak() { # what, then the command
  local what=$1; shift
  /usr/bin/time -v "$@" 2> "$work/time" > /dev/null || true
  awk -F': ' -v what="$what" '/Maximum resident/ { printf "%-40s %7.1f MB peak\n", what, $2 / 1024 }' "$work/time"
}
for f in good.csv bad.csv bad.json; do stat -c '%n %s' "$work/$f" | awk '{ n = split($1, p, "/"); printf "%-10s %6.1f MB\n", p[n], $2 / 1048576 }'; done
peak "refused: CSV, bad line at the end" "$CLI" import -q "$work/bad.csv" --store "$work/s.ydf"
peak "refused: the same from standard input" sh -c "'$CLI' import -q --csv - --store '$work/s.ydf' < '$work/bad.csv'"
peak "refused: JSON, bad entry at the end" "$CLI" import -q "$work/bad.json" --store "$work/s.ydf"
peak "imported: CSV" "$CLI" import -q "$work/good.csv" --store "$work/s.ydf"
