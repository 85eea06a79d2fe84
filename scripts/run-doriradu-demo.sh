#!/usr/bin/env bash
# Runs the Doriradu on the demo data folder BUILD_DIR/demo-data until Ctrl-C (or its window's
# close box). With a display it shows its windows; without one it runs headless by itself.
# The first start adds the demo users demo1 (alias Alice) and demo2 (alias Bob); later
# starts keep whatever config.tvl holds by then.
set -euo pipefail
build="${1:?usage: run-doriradu-demo.sh BUILD_DIR}"
data="$build/demo-data"
mkdir -p "$data"

port=5124  # the client port of a config.tvl without "ServerPort"
cat <<EOT
Tovalo2 Doriradu demo
  data folder: $data (config.tvl, mobiles.tvl, Doriradu.log)
  clients connect to port $port (unless config.tvl says otherwise)
  demo users: demo1 (alias Alice), demo2 (alias Bob)

Log in with a raw TCP client from another terminal. Records are fields separated by the
byte 0xDE (octal 336) and ended by 0x9C (octal 234); "userlist" names end in 0xDF.

  python3 -c 'import socket,time; s=socket.create_connection(("127.0.0.1",$port)); s.sendall(b"iam\xdedemo1\xdemy-pc\xde\x9c"); time.sleep(1); [print(r.split(b"\xde")) for r in s.recv(65536).split(b"\x9c") if r]'

or, with netcat:

  printf 'iam\336demo1\336my-pc\336\234' | nc -q 2 127.0.0.1 $port | tr '\336\234\337' '|\n,'

Press Ctrl-C to stop the Doriradu.

EOT
exec "$build/bin/tovalo2-doriradu" --data-dir "$data" --init-users demo1=Alice,demo2=Bob
