#!/usr/bin/env bash
# The Doriradu under load: bench/run-loadgen.sh BUILD_DIR
# Each scenario runs against a fresh server on a temporary data folder with demo users:
#   a) 2,000 clients connect and log in at once;
#   b) 1,000 and 5,000 idle logged-in clients, and the server's resident memory.
# Loopback only; every run of the load generator is bounded by its --timeout.
set -euo pipefail
build="${1:-build}"
server="$build/bin/tovalo2-doriradu"
loadgen="$build/bench/loadgen"
for program in "$server" "$loadgen"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work="$(mktemp -d)"
pid=""
stop_server() {
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# start_server NAME USERS: a fresh server with demo-user-1..USERS; sets pid and port.
start_server() {
  local data="$work/$1"
  port="$("$loadgen" free-port)"
  local manager
  manager="$("$loadgen" free-port)"
  "$loadgen" prepare --data-dir "$data" --port "$port" --manager-port "$manager" --users "$2"
  "$server" --headless --data-dir "$data" >"$data/stdout.txt" 2>"$data/stderr.txt" &
  pid=$!
}

failed=0
run() {
  "$loadgen" "$@" || failed=1
  stop_server
  echo
}

start_server login-2000 2000
run login --port "$port" --clients 2000 --timeout 60

start_server idle-1000 1000
run idle --port "$port" --server-pid "$pid" --clients 1000 --timeout 120

start_server idle-5000 5000
run idle --port "$port" --server-pid "$pid" --clients 5000 --timeout 300

exit "$failed"
