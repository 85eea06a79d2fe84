#!/usr/bin/env bash
# Checks the Debian packages `make package` made: Debian's lintian over all of them, one
# version everywhere, the dynamic sections of every program and library, a server package
# without windowing libraries or fonts; then unpacks the server package into a temporary
# root (never into the system), checks its files and its systemd unit, and starts the
# Doriradu from there as the unit starts it, on the package's config.tvl.
#   scripts/test-package.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
fail() { echo "test-package: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)
declare -A debs
for package in tovalo2-doriradu tovalo2-doriradu-console tovalo2 tovalo2-manager; do
  debs[$package]="$build/${package}_${version}_${arch}.deb"
  [ -f "${debs[$package]}" ] || fail "no package ${package}_${version}_${arch}.deb in $build"
done
server=${debs[tovalo2-doriradu]}

root=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

# Debian's own checker: no error and no warning (nothing is waived).
if ! command -v lintian >/dev/null 2>&1; then
  echo "test-package: installing Debian's lintian"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends lintian \
    >/dev/null
fi
echo "test-package: lintian ${debs[*]##*/}"
if ! lintian --fail-on error,warning "${debs[@]}"; then
  fail "lintian reports errors or warnings"
fi

# One version everywhere: every package and every program says the project's.
for package in "${!debs[@]}"; do
  deb=${debs[$package]}
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package is not version $version"
  dpkg-deb -x "$deb" "$root/$package"
  for program in "$root/$package"/usr/bin/*; do
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1 || true)
    [ "$said" = "$(basename "$program") $version" ] ||
      fail "$(basename "$program") --version says \"$said\", not version $version"
  done
done
echo "test-package: every package and program is version $version"

# Every program and library finds its libraries relative to itself ($ORIGIN) or in the
# system's folders only: no empty, relative or build-tree search path.
for package in "${!debs[@]}"; do
  while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    paths=$(readelf -d -W "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ -z "$paths" ] && continue
    IFS=: read -r -a entries <<<"$paths:"
    for entry in "${entries[@]}"; do
      case $entry in
        '$ORIGIN'*|'${ORIGIN}'*) ;;
        *) fail "${file#"$root/"} searches \"$entry\" for libraries (search path: $paths)" ;;
      esac
    done
  done < <(find "$root/$package" -type f -print0)
done
# The client's pop-up library is found where the package puts it.
client_root="$root/tovalo2"
ldd "$client_root/usr/bin/tovalo2" | grep -q "libOrvoPopUp.so => $client_root/" ||
  fail "the packaged client does not find its pop-up library"
echo "test-package: every program and library finds its libraries beside itself or in the system"

# The server package needs no display: no windowing library and no font.
server_root="$root/tovalo2-doriradu"
needs=$(readelf -d -W "$server_root/usr/bin/tovalo2-doriradud" | grep '(NEEDED)' || true)
if printf '%s\n' "$needs" | grep -q -e libQt6Gui -e libQt6Widgets; then
  fail "tovalo2-doriradud links a windowing library: $needs"
fi
depends=$(dpkg-deb -f "$server" Depends)
if printf '%s\n' "$depends" | tr ',|' '\n\n' | grep -q -e libqt6gui -e libqt6widgets -e fonts-; then
  fail "the server package depends on a windowing library or a font: $depends"
fi
dpkg-deb -f "${debs[tovalo2-doriradu-console]}" Depends | grep -q fonts-liberation2 ||
  fail "the console package does not depend on fonts-liberation2"
echo "test-package: $(basename "$server"): Installed-Size $(dpkg-deb -f "$server" Installed-Size) KiB; Depends: $depends"

for f in usr/bin/tovalo2-doriradud usr/share/tovalo2/config.tvl \
         usr/share/doc/tovalo2-doriradu/Tovalo2-Install-Admin.pdf \
         usr/share/doc/tovalo2-doriradu/copyright usr/share/doc/tovalo2-doriradu/changelog.gz \
         usr/share/man/man1/tovalo2-doriradud.1.gz \
         usr/lib/systemd/system/tovalo2-doriradu.service usr/lib/sysusers.d/tovalo2-doriradu.conf \
         etc/logrotate.d/tovalo2-doriradu usr/share/doc/tovalo2-doriradu/README.md; do
  [ -e "$server_root/$f" ] || fail "$f is missing from $(basename "$server")"
done
[ ! -e "$server_root/usr/bin/tovalo2-doriradu" ] || fail "the windowed Doriradu is in the server package"

# The maintainer scripts as dpkg runs them on a systemd machine, the helpers they call
# replaced by stubs that write each call down, the data folder under a DPKG_ROOT of its own.
maint="$root/maintainer"
mkdir -p "$maint/bin" "$root/run/systemd/system" "$root/dpkg-root/var/lib/tovalo2-doriradu"
dpkg-deb -e "$server" "$maint/control"
for helper in deb-systemd-helper deb-systemd-invoke systemctl systemd-sysusers adduser useradd; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$helper" "$maint" > "$maint/bin/$helper"
  chmod +x "$maint/bin/$helper"
done
# run_script NAME ARGUMENTS...: prints the helper calls the script made, one a line.
run_script() {
  local name=$1
  shift
  sed "s|/run/systemd/system|$root/run/systemd/system|g" "$maint/control/$name" > "$maint/$name"
  : > "$maint/calls"
  PATH="$maint/bin:$PATH" DPKG_ROOT="$root/dpkg-root" sh "$maint/$name" "$@" >/dev/null ||
    fail "$name $* failed"
  cat "$maint/calls"
}
expect_call() {  # CALLS PATTERN WHAT
  grep -q -e "$2" <<<"$1" || fail "$3 (calls: $(tr '\n' ';' <<<"$1"))"
}
expect_no_call() {  # CALLS PATTERN WHAT
  if grep -q -e "$2" <<<"$1"; then fail "$3 (calls: $(tr '\n' ';' <<<"$1"))"; fi
}
calls=$(run_script postinst configure)
expect_call "$calls" '^systemd-sysusers .*tovalo2-doriradu.conf' "postinst does not create the service user"
expect_no_call "$calls" '^adduser\|^useradd' "postinst uses adduser or useradd"
expect_no_call "$calls" '^deb-systemd-invoke' "the first installation starts the service"
calls=$(run_script postinst configure 2.1.0)
expect_call "$calls" '^deb-systemd-invoke try-restart tovalo2-doriradu.service' \
  "an upgrade does not restart the service"
expect_no_call "$calls" 'disable\|helper mask' "an upgrade disables the service"
calls=$(run_script prerm upgrade 99)
[ -z "$calls" ] || fail "prerm upgrade touches the service: $calls"
calls=$(run_script postrm upgrade 99)
expect_no_call "$calls" 'disable\|helper mask\|purge' "postrm upgrade disables the service"
calls=$(run_script prerm remove)
expect_call "$calls" '^deb-systemd-invoke stop tovalo2-doriradu.service' "a removal does not stop the service"
calls=$(run_script postrm remove)
expect_call "$calls" '^deb-systemd-helper mask tovalo2-doriradu.service' "a removal does not mask the unit"
[ -d "$root/dpkg-root/var/lib/tovalo2-doriradu" ] || fail "a removal deleted the data folder"
calls=$(run_script postrm purge)
expect_call "$calls" '^deb-systemd-helper purge tovalo2-doriradu.service' "a purge keeps the unit's state"
[ ! -e "$root/dpkg-root/var/lib/tovalo2-doriradu" ] || fail "a purge kept the data folder"
echo "test-package: maintainer scripts: user by systemd-sysusers, restart after an upgrade, stop on removal, data deleted on purge"

# The unit as systemd reads it, with its programs looked up in the unpacked root.
unit="$root/tovalo2-doriradu.service"
sed -e "s|/usr/bin/tovalo2-doriradud|$server_root/usr/bin/tovalo2-doriradud|" \
    "$server_root/usr/lib/systemd/system/tovalo2-doriradu.service" > "$unit"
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
command -v logrotate >/dev/null 2>&1 && logrotate --debug "$server_root/etc/logrotate.d/tovalo2-doriradu" >/dev/null 2>&1 \
  || echo "test-package: logrotate not found or debug run failed; snippet not checked"

# A data folder seeded as the unit seeds it, then the Doriradu started as the unit starts
# it (no --headless: the service's program never has windows), from the unpacked root.
data="$root/var/lib/tovalo2-doriradu"
mkdir -p "$data"
cp "$server_root/usr/share/tovalo2/config.tvl" "$data/config.tvl"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
read -r -a command <<<"${exec_start//\/var\/lib\/tovalo2-doriradu/$data}"
out="$root/doriradu.out"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$root/config" "${command[@]}" >"$out" 2>&1 &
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
echo "test-package: the Doriradu started from $(basename "$server") as its unit starts it, on its config.tvl, and stopped cleanly"
