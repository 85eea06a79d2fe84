#!/usr/bin/env bash
# The resident memory of an idle client logged in to a Doriradu with 1,000 users:
#   bench/client-memory.sh BUILD_DIR [USERS]
# Runs the real tovalo2-doriradu (headless, on a temporary data folder, port 5124) and one
# real client (offscreen) as the first user, waits until it has its lists, and reads VmRSS.
set -euo pipefail
build="$(cd "${1:?usage: client-memory.sh BUILD_DIR [USERS]}" && pwd)"
users="${2:-1000}"
work="$(mktemp -d)"
doriradu=""; client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  [ -n "$doriradu" ] && kill "$doriradu" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if (exec 3<>/dev/tcp/127.0.0.1/5124) 2>/dev/null; then
  echo "client-memory: port 5124 is in use; stop the Doriradu that runs there first" >&2
  exit 1
fi
init="$(seq -f 'user%04g' 1 "$users" | paste -sd, -)"
mkdir -p "$work/data" "$work/config/Tovalo2" "$work/run"
chmod 700 "$work/run"
"$build/bin/tovalo2-doriradu" --headless --data-dir "$work/data" --init-users "$init" > "$work/doriradu.log" 2>&1 &
doriradu=$!
for _ in $(seq 50); do grep -q "Using:" "$work/doriradu.log" && break; sleep 0.2; done
printf '[Server]\nServerName=127.0.0.1\nServerPort=5124\n[Client]\nLoginName=user0001\n' > "$work/config/Tovalo2/Tovalo2.conf"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  "$build/bin/tovalo2" -log -nosplash --verbose > "$work/client.log" 2>&1 &
client=$!
for _ in $(seq 100); do grep -q "record userlist" "$work/client.log" && break; sleep 0.2; done
grep -q "record userlist" "$work/client.log" || { echo "client-memory: the client did not log in" >&2; cat "$work/client.log" >&2; exit 1; }
sleep 5  # at rest
rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$client/status")"
echo "idle client with $users users: $(grep 'record userlist' "$work/client.log" | tail -1); VmRSS $((rss_kb / 1024)) MiB ($rss_kb kB)"
