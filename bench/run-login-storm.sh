#!/usr/bin/env bash
# A login storm: bench/run-login-storm.sh BUILD_DIR [CLIENTS]
# CLIENTS clients (default 18,000) of as many users connect and log in at once against a
# fresh server; prints the load generator's timings and the server's peak resident memory.
# Loopback only; bounded by the load generator's --timeout.
set -euo pipefail
build="${1:-build}"
clients="${2:-18000}"
server="$build/bin/tovalo2-doriradu"
loadgen="$build/bench/loadgen"
for program in "$server" "$loadgen"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done
# Each process needs a descriptor per connection.
ulimit -n "$(ulimit -Hn)"

work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

port="$("$loadgen" free-port)"
manager="$("$loadgen" free-port)"
"$loadgen" prepare --data-dir "$work/data" --port "$port" --manager-port "$manager" --users "$clients"
"$server" --headless --data-dir "$work/data" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
status=0
"$loadgen" login --port "$port" --clients "$clients" --timeout 300 || status=1
echo "server peak resident memory: $(awk '/VmHWM/ {printf "%.1f MiB", $2 / 1024}' "/proc/$pid/status")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
