#!/usr/bin/env bash
# A throwaway OpenSSH server for the tunnel tests, on a free loopback port.
#
#   scripts/ssh-test-server.sh start FOLDER   # keys, config, sshd; writes FOLDER/server.env
#   scripts/ssh-test-server.sh stop FOLDER    # stops this sshd and removes FOLDER
#
# The server has its own host key, its own sshd_config and its own pid file in FOLDER, listens on
# 127.0.0.1 only and lets one user in: the system user "quillssh" (made on first use, shell
# nologin, so the account can forward ports but never run anything), by password or by the key
# pair made in FOLDER. No root logins. The machine's own sshd and its configuration are not used.
#
# server.env holds shell assignments the tests read: QM_SSH_HOST, QM_SSH_PORT, QM_SSH_USER,
# QM_SSH_PASSWORD, QM_SSH_KEY (the user's private key), QM_SSH_HOSTKEY_FINGERPRINT (SHA256 of the
# server's key), QM_SSH_OTHER_HOSTKEY and QM_SSH_OTHER_HOSTKEY_FINGERPRINT (a public key the
# server does not have, to play a changed server key).
#
# sshd must run as root to log a password user in: the tests run as root in CI; elsewhere the
# script asks sudo (without a prompt) and fails when that is not allowed.
set -euo pipefail
action=${1:?usage: ssh-test-server.sh start|stop FOLDER}
folder=${2:?usage: ssh-test-server.sh start|stop FOLDER}
user=quillssh
# The user's password outlives one run: the account is shared by every test run on the machine,
# and a new password per run would break a run going on at the same time.
state=/var/lib/quillmarrow-tests

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo -n "$@"; fi
}

stop_server() {
  if [[ -f "$folder/sshd.pid" ]]; then
    as_root kill "$(cat "$folder/sshd.pid")" 2>/dev/null || true
  fi
  as_root rm -rf "$folder"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Makes the user and its password once, under a lock so that two runs starting together agree.
ensure_user() {
  as_root mkdir -p "$state"
  as_root chmod 700 "$state"
  as_root flock "$state/lock" bash -c '
    set -euo pipefail
    user=$1 state=$2
    if ! id -u "$user" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    fi
    if [[ ! -s "$state/ssh-password" ]]; then
      head -c 18 /dev/urandom | base64 | tr -d "/+=" > "$state/ssh-password"
      chmod 600 "$state/ssh-password"
      printf "%s:%s\n" "$user" "$(cat "$state/ssh-password")" | chpasswd
    fi' _ "$user" "$state"
  as_root cat "$state/ssh-password"
}

start_server() {
  stop_server
  local sshd=/usr/sbin/sshd
  [[ -x $sshd ]] || { echo "ssh-test-server: $sshd is missing (package openssh-server)" >&2; exit 1; }
  mkdir -p "$folder"
  local password
  password=$(ensure_user)
  ssh-keygen -q -t ed25519 -N '' -C quillmarrow-test-host -f "$folder/host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -C quillmarrow-test-other -f "$folder/other_host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -C quillmarrow-test-user -f "$folder/user_ed25519"
  cp "$folder/user_ed25519.pub" "$folder/authorized_keys"
  # sshd drops privileges into this folder; Debian makes it only when its own sshd starts.
  as_root mkdir -p /run/sshd
  as_root chmod 755 /run/sshd

  local port attempt
  for attempt in $(seq 1 20); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$port" && continue
    cat > "$folder/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $folder/host_ed25519
PidFile $folder/sshd.pid
AllowUsers $user
PermitRootLogin no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $folder/authorized_keys
# The build folder's owners and modes are not sshd's business here.
StrictModes no
UsePAM no
AllowTcpForwarding local
GatewayPorts no
X11Forwarding no
AllowAgentForwarding no
PermitTTY no
PrintMotd no
MaxStartups 100
MaxAuthTries 10
LogLevel VERBOSE
EOF
    as_root "$sshd" -t -f "$folder/sshd_config" || exit 1
    if as_root "$sshd" -f "$folder/sshd_config" -E "$folder/sshd.log"; then
      local waited
      for waited in $(seq 1 50); do
        port_in_use "$port" && break
        sleep 0.1
      done
      {
        echo "QM_SSH_HOST=127.0.0.1"
        echo "QM_SSH_PORT=$port"
        echo "QM_SSH_USER=$user"
        echo "QM_SSH_PASSWORD=$password"
        echo "QM_SSH_KEY=$folder/user_ed25519"
        echo "QM_SSH_HOSTKEY_FINGERPRINT=$(ssh-keygen -l -E sha256 -f "$folder/host_ed25519.pub" | cut -d' ' -f2)"
        echo "QM_SSH_OTHER_HOSTKEY=$folder/other_host_ed25519.pub"
        echo "QM_SSH_OTHER_HOSTKEY_FINGERPRINT=$(ssh-keygen -l -E sha256 -f "$folder/other_host_ed25519.pub" | cut -d' ' -f2)"
      } > "$folder/server.env"
      echo "ssh-test-server: sshd listening on 127.0.0.1:$port (config in $folder)"
      return 0
    fi
  done
  echo "ssh-test-server: could not start sshd; see $folder/sshd.log" >&2
  [[ -f "$folder/sshd.log" ]] && tail -n 20 "$folder/sshd.log" >&2
  exit 1
}

case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: ssh-test-server.sh start|stop FOLDER" >&2; exit 2 ;;
esac
