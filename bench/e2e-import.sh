#!/usr/bin/env bash
# End to end: quillmarrow importing the 1,000,000-record JSON Lines file of bench/gen_orders.py
# into SQLite and into PostgreSQL, side by side in one run with sqlite-utils insert --nl (SQLite)
# and psql \copy into a staging table plus INSERT ... SELECT (PostgreSQL). SQLite runs through
# both clients: the SQLite library (the default) and the SQLite3 ODBC driver (config.ini
# [ODBC] SqliteDriver=SQLite3). Prints records/s, the ratio and peak memory of every route.
#
#   bench/e2e-import.sh [records]     (default 1000000; scripts/bench.sh runs it too)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
data=${QUILLMARROW_BENCH_DATA:-/tmp/bench-data}
records=${1:-1000000}
exe=$build/src/quillmarrow
work=$(mktemp -d /tmp/qm-e2e-XXXXXX)
pg=$work/pg
# The server runs as user postgres when started by root: it must reach its folder.
chmod 755 "$work"
trap '"$top/scripts/pg-test-server.sh" stop "$pg" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

[[ -f "$data/orders.jsonl" ]] || python3 "$top/bench/gen_orders.py" "$data" 1000000
source=$work/orders.jsonl
head -n "$records" "$data/orders.jsonl" > "$source"
columns="id integer, customer text, amount numeric, qty integer, paid integer, created timestamp, ship_date timestamp, note text, addr text, tags text"
pg_columns="id integer, customer text, amount numeric, qty integer, paid boolean, created timestamp, ship_date timestamp, note text, addr jsonb, tags jsonb"

# Runs a command under /usr/bin/time; prints "<seconds> <peak KiB>".
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out"; return 1; }
  cat "$work/time"
}

report() {  # name seconds kib [baseline seconds]
  local rate
  rate=$(awk -v n="$records" -v s="$2" 'BEGIN { printf "%.0f", n / s }')
  if [[ $# -ge 4 ]]; then
    printf '%-44s %8.1f s %10s records/s  peak %6.1f MiB  %.2fx of the baseline\n' "$1" "$2" "$rate" "$(awk -v k="$3" 'BEGIN{print k/1024}')" "$(awk -v a="$2" -v b="$4" 'BEGIN{print b/a}')"
  else
    printf '%-44s %8.1f s %10s records/s  peak %6.1f MiB\n' "$1" "$2" "$rate" "$(awk -v k="$3" 'BEGIN{print k/1024}')"
  fi
}

session() {  # file
  cat > "$1" <<SESSION
[Load]
ConvertType=JsonToTable
SourceType=Json
DestType=Table
SourceStoreType=File
SourceFile=$source
DataItem=[]
Sublevel=1
DestTable=orders
LoadType=0
LoadRowsType=All
ErrorsToAllow=0
SESSION
}

echo "== $records records, $(du -h "$source" | cut -f1) of JSON Lines"
session "$work/orders.jif"

# SQLite
sqlite3 "$work/qm.db" "create table orders ($columns)"
sqlite3 "$work/qo.db" "create table orders ($columns)"
mkdir -p "$work/odbc-home/Quillmarrow"
printf '[ODBC]\nSqliteDriver=SQLite3\n' > "$work/odbc-home/Quillmarrow/config.ini"
read -r qo_s qo_k < <(XDG_DATA_HOME=$work/odbc-home measure "$exe" "session=$work/orders.jif" dbtype=SQLite \
  "database=$work/qo.db" "logfile=$work/qo.log")
read -r qm_s qm_k < <(measure "$exe" "session=$work/orders.jif" dbtype=SQLite "database=$work/qm.db" "logfile=$work/qm.log")
read -r su_s su_k < <(measure sqlite-utils insert "$work/su.db" orders "$source" --nl)
echo "rows: quillmarrow $(sqlite3 "$work/qm.db" 'select count(*) from orders'), through ODBC $(sqlite3 "$work/qo.db" 'select count(*) from orders'), sqlite-utils $(sqlite3 "$work/su.db" 'select count(*) from orders')"
report "SQLite: sqlite-utils insert --nl" "$su_s" "$su_k"
report "SQLite: quillmarrow, SQLite3 ODBC driver" "$qo_s" "$qo_k" "$su_s"
report "SQLite: quillmarrow, SQLite library" "$qm_s" "$qm_k" "$su_s"

# PostgreSQL
"$top/scripts/pg-test-server.sh" start "$pg" >/dev/null
# shellcheck disable=SC1091
source "$pg/server.env"
export PGPASSWORD=$QM_PG_PASSWORD
psql_args=(-q -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" -d "$QM_PG_DATABASE" -v ON_ERROR_STOP=1)
psql_run() { psql "${psql_args[@]}" "$@"; }
psql_run -c "create table orders ($pg_columns)" -c "create table staging (doc jsonb)" -c "create table copied ($pg_columns)"
read -r qp_s qp_k < <(measure "$exe" "session=$work/orders.jif" dbtype=PostgreSQL "server=$QM_PG_HOST" "port=$QM_PG_PORT" \
  "database=$QM_PG_DATABASE" "username=$QM_PG_USER" "password=$QM_PG_PASSWORD" "logfile=$work/qp.log")
# CSV with quote and delimiter characters that JSON text never holds: each line arrives whole.
cat > "$work/copy.sql" <<SQL
\\copy staging (doc) from '$source' with (format csv, quote e'\\x01', delimiter e'\\x02')
insert into copied select (doc->>'id')::integer, doc->>'customer', (doc->>'amount')::numeric, (doc->>'qty')::integer,
  (doc->>'paid')::boolean, (doc->>'created')::timestamp, to_timestamp(doc->>'ship_date', 'DD/MM/YYYY'), doc->>'note',
  doc->'addr', doc->'tags' from staging;
SQL
read -r pc_s pc_k < <(measure psql "${psql_args[@]}" -f "$work/copy.sql")
echo "rows: quillmarrow $(psql_run -Atc 'select count(*) from orders'), psql \\copy $(psql_run -Atc 'select count(*) from copied')"
report "PostgreSQL: psql \\copy + INSERT ... SELECT" "$pc_s" "$pc_k"
report "PostgreSQL: quillmarrow" "$qp_s" "$qp_k" "$pc_s"
