#!/usr/bin/env bash
# Checks the Doriradu's systemd unit as the build configured it with systemd-analyze verify,
# its program looked up in the build. Skipped (77) where systemd-analyze is missing.
#   verify-unit.sh UNIT BIN_DIR
set -euo pipefail
unit=$1 bin=$2
command -v systemd-analyze >/dev/null 2>&1 || { echo "systemd-analyze not found"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e "s|^ExecStart=[^ ]*/tovalo2-doriradud |ExecStart=$bin/tovalo2-doriradud |" "$unit" \
  > "$work/tovalo2-doriradu.service"
grep -q "^ExecStart=$bin/tovalo2-doriradud --data-dir /var/lib/tovalo2-doriradu$" \
  "$work/tovalo2-doriradu.service" || { echo "unexpected ExecStart"; exit 1; }
out=$(systemd-analyze verify "$work/tovalo2-doriradu.service" 2>&1 || true)
# The service user exists only once the package is installed.
problems=$(printf '%s\n' "$out" | grep -v -e '^$' -e 'User=tovalo2' -e 'Group=tovalo2' || true)
if [ -n "$problems" ]; then
  echo "$problems"
  exit 1
fi
echo "unit accepted"
