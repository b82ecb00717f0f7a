#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job: the saved sessions of
# examples/ import their JSON files into a SQLite database, unattended, through the command line.
# Then it prints the run's log and the rows read back with the sqlite3 command.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exe="${BUILD_DIR:-$top/build}/src/quillmarrow"
out="${BUILD_DIR:-$top/build}/example"
mkdir -p "$out"
db="$out/example.db"
log="$out/run.log"
rm -f "$db" "$log"
cd "$top"

run() {
  echo "+ quillmarrow $*"
  # Exit codes: 0 every item succeeded, 1 some item failed or was partly converted, 2 nothing ran.
  "$exe" "$@" "dbtype=SQLite" "database=$db" "logfile=$log" || echo "  (exit code $?)"
}

run "dest_sql=examples/create-tables.sql"
run "session=examples/sessions/shop-orders.jif"
run "session=examples/sessions/monthly-sales.jin"

echo
echo "== $log"
cat "$log"
echo
echo "== orders"
sqlite3 -header -column "$db" "select * from orders order by id"
echo
echo "== sales"
sqlite3 -header -column "$db" "select * from sales order by sold"
