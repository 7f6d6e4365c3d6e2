#!/usr/bin/env bash
# check-deb-install.sh [BUILD_DIR]: installs the program's Debian package with apt-get into a
# freshly made Debian 12 root (nothing in it but the base system), the way a person installs it
# on a new machine, and starts the installed program there from its desktop entry's command.
# Needs root and Debian's mirror; takes a few minutes, so it is run by hand, not by the tests.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root (it makes a chroot)" >&2; exit 2; }
command -v mmdebstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq mmdebstrap; }

work=$(mktemp -d)
root="$work/root"
cleanup() {
  for mount in dev/shm dev/pts dev proc sys; do umount "$root/$mount" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/ondrel_*.deb | head -1)
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

start=$(date +%s)
mmdebstrap --quiet --variant=apt bookworm "$root" >"$work/bootstrap.log" 2>&1 || { tail -20 "$work/bootstrap.log"; fail "mmdebstrap"; }
echo "fresh root: $(du -sh "$root" | cut -f1) in $(($(date +%s) - start)) s"
cp "$deb" "$root/tmp/"
for mount in proc sys dev dev/pts dev/shm; do mount --bind "/$mount" "$root/$mount"; done

start=$(date +%s)
chroot "$root" apt-get update -q >"$work/update.log" 2>&1 || { tail -20 "$work/update.log"; fail "apt-get update"; }
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log"; fail "apt-get install"; }
echo "installed with $(grep -c '^Setting up' "$work/install.log") packages set up in $(($(date +%s) - start)) s"
[ "$(chroot "$root" dpkg-query -W -f='${Status}' ondrel)" = "install ok installed" ] || fail "dpkg does not list ondrel"

# Started as the desktop's menu starts it, by a user of its own with a fresh home.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/ondrel.desktop" | head -1)
command=${exec_line%% %U}
chroot "$root" useradd --create-home person
echo '<html><head><title>Installed</title></head><body><h1>It runs</h1></body></html>' >"$root/tmp/page.html"
chroot "$root" su person -c "export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/run-person;
  mkdir -p -m 700 \$XDG_RUNTIME_DIR; $command --version && timeout 120 $command --no-first-run --screenshot /tmp/shot.png file:///tmp/page.html" \
  >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the installed program did not run"; }
grep -q "^Ondrel " "$work/run.log" || fail "--version: $(cat "$work/run.log")"
file "$root/tmp/shot.png" | grep -q "PNG image data" || fail "no screenshot"
cp "$root/tmp/shot.png" "${SHOT:-/tmp/ondrel-installed.png}"
echo "the installed program ran: $(head -1 "$work/run.log"), screenshot in ${SHOT:-/tmp/ondrel-installed.png}"

chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ondrel >"$work/remove.log" 2>&1 || fail "apt-get remove"
[ ! -e "$root/usr/bin/ondrel" ] || fail "program left after removal"
echo "removed cleanly"
