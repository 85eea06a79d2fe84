#!/usr/bin/env bash
# The client's peak resident memory under a flood of 1 MiB messages from a hostile Doriradu:
#   bench/client-flood.sh BUILD_DIR [MESSAGES]
# A stand-in Doriradu on 127.0.0.1 (python3) accepts one real client (offscreen, beep on),
# sends MESSAGES (default 1,000) "message" records of 1 MiB each at once, and waits until
# every one is answered "received". Prints the client's VmHWM; fails above 300 MB.
# FLOOD_DEBUG=1 prints both sides' logs at the end; FLOOD_WAIT_STEPS sets the wait (0.5 s each).
set -euo pipefail
build="$(cd "${1:?usage: client-flood.sh BUILD_DIR [MESSAGES]}" && pwd)"
messages="${2:-1000}"
limit_mb=300
work="$(mktemp -d)"
peer=""; client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  [ -n "$peer" ] && kill "$peer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${FLOOD_DEBUG:-}" ] && trap "cat \"$work/client.log\" \"$work/peer.log\" >&2; cleanup" EXIT
cat > "$work/peer.py" <<'PY'
import random, socket, sys, time
SEP, END = b"\xde", b"\x9c"
def rec(*fields):
    fields = list(fields) + [b""] * (4 - len(fields))
    return SEP.join(fields) + END
count, portfile = int(sys.argv[1]), sys.argv[2]
server = socket.socket()
# The client takes Doriradu ports up to 32767 only.
for port in random.sample(range(20000, 32768), 200):
    try:
        server.bind(("127.0.0.1", port))
        break
    except OSError:
        continue
server.listen(1)
with open(portfile, "w") as out:
    out.write(str(server.getsockname()[1]))
conn, _ = server.accept()
conn.sendall(rec(b"identify"))
buffer = b""
def records():
    global buffer
    while END not in buffer:
        chunk = conn.recv(65536)
        if not chunk:
            sys.exit("the client closed the connection")
        buffer += chunk
    raw, buffer = buffer.split(END, 1)
    return raw.split(SEP)
while records()[0].lower() != b"iam":
    pass
print("logged in", flush=True)
settings = b"\x86" b"12845056\x86" b"16777215\x86" b"True\x86" b"100\x86"
conn.sendall(rec(b"accepted", settings + b"\xa4\xa4True", b"user0001"))
text = b"x" * (1024 * 1024)
started = time.monotonic()
for i in range(count):
    conn.sendall(rec(b"message", b"Flood", text + str(i).encode(), b"2026/12/18 10:00:00"))
received = 0
while received < count:
    fields = records()
    if fields[0].lower() == b"received":
        received += 1
    elif fields[0].lower() != b"stillhere":
        print("client:", fields[0][:40], flush=True)
print(f"{received} of {count} answered \"received\" in {time.monotonic() - started:.1f} s", flush=True)
time.sleep(3600)
PY
python3 "$work/peer.py" "$messages" "$work/port" > "$work/peer.log" 2>&1 &
peer=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
mkdir -p "$work/config/Tovalo2" "$work/run"
chmod 700 "$work/run"
printf '[Server]\nServerName=127.0.0.1\nServerPort=%s\n[Client]\nLoginName=user0001\n' \
  "$(cat "$work/port")" > "$work/config/Tovalo2/Tovalo2.conf"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  "$build/bin/tovalo2" -log -nosplash > "$work/client.log" 2>&1 &
client=$!
for _ in $(seq "${FLOOD_WAIT_STEPS:-1200}"); do
  grep -q "answered" "$work/peer.log" && break
  kill -0 "$client" 2>/dev/null || { echo "client-flood: the client ended" >&2; cat "$work/client.log" >&2; exit 1; }
  sleep 0.5
done
grep -q "answered" "$work/peer.log" || { echo "client-flood: not every message was answered" >&2; cat "$work/peer.log" >&2; exit 1; }
peak_kb="$(awk '/^VmHWM:/ {print $2}' "/proc/$client/status")"
rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$client/status")"
echo "flood of $messages messages of 1 MiB: $(cat "$work/peer.log"); peak VmHWM $((peak_kb / 1024)) MiB, now VmRSS $((rss_kb / 1024)) MiB (bound $limit_mb MB)"
[ "$((peak_kb * 1024))" -lt "$((limit_mb * 1000 * 1000))" ] || { echo "client-flood: above $limit_mb MB" >&2; exit 1; }
