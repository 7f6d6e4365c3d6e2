#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR: builds the .deb with cpack from the built tree into a
# temporary folder, unpacks it there (never installs it) and checks what a person would get.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^project(Ondrel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/ondrel_"$version"_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || { cat "$work/cpack.log"; fail "no ondrel_${version}_*.deb"; }

# The control data: name, version and the computed dependencies.
info=$(dpkg-deb -I "$deb")
echo "$info"
field() { echo "$info" | sed -n "s/^ $1: //p"; }
[ "$(field Package)" = ondrel ] || fail "package name"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(field Depends)
for needed in libc6 libqt6core6 libqt6widgets6 libqt6webenginecore6 libqt6webenginewidgets6 libqt6webenginecore6-bin \
  libqt6webengine6-data libsqlite3-0 libqt6svg6 xdg-utils; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done
echo "$depends" | grep -q -- "-dev" && fail "Depends names a development package: $depends"
# Every dependency is a real package: the one installed here that the program runs with.
for package in $(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//'); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || fail "unknown package $package"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
[ -x "$usr/bin/ondrel" ] || fail "program"
file "$usr/bin/ondrel" | grep -q "not stripped" && fail "program not stripped"
for path in share/applications/ondrel.desktop share/mime/packages/ondrel-group.xml share/metainfo/net.ondrel.Ondrel.metainfo.xml \
  share/icons/hicolor/scalable/apps/ondrel.svg share/ondrel/Languages/english.ini share/ondrel/Languages/german.ini \
  share/ondrel/Help/index.html; do
  [ -s "$usr/$path" ] || fail "missing $path"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/ondrel.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done
# Nothing outside /usr, and no file of the build tree or the tests.
stray=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$stray" ] || fail "files outside /usr: $stray"
(cd "$root" && find . -type f) | grep -E "tst_|/tests?/|\.a$|CMake" && fail "build files in the package"

desktop-file-validate "$usr/share/applications/ondrel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$usr/share/metainfo/net.ondrel.Ondrel.metainfo.xml" || fail "appstreamcli validate"
xmllint_ok=$(grep -c "application/x-ondrel-group" "$usr/share/mime/packages/ondrel-group.xml")
[ "$xmllint_ok" -ge 1 ] || fail "MIME package"
# The shipped type is the one the program registers for its user (and the database takes it).
update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -q "application/x-ondrel-group:\*.krgrp" "$usr/share/mime/globs2" || fail "glob of group files"

# Started as the desktop's menu starts it: the entry's command, found on the PATH, in a HOME of
# its own; it finds its language files and help page in the unpacked tree.
exec_line=$(sed -n 's/^Exec=//p' "$usr/share/applications/ondrel.desktop" | head -1)
[ "$exec_line" = "ondrel %U" ] || fail "Exec line $exec_line"
home="$work/home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
PATH="$usr/bin:$PATH" ondrel --version | grep -qx "Ondrel $version" || fail "--version"
page="$work/page.html"
echo '<html><head><title>Packaged</title></head><body><h1>It runs</h1></body></html>' >"$page"
PATH="$usr/bin:$PATH" timeout 120 ondrel --no-first-run --screenshot "$work/shot.png" "file://$page" >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "the unpacked program did not start"; }
file "$work/shot.png" | grep -q "PNG image data" || fail "no screenshot"
echo "package_deb: $(basename "$deb") checked"
