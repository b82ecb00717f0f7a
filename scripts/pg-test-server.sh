#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests, on a free loopback port.
#
#   scripts/pg-test-server.sh start FOLDER   # initdb + start; writes FOLDER/server.env
#   scripts/pg-test-server.sh stop FOLDER    # stops the server and removes FOLDER
#
# FOLDER is created by start and must not exist yet (a leftover of an earlier run is stopped and
# removed first). server.env holds the connection details as shell assignments that the tests
# read: QM_PG_HOST, QM_PG_PORT, QM_PG_USER, QM_PG_PASSWORD, QM_PG_DATABASE. The password is new
# for every cluster and only loopback TCP connections are accepted, with SCRAM passwords.
#
# initdb refuses to run as root, and the tests run as root in CI: the cluster then belongs to
# the system user "postgres" (runuser); otherwise to the calling user.
set -euo pipefail
action=${1:?usage: pg-test-server.sh start|stop FOLDER}
folder=${2:?usage: pg-test-server.sh start|stop FOLDER}
bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
data=$folder/data

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  if [[ -f "$data/postmaster.pid" ]]; then
    as_owner "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

# True when something accepts connections on the port (bash's /dev/tcp, no extra tools).
port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_server() {
  stop_server
  mkdir -p "$data"
  chmod 700 "$data"
  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" > "$folder/pwfile"
  if [[ $(id -u) -eq 0 ]]; then
    chown -R postgres: "$folder"
  fi
  as_owner "$bin/initdb" -D "$data" -U quill --pwfile="$folder/pwfile" -E UTF8 --locale=C.UTF-8 \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
  rm -f "$folder/pwfile"

  # A random port in 20000..59999; another process may take it between the test and the start,
  # so a failed start tries the next candidate.
  local port attempt
  for attempt in $(seq 1 20); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$port" && continue
    if as_owner "$bin/pg_ctl" -D "$data" -l "$folder/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null; then
      {
        echo "QM_PG_HOST=127.0.0.1"
        echo "QM_PG_PORT=$port"
        echo "QM_PG_USER=quill"
        echo "QM_PG_PASSWORD=$password"
        echo "QM_PG_DATABASE=postgres"
      } > "$folder/server.env"
      echo "pg-test-server: PostgreSQL listening on 127.0.0.1:$port (data in $data)"
      return 0
    fi
  done
  echo "pg-test-server: could not start PostgreSQL; see $folder/server.log" >&2
  [[ -f "$folder/server.log" ]] && tail -n 20 "$folder/server.log" >&2
  exit 1
}

case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: pg-test-server.sh start|stop FOLDER" >&2; exit 2 ;;
esac
