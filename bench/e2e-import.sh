#!/usr/bin/env bash
# End to end: quillmarrow importing the JSON Lines orders of bench/gen_orders.py into SQLite and into
# PostgreSQL, side by side in one run with what a user would pick instead:
#   SQLite      sqlite-utils insert --nl; DuckDB's read_json_auto into its own database file (the npm
#               package @duckdb/node-api, 2 threads); the sqlite3 command line importing the lines into
#               a staging table and inserting them through its JSON functions;
#   PostgreSQL  psql \copy into a jsonb staging table plus INSERT ... SELECT.
# quillmarrow appends into a table that exists, once clean and once with a CHECK constraint that
# refuses every hundredth id (1% of the records). Prints records/s, the ratio to quillmarrow's clean
# run and the peak memory (/usr/bin/time, the client process only) of every route, then the targets
# of the fast-writes and any-size work, each met or not met; the same records as one JSON array
# and a 3 GB array of them (generated here), with their peak memory. quillmarrow writes SQLite through the SQLite library
# (the default) and, for comparison, through the SQLite3 ODBC driver (config.ini [ODBC]
# SqliteDriver=SQLite3).
#
#   bench/e2e-import.sh [records]     (default 1000000, the first records of orders.jsonl; scripts/bench.sh runs it too)
#
# DuckDB is installed by npm into BUILD_DIR/bench/duckdb-npm (never the source tree); PostgreSQL is a
# throwaway server of scripts/pg-test-server.sh on a loopback port.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
data=${QUILLMARROW_BENCH_DATA:-/tmp/bench-data}
records=${1:-1000000}
exe=$build/src/quillmarrow

fail() { echo "e2e-import: $*" >&2; exit 1; }
[[ "$records" =~ ^[1-9][0-9]*$ ]] || fail "records must be a positive whole number, not '$records'"
[[ -x "$exe" ]] || fail "$exe is missing: build it first (BUILD_DIR=$build scripts/build.sh)"
for tool in /usr/bin/time sqlite3 sqlite-utils psql; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/setup.sh installs it"
done
for tool in node npm; do
  command -v "$tool" >/dev/null || fail "$tool is missing: the DuckDB route needs Node.js with npm"
done

work=$(mktemp -d /tmp/qm-e2e-XXXXXX)
pg=$work/pg
# The server runs as user postgres when started by root: it must reach its folder.
chmod 755 "$work"
trap '"$top/scripts/pg-test-server.sh" stop "$pg" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

[[ -f "$data/orders.jsonl" ]] || python3 "$top/bench/gen_orders.py" "$data" 1000000
source=$work/orders.jsonl
head -n "$records" "$data/orders.jsonl" > "$source"
records=$(wc -l < "$source")
# gen_orders.py numbers the records 1, 2, 3, ...: the CHECK refuses every hundredth of them.
refused=$((records / 100))
refuse_check="check (id % 100 <> 0)"
columns="id integer, customer text, amount numeric, qty integer, paid integer, created timestamp, ship_date timestamp, note text, addr text, tags text"
pg_columns="id integer, customer text, amount numeric, qty integer, paid boolean, created timestamp, ship_date timestamp, note text, addr jsonb, tags jsonb"

# DuckDB from npm, pinned by bench/duckdb/package-lock.json, installed once into the build folder.
duckdb=$build/bench/duckdb-npm
mkdir -p "$duckdb"
cp "$top/bench/duckdb/package.json" "$top/bench/duckdb/package-lock.json" "$top/bench/duckdb/import.mjs" "$duckdb/"
"$top/scripts/npm-setup.sh" "$duckdb" >&2

# Every route's figures, by route key, in the order they ran.
routes=()
declare -A label secs kib rows expect count

# measure KEY LABEL ALLOWED_EXIT_CODES COMMAND...: runs the command under /usr/bin/time and keeps
# its seconds and peak KiB. The command's output stays in $work/out.
measure() {
  local key=$1 name=$2 allowed=$3 rc=0
  shift 3
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1 || rc=$?
  if [[ " $allowed " != *" $rc "* ]]; then
    cat "$work/out" >&2
    fail "$name ended with exit code $rc"
  fi
  routes+=("$key")
  label[$key]=$name
  read -r "secs[$key]" "kib[$key]" < <(tail -n 1 "$work/time")
  expect[$key]=$records
  count[$key]=$records  # records read
}

