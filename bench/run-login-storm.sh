#!/usr/bin/env bash
# A login storm: bench/run-login-storm.sh BUILD_DIR [CLIENTS] [plain|tls|plain-idle|tls-idle]
# CLIENTS clients (default 18,000) of as many users connect and log in at once against a
# fresh server; prints the load generator's timings and the server's peak resident memory.
# tls: the same over the encrypted client port; plain-idle, tls-idle: the clients log in
# and stay idle, and the server's memory per idle connection is printed.
# Loopback only; bounded by the load generator's --timeout.
set -euo pipefail
build="${1:-build}"
clients="${2:-18000}"
transport="${3:-plain}"
case "$transport" in plain|tls|plain-idle|tls-idle) ;; *) echo "unknown transport $transport" >&2; exit 2 ;; esac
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
tls_port="$("$loadgen" free-port)"
manager_tls="$("$loadgen" free-port)"
"$loadgen" prepare --data-dir "$work/data" --port "$port" --manager-port "$manager" \
  --tls-port "$tls_port" --manager-tls-port "$manager_tls" --users "$clients"
"$server" --headless --data-dir "$work/data" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
status=0
case "$transport" in
  plain) "$loadgen" login --port "$port" --clients "$clients" --timeout 300 || status=1 ;;
  tls) "$loadgen" login --port "$tls_port" --transport tls --clients "$clients" --timeout 300 ||
    status=1 ;;
  plain-idle) "$loadgen" idle --port "$port" --server-pid "$pid" --clients "$clients" \
    --timeout 300 || status=1 ;;
  tls-idle) "$loadgen" idle --port "$tls_port" --transport tls --server-pid "$pid" \
    --clients "$clients" --timeout 300 || status=1 ;;
esac
echo "server peak resident memory: $(awk '/VmHWM/ {printf "%.1f MiB", $2 / 1024}' "/proc/$pid/status")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
