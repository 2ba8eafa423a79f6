#!/usr/bin/env bash
# Installs every Debian package Velmora needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev libxkbcommon-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev
  libmupdf-dev libharfbuzz-dev libjbig2dec0-dev libopenjp2-7-dev libmujs-dev libgumbo-dev
  libjpeg-dev libfreetype-dev zlib1g-dev libfontconfig-dev
  libhpdf-dev libpng-dev
  libswscale-dev libavutil-dev
  libicu-dev
  nlohmann-json3-dev
  # the spreadsheet export, and the test that reads its file back
  libxlsxwriter-dev python3-openpyxl
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-noto-core fonts-noto-cjk
  xdg-utils
  # printing: the CUPS client API, and the private print server lab of the tests
  libcups2-dev cups cups-client cups-filters cups-ipp-utils avahi-daemon dbus-daemon dbus-bin poppler-utils
  # a register on a PostgreSQL server: the client library, and the private
  # server the tests start (initdb, pg_ctl, psql)
  libpq-dev postgresql
  # the Windows printing backend, cross-built and run under wine
  g++-mingw-w64-x86-64-posix wine wine64
  # the Debian package: its icons drawn from the SVG, its runtime dependencies,
  # and the validators of its desktop entry, AppStream data and layout
  librsvg2-bin dpkg-dev fakeroot desktop-file-utils appstream lintian
)

# One query for the whole list: fast when everything is there already.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { sub(/:.*/, "", $1); print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
