#!/bin/bash
# Checks pg_lab.sh itself: a start after a run killed with SIGKILL, a start
# over a server still running, and a stop that leaves no server and no
# cluster behind.
#   pg_lab_check.sh DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
lab=$here/pg_lab.sh
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
postmaster() { head -n 1 "$(cat "$dir/location" 2>/dev/null || echo "$dir/server")/data/postmaster.pid"; }
answers() {  # answers: the lab's clerk logs in over TCP with the lab's password
  local port
  port=$(sed -n 's/^port=//p' "$dir/lab.env")
  [ "$port" != 5432 ] || fail "the lab took port 5432"
  PGPASSWORD=$(cat "$dir/password") PGPASSFILE=/nonexistent psql -X -w -q -t -A -h 127.0.0.1 -p "$port" \
    -U clerk -d register -c 'SELECT 1' 2>&1 | grep -qx 1
}

bash "$lab" start "$dir" >/dev/null || { echo "FAIL: first start" >&2; exit 1; }
first=$(postmaster)
kill -9 "$first"
bash "$lab" start "$dir" >/dev/null || fail "start after a killed run"
answers || fail "no answer after a killed run"
second=$(postmaster)
[ "$second" != "$first" ] || fail "the killed server's pid came back"

bash "$lab" start "$dir" >/dev/null || fail "start over a running lab"
answers || fail "no answer after a start over a running lab"
kill -0 "$second" 2>/dev/null && fail "the server started before is still running"
third=$(postmaster)

bash "$lab" stop "$dir" || fail "stop"
for _ in $(seq 50); do kill -0 "$third" 2>/dev/null || break; sleep 0.1; done
kill -0 "$third" 2>/dev/null && fail "the server runs after the stop"
[ -e "$dir/server" ] && fail "the cluster is left in $dir/server"
[ -e "$dir/lab.env" ] || [ -e "$dir/password" ] && fail "lab.env or the password is left"
[ -f "$dir/server.log" ] || fail "the server log is gone"
[ $status = 0 ] && echo "pg_lab checked in $dir"
exit $status
