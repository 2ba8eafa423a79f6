#!/bin/bash
# A private PostgreSQL server for the tests: a fresh cluster in a folder of
# the build tree, listening on a Unix socket in that folder and on a free
# loopback port. It never touches the machine's own clusters or port 5432,
# and stops only the server it started.
#   pg_lab.sh start DIR   start (a leftover lab recorded in DIR is stopped and wiped first)
#   pg_lab.sh stop DIR    stop it and remove its cluster
# Once started, DIR/lab.env holds key=value lines for the clients:
#   socket_dir  the folder of the server's socket (trusted login, any role)
#   host, port  the loopback address; the login there asks for a password (scram-sha-256)
#   user        clerk, a plain role owning the database
#   dbname      register
#   superuser   lab, who made the cluster
#   password_file  DIR/password: the password of both roles, chosen at random at each start
# The server log of the last run stays in DIR/server.log.
set -u
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}

# initdb and postgres refuse to run as root: as root, the lab runs as
# Debian's postgres system user (or PG_LAB_USER).
as_lab() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u "${PG_LAB_USER:-postgres}" -- "$@"
  else
    "$@"
  fi
}

lab_check_tools() {
  local c
  for c in initdb pg_ctl postgres psql; do
    [ -x "$PG_BIN/$c" ] || { echo "pg_lab: $PG_BIN/$c is missing; run scripts/install-deps.sh" >&2; return 1; }
  done
  if [ "$(id -u)" = 0 ] && ! id -u "${PG_LAB_USER:-postgres}" >/dev/null 2>&1; then
    echo "pg_lab: running as root needs the user ${PG_LAB_USER:-postgres} to run the server" >&2
    return 1
  fi
}

# The folder the server really lives in: DIR/server, or a private one under
# /tmp (named in DIR/location) when that one would not do.
lab_home() {
  if [ -f "$1/location" ]; then cat "$1/location"; else echo "$1/server"; fi
}

