#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tovalo2 needs.
# Does nothing when all of them are already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-multimedia-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
  qtkeychain-qt6-dev
  gnome-keyring dbus-daemon  # the token store's keyring tests: a Secret Service on a private bus
  fonts-liberation2
  clang libclang-rt-14-dev
  ccache mold
  help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
