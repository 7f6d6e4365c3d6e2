#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ondrel needs.
# Does nothing when they are all present already. With --fuzz it adds clang and libFuzzer,
# which only scripts/fuzz.sh needs; with --bench it adds what the side-by-side start-up
# benchmark against other browsers needs (a virtual display, a private bus, Chromium and Falkon).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools
  libqt6webenginecore6-bin libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libsqlite3-dev libbenchmark-dev libpsl-dev libxxhash-dev
  # The desktop's recently-used list is read and rewritten with GLib's bookmark-file parser.
  libglib2.0-dev
  # Tests only: certutil puts the TLS fixture's test authority into a test profile's trust store.
  libnss3-tools
  # Test data only: current EasyList and EasyPrivacy files for the filter-list tests and benchmark.
  webext-ublock-origin-chromium
  fonts-dejavu-core fonts-wqy-microhei xdg-utils tango-icon-theme
  # Tests only: a real X server, a window manager and real input for the desktop tests.
  xvfb openbox xdotool x11-utils imagemagick
  # Tests only: the text and page size of printed PDF files (pdftotext, pdfinfo).
  poppler-utils
  # Tests only: the check that the sources follow .clang-format.
  clang-format
  # The desktop registration's tools (update-desktop-database, update-mime-database), and the
  # package: cpack's dependency computation (dpkg-shlibdeps, file) and the package test's
  # checks of the desktop entry and the AppStream metadata.
  desktop-file-utils shared-mime-info dpkg-dev file appstream
)
case "${1:-}" in
  --fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
  --bench) PACKAGES+=(xvfb dbus iproute2 imagemagick xdotool chromium falkon linux-perf) ;;
esac

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
