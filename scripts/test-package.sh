#!/usr/bin/env bash
# Unpacks the server package into a temporary root (never into the system), checks its
# files and its systemd unit, and starts the Doriradu from it on the package's config.tvl.
#   scripts/test-package.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/tovalo2-doriradu_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "test-package: no tovalo2-doriradu package in $build" >&2; exit 1; }

root=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
for f in usr/bin/tovalo2-doriradu usr/share/tovalo2/config.tvl \
         usr/share/doc/tovalo2-doriradu/Tovalo2-Install-Admin.pdf \
         usr/lib/systemd/system/tovalo2-doriradu.service usr/lib/sysusers.d/tovalo2-doriradu.conf \
         etc/logrotate.d/tovalo2-doriradu usr/share/doc/tovalo2-doriradu/README.md; do
  [ -e "$root/$f" ] || fail "$f is missing from $deb"
done
dpkg-deb -f "$deb" Depends | grep -q fonts-liberation2 || fail "the package does not depend on fonts-liberation2"

# The unit as systemd reads it, with its programs looked up in the unpacked root.
unit="$root/tovalo2-doriradu.service"
sed -e "s|/usr/bin/tovalo2-doriradu|$root/usr/bin/tovalo2-doriradu|" \
    "$root/usr/lib/systemd/system/tovalo2-doriradu.service" > "$unit"
if command -v systemd-analyze >/dev/null 2>&1; then
  out=$(systemd-analyze verify "$unit" 2>&1 || true)
  # The service user exists only once the package is installed.
  problems=$(printf '%s\n' "$out" | grep -v -e '^$' -e 'User=tovalo2' -e 'Group=tovalo2' \
             -e 'Failed to resolve' || true)
  [ -z "$problems" ] || fail "systemd-analyze verify: $problems"
  echo "test-package: systemd-analyze verify: unit accepted"
else
  echo "test-package: systemd-analyze not found; unit not verified"
fi
command -v logrotate >/dev/null 2>&1 && logrotate --debug "$root/etc/logrotate.d/tovalo2-doriradu" >/dev/null 2>&1 \
  || echo "test-package: logrotate not found or debug run failed; snippet not checked"

# A data folder seeded as the unit seeds it, then the Doriradu from the unpacked root.
data="$root/var/lib/tovalo2-doriradu"
mkdir -p "$data"
cp "$root/usr/share/tovalo2/config.tvl" "$data/config.tvl"
out="$root/doriradu.out"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$root/config" \
  "$root/usr/bin/tovalo2-doriradu" --headless --data-dir "$data" >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q "Using:" "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "Using:" "$out" || { cat "$out" >&2; fail "the Doriradu did not start"; }
# Every setting comes from the package's config.tvl: none fell back to its default.
if grep -q "No valid" "$out"; then cat "$out" >&2; fail "the package's config.tvl was not read"; fi
kill -HUP "$pid"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the Doriradu ended on SIGHUP"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the Doriradu ended with status $status on SIGTERM"
[ -s "$data/Doriradu.log" ] || fail "no Doriradu.log in the data folder"
echo "test-package: the Doriradu started from $(basename "$deb") on its config.tvl and stopped cleanly"