session() {  # file table
  cat > "$1" <<SESSION
[Load]
ConvertType=JsonToTable
SourceType=Json
DestType=Table
SourceStoreType=File
SourceFile=$source
DataItem=[]
Sublevel=1
DestTable=$2
LoadType=0
LoadRowsType=All
ErrorsToAllow=0
SESSION
}

# The records a refused run filed in the bad-rows file beside the source; clear_bad_rows before the run.
clear_bad_rows() { rm -f "$work"/orders_bad.txt*; }
bad_rows() { if [[ -f "$work/orders_bad.txt" ]]; then wc -l < "$work/orders_bad.txt"; else echo 0; fi; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== $records records, $(du -h "$source" | cut -f1) of JSON Lines, $(nproc) cores, load average $load_before"
session "$work/orders.jif" orders
session "$work/refused.jif" orders_refused
cat "$source" > /dev/null   # every route reads the file from the page cache

# SQLite
sqlite3 "$work/qm.db" "create table orders ($columns)"
measure sqlite_qm "SQLite: quillmarrow (append)" 0 \
  "$exe" "session=$work/orders.jif" dbtype=SQLite "database=$work/qm.db" "logfile=$work/qm.log"
rows[sqlite_qm]=$(sqlite3 "$work/qm.db" 'select count(*) from orders')

# The same import through the SQLite3 ODBC driver, which config.ini can still choose.
sqlite3 "$work/qo.db" "create table orders ($columns)"
mkdir -p "$work/odbc-home/Quillmarrow"
printf '[ODBC]\nSqliteDriver=SQLite3\n' > "$work/odbc-home/Quillmarrow/config.ini"
measure sqlite_odbc "SQLite: quillmarrow through the SQLite3 ODBC driver" 0 \
  env "XDG_DATA_HOME=$work/odbc-home" "$exe" "session=$work/orders.jif" dbtype=SQLite "database=$work/qo.db" "logfile=$work/qo.log"
rows[sqlite_odbc]=$(sqlite3 "$work/qo.db" 'select count(*) from orders')

sqlite3 "$work/qm-refused.db" "create table orders_refused ($columns, $refuse_check)"
clear_bad_rows
# The run ends with exit code 1 when some records failed.
measure sqlite_refused "SQLite: quillmarrow, 1% refused by a CHECK" "0 1" \
  "$exe" "session=$work/refused.jif" dbtype=SQLite "database=$work/qm-refused.db" "logfile=$work/qm-refused.log"
rows[sqlite_refused]=$(sqlite3 "$work/qm-refused.db" 'select count(*) from orders_refused')
expect[sqlite_refused]=$((records - refused))
sqlite_bad=$(bad_rows)

# The same records as one JSON array: gen_orders.py's pretty-printed orders.json for its million
# records, else an array made of the lines. Then an array of 3 GB made of the lines again and again,
# unless QM_BENCH_SKIP_3GB=1.
document=$work/orders-array.json
if [[ "$records" == 1000000 && -f "$data/orders.json" ]]; then
  document=$data/orders.json
else
  python3 - "$source" "$document" <<'PY'
import sys
with open(sys.argv[1], encoding="utf-8") as lines, open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("[\n" + ",\n".join(line.rstrip("\n") for line in lines) + "\n]\n")
PY
fi
sqlite3 "$work/qd.db" "create table orders ($columns)"
session "$work/document.jif" orders
sed -i "s|^SourceFile=.*|SourceFile=$document|" "$work/document.jif"
cat "$document" > /dev/null
measure sqlite_doc "SQLite: quillmarrow, the records as one array ($(du -h "$document" | cut -f1))" 0 \
  "$exe" "session=$work/document.jif" dbtype=SQLite "database=$work/qd.db" "logfile=$work/qd.log"
rows[sqlite_doc]=$(sqlite3 "$work/qd.db" 'select count(*) from orders')
if [[ "${QM_BENCH_SKIP_3GB:-0}" != 1 ]]; then
  huge=$work/orders-3gb.json
  huge_records=$(python3 - "$source" "$huge" <<'PY'
import sys
lines = [line.rstrip("\n") for line in open(sys.argv[1], encoding="utf-8")]
size = sum(len(line.encode("utf-8")) + 2 for line in lines)
copies = -(-3_000_000_000 // size)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("[\n")
    for copy in range(copies):
        out.write(",\n".join(lines))
        out.write(",\n" if copy + 1 < copies else "\n]\n")
print(copies * len(lines))
PY
)
  sqlite3 "$work/qh.db" "create table orders ($columns)"
  session "$work/huge.jif" orders
  sed -i "s|^SourceFile=.*|SourceFile=$huge|" "$work/huge.jif"
  measure sqlite_huge "SQLite: quillmarrow, one array of $(du -h "$huge" | cut -f1)" 0 \
    "$exe" "session=$work/huge.jif" dbtype=SQLite "database=$work/qh.db" "logfile=$work/qh.log"
  rows[sqlite_huge]=$(sqlite3 "$work/qh.db" 'select count(*) from orders')
  expect[sqlite_huge]=$huge_records
  count[sqlite_huge]=$huge_records
  rm -f "$huge" "$work/qh.db"
fi

measure sqlite_utils "SQLite: sqlite-utils insert --nl" 0 sqlite-utils insert "$work/su.db" orders "$source" --nl
rows[sqlite_utils]=$(sqlite3 "$work/su.db" 'select count(*) from orders')

measure duckdb "DuckDB: read_json_auto into its own file (2 threads)" 0 \
  node "$duckdb/import.mjs" "$source" "$work/orders.duckdb" 2
rows[duckdb]=$(tail -n 1 "$work/out")

sqlite3 "$work/cli.db" "create table orders ($columns)"
# Lines go whole into one text column: no quoting, and a column separator that JSON text never holds.
cat > "$work/cli.sql" <<SQL
create table staging (doc text);
.mode ascii
.separator "\\037" "\\n"
.import '$source' staging
begin;
insert into orders select doc->>'id', doc->>'customer', doc->>'amount', doc->>'qty', doc->>'paid', doc->>'created',
  substr(doc->>'ship_date', 7, 4) || '-' || substr(doc->>'ship_date', 4, 2) || '-' || substr(doc->>'ship_date', 1, 2) || ' 00:00:00',
  doc->>'note', doc->'addr', doc->'tags' from staging;
drop table staging;
commit;
SQL
measure sqlite_cli "SQLite: sqlite3 .import + JSON functions" 0 sqlite3 -bail "$work/cli.db" ".read '$work/cli.sql'"
rows[sqlite_cli]=$(sqlite3 "$work/cli.db" 'select count(*) from orders')

# PostgreSQL
"$top/scripts/pg-test-server.sh" start "$pg" >/dev/null
# shellcheck disable=SC1091
source "$pg/server.env"
export PGPASSWORD=$QM_PG_PASSWORD
psql_args=(-q -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" -v ON_ERROR_STOP=1)
psql_run() { psql "${psql_args[@]}" "$@"; }
pg_logon=(dbtype=PostgreSQL "server=$QM_PG_HOST" "port=$QM_PG_PORT" "database=$QM_PG_DATABASE"
  "username=$QM_PG_USER" "password=$QM_PG_PASSWORD")
psql_run -c "create table orders ($pg_columns)" -c "create table orders_refused ($pg_columns, $refuse_check)" \
  -c "create table staging (doc jsonb)" -c "create table copied ($pg_columns)"

measure pg_qm "PostgreSQL: quillmarrow (append)" 0 \
  "$exe" "session=$work/orders.jif" "${pg_logon[@]}" "logfile=$work/qp.log"
rows[pg_qm]=$(psql_run -Atc 'select count(*) from orders')

clear_bad_rows
measure pg_refused "PostgreSQL: quillmarrow, 1% refused by a CHECK" "0 1" \
  "$exe" "session=$work/refused.jif" "${pg_logon[@]}" "logfile=$work/qp-refused.log"
rows[pg_refused]=$(psql_run -Atc 'select count(*) from orders_refused')
expect[pg_refused]=$((records - refused))
pg_bad=$(bad_rows)

# CSV with quote and delimiter characters that JSON text never holds: each line arrives whole.
cat > "$work/copy.sql" <<SQL
\\copy staging (doc) from '$source' with (format csv, quote e'\\x01', delimiter e'\\x02')
insert into copied select (doc->>'id')::integer, doc->>'customer', (doc->>'amount')::numeric, (doc->>'qty')::integer,
  (doc->>'paid')::boolean, (doc->>'created')::timestamp, to_timestamp(doc->>'ship_date', 'DD/MM/YYYY'), doc->>'note',
  doc->'addr', doc->'tags' from staging;
SQL
measure pg_copy "PostgreSQL: psql \\copy + INSERT ... SELECT" 0 psql "${psql_args[@]}" -f "$work/copy.sql"
rows[pg_copy]=$(psql_run -Atc 'select count(*) from copied')
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

rate() { awk -v n="${count[$1]}" -v s="${secs[$1]}" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }
ratio() { awk -v a="$(rate "$1")" -v b="$(rate "$2")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
baseline() { [[ $1 == pg_* ]] && echo pg_qm || echo sqlite_qm; }

echo
printf '| %-55s | %8s | %9s | %15s | %8s | %9s |\n' Route seconds records/s "vs quillmarrow" "peak MiB" rows
printf '|%s|%s:|%s:|%s:|%s:|%s:|\n' "$(printf -- '-%.0s' {1..57})" "$(printf -- '-%.0s' {1..9})" \
  "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..16})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..10})"
wrong=()
for key in "${routes[@]}"; do
  printf '| %-55s | %8.2f | %9s | %14sx | %8.1f | %9s |\n' "${label[$key]}" "${secs[$key]}" "$(rate "$key")" \
    "$(ratio "$key" "$(baseline "$key")")" "$(awk -v k="${kib[$key]}" 'BEGIN { print k / 1024 }')" "${rows[$key]}"
  [[ "${rows[$key]}" == "${expect[$key]}" ]] || wrong+=("${label[$key]}: ${rows[$key]} rows, ${expect[$key]} expected")
done
for pair in "SQLite:$sqlite_bad" "PostgreSQL:$pg_bad"; do
  [[ "${pair#*:}" == "$refused" ]] || wrong+=("${pair%%:*}: quillmarrow filed ${pair#*:} bad rows, $refused expected")
done

# target KEY OTHER_KEY MINIMUM TEXT: quillmarrow's KEY run against OTHER_KEY, at least MINIMUM times as fast.
target() {
  local measured verdict
  measured=$(ratio "$1" "$2")
  verdict=$(awk -v m="$measured" -v t="$3" 'BEGIN { print (m + 0 >= t + 0) ? "met" : "not met" }')
  # "≥" is three bytes wide for printf and one column on the screen.
  printf '| %-62s | %7sx | %10s | %-7s |\n' "$4" "$measured" "≥ $3x" "$verdict"
}
echo
printf '| %-62s | %8s | %8s | %-7s |\n' "Target (ratios of records/s from this run)" measured target ""
printf '|%s|%s:|%s:|%s|\n' "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..9})"
target sqlite_qm duckdb 1.0 "SQLite: quillmarrow against DuckDB read_json_auto"
target sqlite_qm sqlite_utils 8.0 "SQLite: quillmarrow against sqlite-utils insert --nl"
target pg_qm pg_copy 1.5 "PostgreSQL: quillmarrow against psql \\copy staging"
target sqlite_refused sqlite_qm 0.5 "SQLite: quillmarrow with 1% refused against its clean run"
target pg_refused pg_qm 0.5 "PostgreSQL: quillmarrow with 1% refused against its clean run"
target sqlite_qm duckdb 1.2 "SQLite: quillmarrow against DuckDB read_json_auto (any size)"
# The array's import within 1.3 times the time of the lines': at least 1/1.3 of their records/s.
target sqlite_doc sqlite_qm 0.77 "SQLite: the records as one array against the JSON Lines"
# memory KEY MiB TEXT: quillmarrow's peak memory in the KEY run at most MiB.
memory() {
  [[ -n "${kib[$1]:-}" ]] || return 0
  local measured verdict
  measured=$(awk -v k="${kib[$1]}" 'BEGIN { printf "%.1f", k / 1024 }')
  verdict=$(awk -v m="$measured" -v t="$2" 'BEGIN { print (m + 0 <= t + 0) ? "met" : "not met" }')
  printf '| %-62s | %8s | %10s | %-7s |\n' "$3" "$measured MiB" "≤$2 MiB" "$verdict"
}
memory sqlite_qm 100 "Peak memory: the JSON Lines file"
memory sqlite_doc 100 "Peak memory: the same records as one array"
memory sqlite_huge 100 "Peak memory: one array of 3 GB"
echo
echo "load average: $load_before before, $load_after after (other work on the machine skews the figures)"
if [[ ${#wrong[@]} -gt 0 ]]; then
  printf 'WRONG: %s\n' "${wrong[@]}" >&2
  exit 1
fi
echo "every route loaded the rows it should; quillmarrow filed exactly the $refused refused records"
