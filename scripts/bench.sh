#!/usr/bin/env bash
# Installs what is missing, builds, writes the benchmark data once and runs every benchmark of
# bench/, each comparing its rows side by side in one run; then reads a ~100 MB and a ~1 GB JSON
# Lines file through the JSON reader to show that peak memory does not grow with the file, and a
# document of one array streamed against parsed whole.
#
#   scripts/bench.sh [benchmark name filter, e.g. json, e2e, window_run]
#
# Data goes to QUILLMARROW_BENCH_DATA (default /tmp/bench-data, about 2 GB with the 1 GB file).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
data=${QUILLMARROW_BENCH_DATA:-/tmp/bench-data}
export QUILLMARROW_BENCH_DATA=$data
filter=${1:-}

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

if [[ ! -f "$data/orders.jsonl" ]]; then
  echo "bench: writing 1,000,000 order records to $data (about half a minute)"
  python3 "$top/bench/gen_orders.py" "$data" 1000000
fi
if [[ ! -f "$data/orders-1gb.jsonl" ]]; then
  head -n 420000 "$data/orders.jsonl" > "$data/orders-100mb.jsonl"
  cat "$data/orders.jsonl" "$data/orders.jsonl" "$data/orders.jsonl" "$data/orders.jsonl" \
      "$data/orders-100mb.jsonl" > "$data/orders-1gb.jsonl"
fi

for bench in "$build"/bench/bench_*; do
  [[ -x "$bench" && "$(basename "$bench")" == *"$filter"* ]] || continue
  echo
  echo "== $(basename "$bench")"
  "$bench"
done

if [[ "bench_json_reader" == *"$filter"* ]]; then
  echo
  echo "== JSON reader, peak memory as the file grows"
  "$build/bench/bench_json_reader" --rss "$data/orders-100mb.jsonl"
  "$build/bench/bench_json_reader" --rss "$data/orders-1gb.jsonl"
  echo
  echo "== JSON reader, a document of one array: element by element from the file, then parsed whole"
  "$build/bench/bench_json_reader" --rss "$data/orders.json"
  "$build/bench/bench_json_reader" --rss "$data/orders.json" parsed
fi

if [[ "e2e-import" == *"$filter"* ]]; then
  echo
  echo "== End to end: quillmarrow against sqlite-utils, DuckDB, the sqlite3 command line and psql \\copy"
  BUILD_DIR=$build "$top/bench/e2e-import.sh"
fi

if [[ "scale-import" == *"$filter"* ]]; then
  echo
  echo "== Scale: folders of 1,000 and 10,000 files, a 3 GB JSON Lines file, a 100 MB record and a 50 MB value"
  BUILD_DIR=$build "$top/bench/scale-import.sh"
fi
