#!/usr/bin/env bash
# Scale: quillmarrow importing into SQLite, side by side in one run with DuckDB's read_json_auto
# (the npm package @duckdb/node-api, 2 threads):
#   - folders of 1,000 and of 10,000 small JSON Lines files (3 records each): time, CPU time, peak
#     memory, and the scan (from the run's first log line to its first file), per file;
#   - a JSON Lines file of 3 GB (the orders of bench/gen_orders.py again and again): time and peak
#     memory (QM_BENCH_SKIP_3GB=1 leaves it out);
#   - one record of 100 MB (a thousand members of 100 KB) and one value of 50 MB: peak memory as a
#     multiple of their size (DuckDB's reader refuses objects over 16 MB unless told otherwise).
# The SQLite files of quillmarrow's folder runs lie in /dev/shm when it exists: each file is a
# transaction, and on a disk its sync would be what is measured.
#
#   bench/scale-import.sh
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
data=${QUILLMARROW_BENCH_DATA:-/tmp/bench-data}
exe=$build/src/quillmarrow

fail() { echo "scale-import: $*" >&2; exit 1; }
[[ -x "$exe" ]] || fail "$exe is missing: build it first (BUILD_DIR=$build scripts/build.sh)"
for tool in /usr/bin/time sqlite3 node npm python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh; DuckDB needs Node.js with npm)"
done

work=$(mktemp -d /tmp/qm-scale-XXXXXX)
shm=$work
[[ -d /dev/shm ]] && shm=$(mktemp -d /dev/shm/qm-scale-XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT

duckdb=$build/bench/duckdb-npm
mkdir -p "$duckdb"
cp "$top/bench/duckdb/package.json" "$top/bench/duckdb/package-lock.json" "$top/bench/duckdb/import.mjs" "$duckdb/"
"$top/scripts/npm-setup.sh" "$duckdb" >&2

# run LABEL COMMAND...: prints the command's wall and CPU seconds and peak MiB as one table row.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "$name failed"; }
  read -r wall user system kib < "$work/time"
  printf '| %-58s | %8.2f | %8.2f | %8.1f |' "$name" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
}
header() {
  printf '| %-58s | %8s | %8s | %8s | %s\n' "$1" "wall s" "CPU s" "peak MiB" "$2"
  printf '|%s|%s:|%s:|%s:|\n' "$(printf -- '-%.0s' {1..60})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..9})"
}
# Milliseconds between the first log line and the first "From File" line of a run's log.
scan_ms() {
  python3 - "$1" <<'PY'
import re, sys, datetime
stamps = []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.match(r"\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d):(\d{3})\] (.*)", line)
    if m:
        t = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S").timestamp() + int(m.group(2)) / 1000
        stamps.append((t, m.group(3)))
first = stamps[0][0]
print(round(1000 * (next(t for t, text in stamps if text.startswith("From File")) - first)))
PY
}

echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
header "Folder of small JSON Lines files (3 records each)" "rows, scan ms, scan ms per 1,000 files"
for files in 1000 10000; do
  folder=$work/files-$files
  python3 - "$folder" "$files" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
for f in range(count):
    with open(f"{folder}/part-{f:05d}.jsonl", "w") as out:
        for r in range(3):
            out.write('{"id":%d,"file":%d,"name":"n%d","amount":%d.5}\n' % (f * 3 + r, f, r, r))
PY
  run "quillmarrow: $files files" "$exe" "source=$folder" "mask=*.jsonl" table=parts dbtype=SQLite \
    "database=$shm/files-$files.db" "logfile=$work/files-$files.log"
  scan=$(scan_ms "$work/files-$files.log")
  printf ' %s, %s, %s\n' "$(sqlite3 "$shm/files-$files.db" 'select count(*) from parts')" "$scan" \
    "$(awk -v s="$scan" -v n="$files" 'BEGIN { printf "%.1f", s * 1000 / n }')"
  run "DuckDB: read_json_auto of $files files" node "$duckdb/import.mjs" "$folder/*.jsonl" "$work/files-$files.duckdb" 2
  printf ' %s\n' "$(tail -n 1 "$work/out")"
  rm -f "$shm/files-$files.db" "$work/files-$files.duckdb"
done

if [[ "${QM_BENCH_SKIP_3GB:-0}" != 1 ]]; then
  echo
  header "One JSON Lines file of 3 GB" "rows"
  [[ -f "$data/orders.jsonl" ]] || python3 "$top/bench/gen_orders.py" "$data" 1000000
  huge=$work/orders-3gb.jsonl
  copies=$(python3 -c "import os,sys; print(-(-3_000_000_000 // os.path.getsize(sys.argv[1])))" "$data/orders.jsonl")
  for ((i = 0; i < copies; i++)); do cat "$data/orders.jsonl"; done > "$huge"
  run "quillmarrow: $(du -h "$huge" | cut -f1)" "$exe" "source=$huge" table=orders dbtype=SQLite \
    "database=$work/huge.db" "logfile=$work/huge.log"
  printf ' %s\n' "$(sqlite3 "$work/huge.db" 'select count(*) from orders')"
  rm -f "$work/huge.db"
  run "DuckDB: read_json_auto" node "$duckdb/import.mjs" "$huge" "$work/huge.duckdb" 2
  printf ' %s\n' "$(tail -n 1 "$work/out")"
  rm -f "$huge" "$work/huge.duckdb"
fi

echo
header "Large records (3 records, the middle one large)" "peak / size"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(f"{work}/value.jsonl", "w") as out:
    out.write('{"id":1,"v":"a"}\n{"id":2,"v":"' + "v" * (50 << 20) + '"}\n{"id":3,"v":"c"}\n')
with open(f"{work}/record.jsonl", "w") as out:
    out.write('{"id":1}\n{"id":2,' + ",".join('"m%d":"%s"' % (i, "m" * (100 << 10)) for i in range(1000)) + '}\n{"id":3}\n')
PY
for kind in value record; do
  size=$(stat -c %s "$work/$kind.jsonl")
  run "quillmarrow: one $kind of $(du -h "$work/$kind.jsonl" | cut -f1)" "$exe" "source=$work/$kind.jsonl" table=big \
    dbtype=SQLite "database=$work/$kind.db" "logfile=$work/$kind.log"
  printf ' %sx\n' "$(awk -v k="$(tail -n 1 "$work/time" | cut -d' ' -f4)" -v s="$size" 'BEGIN { printf "%.1f", k * 1024 / s }')"
done
