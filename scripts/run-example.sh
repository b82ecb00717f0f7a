#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job: the JSON files of examples/ go
# into a SQLite database through the command line, unattended, into tables made from the data:
# a folder of JSON Lines files by one command, and a document through a saved session. Then it
# prints the run's log, the tables the runs made and the rows read back with the sqlite3 command.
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

# One command: every *.jsonl file of the folder into the table sales, made from the data; the
# session it ran is kept beside the database, to run it again.
run "source=examples/data/orders-folder" "mask=*.jsonl" "table=sales" "save_session=$out/sales.jin"
# A saved session: the records at data.orders of a document, mapped onto the table orders, which
# create_table=1 makes from the data when it is not there yet.
run "session=examples/sessions/shop-orders.jif" "create_table=1"

echo
echo "== $log"
cat "$log"
echo
echo "== tables made from the data"
sqlite3 "$db" ".schema sales" ".schema orders"
echo
echo "== orders"
sqlite3 -header -column "$db" "select * from orders order by id"
echo
echo "== sales"
sqlite3 -header -column "$db" "select * from sales order by sold"
