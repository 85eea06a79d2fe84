#!/usr/bin/env bash
# Logins over the encrypted client port: bench/run-password-logins.sh BUILD_DIR [USERS]
# USERS (default 5,000) token logins against as many logins of users without a password,
# each on a fresh Doriradu; prints both times and their ratio (target: within 1.2x).
# Loopback only; each run is bounded by timeout.
set -euo pipefail
build="${1:-build}"
users="${2:-5000}"
threads=8
server="$build/bin/tovalo2-doriradu"
pwlogin="$build/bench/pwlogin"
loadgen="$build/bench/loadgen"
for program in "$server" "$pwlogin" "$loadgen"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

run() {  # run KIND: prints "seconds"
  local kind=$1 data="$work/$1"
  mkdir -p "$data"
  local ports=()
  for _ in 1 2 3 4; do ports+=("$("$loadgen" free-port)"); done
  "$pwlogin" prepare "$data" "${ports[@]}" "$users" "$kind" >"$work/$kind.tokens"
  "$server" --headless --data-dir "$data" >"$work/$kind.out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "Using:" "$work/$kind.out" 2>/dev/null && break; sleep 0.1; done
  sleep 0.5
  local tokens=-
  if [ "$kind" = tokens ]; then tokens="$work/$kind.tokens"; fi
  timeout 300 "$pwlogin" login "${ports[1]}" "$users" "$threads" "$tokens" | tee "$work/$kind.result" >&2
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  awk '{print $4}' "$work/$kind.result"
}

plain=$(run none)
token=$(run tokens)
echo "no password: ${plain} s, token: ${token} s, ratio $(awk -v a="$token" -v b="$plain" 'BEGIN{printf "%.2f", a/b}')"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
