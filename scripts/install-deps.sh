#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: does nothing when all of them are present.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libonig-dev
  libsqlite3-dev
  libffi-dev
  libjpeg62-turbo-dev libpng-dev
  libcurl4-openssl-dev openssl curl
  imagemagick xvfb xauth
  fonts-ipafont fonts-ipafont-gothic fonts-ipafont-mincho
  python3
  desktop-file-utils libglib2.0-bin shared-mime-info
  binutils
  clang-format
  libarchive-dev libarchive-tools p7zip-full jlha-utils gcab
  # sound: SDL2_mixer (opened at first need), a GM sound font, sox for fixtures
  libsdl2-mixer-dev timgm6mb-soundfont sox
  # printing: the PDF checkers and a CUPS daemon the tests start privately
  poppler-utils cups-daemon cups-client
  # databases: Qt SQL drivers, ODBC, a PostgreSQL server the tests start
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc unixodbc odbcinst libsqliteodbc
  postgresql python3-psycopg2
  # Office files: the peers that write and read them, LibreOffice for macros
  python3-openpyxl python3-xlsxwriter python3-docx
  libreoffice-calc-nogui libreoffice-writer-nogui python3-uno
  # windows and keys under X11
  libxdo-dev xdotool wmctrl openbox
  # mail and FTP servers for the network tests
  python3-aiosmtpd python3-pyftpdlib
  # the network neighbourhood: Avahi's and libsmbclient's headers (both are
  # opened at first need), and the daemons its tests start privately
  libavahi-client-dev libsmbclient-dev avahi-daemon avahi-utils dbus-daemon samba
  # the interactive console's line editing
  libedit-dev
  # the debug adapter's JSON
  nlohmann-json3-dev
)
# With --fuzz: clang and its libFuzzer runtime, for `make fuzz`.
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=(clang libclang-rt-14-dev python3); fi
# With --bench: the peers the benchmarks compare with, GNU time, and
# valgrind for the instruction counts (bench/instructions.sh).
if [ "${1:-}" = "--bench" ]; then PACKAGES+=(lua5.4 tcl8.6 python3 time valgrind); fi
# The editor grammar's test runs on Node.js with two npm packages: Debian's
# node and npm unless the machine has a Node.js of its own.
if ! command -v npm >/dev/null; then PACKAGES+=(nodejs npm); fi
# The npm packages of the editor extension (the lock file's versions), for
# its grammar test; without them that test is skipped, so a failure here
# only warns.
npm_packages() {
  local dir
  dir="$(dirname "$0")/../editors/vscode"
  [ -f "$dir/package-lock.json" ] && [ ! -d "$dir/node_modules" ] || return 0
  command -v npm >/dev/null || return 0
  (cd "$dir" && npm ci --silent --no-audit --no-fund) || echo "install-deps: npm ci failed; the editor grammar test will be skipped" >&2
}
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Installing must start no daemon: PostgreSQL makes no cluster of its own and
# services are not started (the tests start private servers when they need them).
$SUDO mkdir -p /etc/postgresql-common/createcluster.d
echo "create_main_cluster = false" | $SUDO tee /etc/postgresql-common/createcluster.d/moruka-tests.conf >/dev/null
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
npm_packages
