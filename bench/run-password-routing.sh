#!/usr/bin/env bash
# Routing while users log in with passwords: bench/run-password-routing.sh BUILD_DIR [SECONDS]
# routeload's rate scenario (2,000 messages a second, 1,000 clients) on a fresh Doriradu,
# alone, while 20 password logins a second arrive on the encrypted port, and while as many
# logins of users without a password arrive (what the logins cost as such: their user-list
# broadcasts); prints the three rate lines (their p99 is the figure). The window starts 6 s
# after the swarm's own logins, so their broadcast is not measured.
# Loopback only; every run is bounded by timeout.
set -euo pipefail
build="${1:-build}"
duration="${2:-20}"
bench="$build/bench"
server="$build/bin/tovalo2-doriradu"
for program in "$server" "$bench/pwlogin" "$bench/loadgen" "$bench/routeload" \
  "$bench/routeload-config"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

# The trickle runs a thread per login, and every user-list broadcast wakes those still
# waiting: on CPUs of its own (where there are enough) it does not crowd the server's and
# the generator's, which is what the figure is about.
cpus=$(nproc)
pin_logins=() pin_measured=()
if ((cpus >= 6)); then
  pin_logins=(taskset -c "$((cpus / 2))-$((cpus - 1))")
  pin_measured=(taskset -c "0-$((cpus / 2 - 1))")
fi

work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

run() {  # run NAME WITH_LOGINS
  local name=$1 logins=$2 data="$work/$1"
  local ports client tls manager managerTls
  ports=$("$bench/routeload-config" --dir "$data" --users 1000)
  client=$(sed -n 's/.*client_port=\([0-9]*\).*/\1/p' <<<"$ports")
  tls=$("$bench/loadgen" free-port)
  manager=$("$bench/loadgen" free-port)
  managerTls=$("$bench/loadgen" free-port)
  # 400 users, with a password or without, each logging in once.
  "$bench/pwlogin" prepare "$data" "$client" "$tls" "$manager" "$managerTls" 400 "$kind"
  "${pin_measured[@]}" "$server" --headless --data-dir "$data" >/dev/null 2>"$work/$name.err" &
  pid=$!
  for _ in $(seq 100); do grep -q "Using:" "$data/Doriradu.log" 2>/dev/null && break; sleep 0.1; done
  sleep 0.5
  local trickle=""
  if [ "$logins" = yes ]; then
    timeout 300 "${pin_logins[@]}" "$bench/pwlogin" trickle "$tls" 400 20 "$((duration + 8))" bench-password &
    trickle=$!
  fi
  timeout 300 "${pin_measured[@]}" "$bench/routeload" --port "$client" --server-pid "$pid" --clients 1000 \
    --scenario rate --rate 2000 --duration "$duration" --settle 6 >"$work/$name.txt" 2>&1 || true
  # Logins still waiting for their check end with the server ("failed" in its line).
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  if [ -n "$trickle" ]; then wait "$trickle" || true; fi
  echo "$name: $(grep -m1 '^rate' "$work/$name.txt" || tail -3 "$work/$name.txt")"
  echo "$name: $(grep -c 'Accepted pw-user' "$data/Doriradu.log" || true) logins of pw-users accepted"
}

kind=passwords run alone no
kind=passwords run with-password-logins yes
kind=none run with-logins-without-password yes
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
