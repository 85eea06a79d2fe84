#!/usr/bin/env bash
# Starts the Doriradu on a demo data folder under the build folder and, where a display
# exists, one client logged in as demo1 (alias Alice) with its own settings folder.
set -euo pipefail
build="$1"
if [ ! -x "$build/bin/tovalo2-doriradu" ]; then
  echo "Built. The Doriradu program is not part of this build yet."
  exit 0
fi
if [ ! -x "$build/bin/tovalo2" ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
  [ -x "$build/bin/tovalo2" ] && echo "No display: the Doriradu runs alone (no client is started)."
  exec bash scripts/run-doriradu-demo.sh "$build"
fi

# The client's own settings store, pointing at the demo Doriradu on this machine.
client_home="$(cd "$build" && pwd)/demo-client1"
mkdir -p "$client_home/Tovalo2"
cat > "$client_home/Tovalo2/Tovalo2.conf" <<EOT
[Server]
ServerName=127.0.0.1
ServerPort=5124

[Client]
LoginName=demo1
EOT

bash scripts/run-doriradu-demo.sh "$build" &
doriradu=$!
client=""
stop() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  kill "$doriradu" 2>/dev/null || true
}
trap stop INT TERM EXIT
sleep 1
XDG_CONFIG_HOME="$client_home" "$build/bin/tovalo2" -log -nosplash &
client=$!
cat <<EOT

Tovalo2 client started as demo1 (alias Alice); its settings: $client_home/Tovalo2/Tovalo2.conf
To make a banner appear on it:
  - press the Doriradu window's "Send Message" button and write to Alice, or
  - start a second client as demo2 (alias Bob) in another terminal, tick Alice and press Send:
      mkdir -p $build/demo-client2/Tovalo2 &&
      sed 's/demo1/demo2/' "$client_home/Tovalo2/Tovalo2.conf" > $build/demo-client2/Tovalo2/Tovalo2.conf &&
      XDG_CONFIG_HOME=$build/demo-client2 $build/bin/tovalo2 -log -nosplash
    or
  - send one from a raw connection as demo2:
      python3 -c 'import socket,time; s=socket.create_connection(("127.0.0.1",5124)); s.sendall(b"iam\xdedemo2\xdepc2\xde\x9c"); time.sleep(1); s.sendall(b"message\xde2026/01/01 12:00:00\xdeHello Alice\xdeAlice\x83\x9c"); time.sleep(2)'

Press Ctrl-C to stop both.
EOT
wait "$doriradu"
