#!/usr/bin/env bash
# tallybox-cli compact of a store of 100 000 entries, half of the file dead
# (every entry imported, then replaced once), against copying the same file
# and flushing the copy and its folder. One run each, on the disk of FOLDER.
#   bash bench/cli/bench_cli_compact.sh [path/to/tallybox-cli] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
CLI=${1:-build/bin/tallybox-cli}
CLI=$(realpath "$CLI")
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/bench_compact.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
for version in 0 1; do
  { echo id,guid,description
    seq 1 100000 | awk -v v="$version" '{ printf "%d,%08x-%04x-4000-8000-000000000000,entry %d\n", $1, $1, v, $1 }'
  } > "$work/$version.csv"
done
"$CLI" import -q --csv "$work/0.csv" --store "$work/s.ydf"
"$CLI" import -q --csv --replace "$work/1.csv" --store "$work/s.ydf"
cp "$work/s.ydf" "$work/keep.ydf"
sync
python3 - "$CLI" "$work" <<'PY'
import os, shutil, subprocess, sys, time
cli, work = sys.argv[1], sys.argv[2]
os.chdir(work)
def flush_folder():
    fd = os.open('.', os.O_RDONLY); os.fsync(fd); os.close(fd)
start = time.perf_counter()
with open('keep.ydf', 'rb') as src, open('copy.ydf', 'wb') as dst:
    shutil.copyfileobj(src, dst, 1 << 20)
    dst.flush(); os.fsync(dst.fileno())
flush_folder()
copy = time.perf_counter() - start
os.remove('copy.ydf'); os.sync()
start = time.perf_counter()
subprocess.run([cli, "compact", "-q", "s.ydf"], check=True)
compact = time.perf_counter() - start
size = os.path.getsize('keep.ydf') / 1e6
print(f"compact of {size:.1f} MB, half dead: {compact:.3f} s   copy + flush: {copy:.3f} s   "
      f"ratio {compact / copy:.2f} (goal <= 1.5)")
PY