# A socket path is limited to 107 bytes, and the settings file quotes the
# paths: a long or unusual build path gets a server folder under /tmp.
lab_path_fits() {
  [ ${#1} -le 80 ] && [[ $1 =~ ^[A-Za-z0-9_./+-]+$ ]]
}

# Prints the first port from START on (wrapping within 20000-39999) that
# nothing answers on at 127.0.0.1.
lab_free_port() {
  local p=$1 i
  for i in $(seq 200); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then
      echo "$p"
      return 0
    fi
    p=$(( (p - 20000 + 1) % 20000 + 20000 ))
  done
  return 1
}

# Stops the server whose data folder is DATA, if one still runs there:
# a clean fast shutdown, else SIGKILL (its backends end with it).
lab_stop_server() {
  local data=$1 pid
  [ -f "$data/postmaster.pid" ] || return 0
  pid=$(head -n 1 "$data/postmaster.pid")
  [[ $pid =~ ^[0-9]+$ ]] || return 0
  # Only a postmaster started on this very folder is ours to stop.
  [ -r /proc/$pid/cmdline ] && tr '\0' ' ' </proc/$pid/cmdline | grep -qF -- "$data" || return 0
  as_lab "$PG_BIN/pg_ctl" -D "$data" -m fast -w -t 20 stop >/dev/null 2>&1
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  return 0
}

lab_down() {
  local dir=$1 lab
  [ -d "$dir" ] || return 0
  lab=$(lab_home "$dir")
  rm -f "$dir/lab.env" "$dir/password"
  if [ -d "$lab" ]; then
    lab_stop_server "$lab/data"
    [ -f "$lab/server.log" ] && cp "$lab/server.log" "$dir/server.log" 2>/dev/null
    rm -rf "$lab"
  fi
  rm -f "$dir/location"
  return 0
}

lab_up() {
  local dir=$1 lab owner pw port i
  lab_check_tools || return 1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  lab_down "$dir"
  owner=$(id -un)
  [ "$(id -u)" = 0 ] && owner=${PG_LAB_USER:-postgres}

  lab=$dir/server
  mkdir -p "$lab"
  chown "$owner" "$lab"
  # The server's user must reach the folder: as root, every folder above it
  # must let that user through.
  if ! lab_path_fits "$lab/sock/.s.PGSQL.00000" || ! as_lab test -w "$lab"; then
    rm -rf "$lab"
    lab=$(mktemp -d /tmp/velmora-pg-lab.XXXXXX) || return 1
    chown "$owner" "$lab"
    echo "$lab" >"$dir/location"
  fi
  chmod 700 "$lab"

  # A password nobody chose, for the password login over TCP; the clients
  # read it from DIR/password.
  pw=$(head -c 18 /dev/urandom | base64 | tr '+/' 'xy')
  (umask 077 && printf '%s\n' "$pw" >"$dir/password")
  (umask 077 && printf '%s\n' "$pw" >"$lab/pwfile")
  chown "$owner" "$lab/pwfile"

  as_lab "$PG_BIN/initdb" -D "$lab/data" -U lab --pwfile="$lab/pwfile" --auth-local=trust \
    --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 --no-sync \
    >"$lab/initdb.log" 2>&1 || { cat "$lab/initdb.log" >&2; return 1; }
  rm -f "$lab/pwfile"
  as_lab mkdir -m 700 "$lab/sock"
  # The socket lies in a folder only the server's user (and root) may enter,
  # so trusting its logins trusts nobody else; the loopback port always
  # asks for the password.
  as_lab sh -c "cat >'$lab/data/pg_hba.conf'" <<EOT
local all all trust
host all all 127.0.0.1/32 scram-sha-256
EOT
  as_lab sh -c "echo \"include 'lab.conf'\" >>'$lab/data/postgresql.conf'"

  # A port this machine does not use, tried from a start that differs from
  # one build tree to another; a port taken meanwhile is skipped.
  port=$(( 20000 + $(printf '%s' "$dir" | cksum | cut -d' ' -f1) % 20000 ))
  for i in $(seq 10); do
    port=$(lab_free_port "$port") || { echo "pg_lab: no free port" >&2; return 1; }
    # Durability is of no use to a cluster thrown away after the tests.
    as_lab sh -c "cat >'$lab/data/lab.conf'" <<EOT
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$lab/sock'
unix_socket_permissions = 0700
password_encryption = 'scram-sha-256'
max_connections = 100
shared_buffers = 16MB
fsync = off
synchronous_commit = off
full_page_writes = off
log_min_messages = warning
log_connections = off
EOT
    rm -f "$lab/server.log"
    if as_lab "$PG_BIN/pg_ctl" -D "$lab/data" -l "$lab/server.log" -w -t 30 start >/dev/null 2>&1; then
      break
    fi
    lab_stop_server "$lab/data"
    grep -q 'could not bind\|could not create any TCP/IP sockets\|Address already in use' "$lab/server.log" 2>/dev/null ||
      { cat "$lab/server.log" >&2; return 1; }
    port=$((port + 1))
    [ "$i" = 10 ] && { echo "pg_lab: every port tried was taken" >&2; return 1; }
  done

  # The password reaches psql in its environment, which no other user may
  # read, rather than on its command line.
  PG_LAB_PW=$pw "$PG_BIN/psql" -X -q -h "$lab/sock" -p "$port" -U lab -d postgres -v ON_ERROR_STOP=1 \
    >/dev/null <<'EOT' || return 1
\set pw `printf %s "$PG_LAB_PW"`
CREATE ROLE clerk LOGIN PASSWORD :'pw';
CREATE DATABASE register OWNER clerk;
EOT

  cat >"$dir/lab.env" <<EOT
socket_dir=$lab/sock
host=127.0.0.1
port=$port
user=clerk
dbname=register
superuser=lab
password_file=$dir/password
EOT
  echo "pg_lab: up in $lab, socket $lab/sock, port $port"
}

case ${1:-} in
  start)
    [ -n "${2:-}" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
    lab_up "$2" || { echo "pg_lab: start failed" >&2; lab_down "$2"; exit 1; } ;;
  stop)
    [ -n "${2:-}" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
    lab_down "$2" ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
