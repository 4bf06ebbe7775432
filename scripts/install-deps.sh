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
)
# With --fuzz: clang and its libFuzzer runtime, for `make fuzz`.
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=(clang libclang-rt-14-dev python3); fi
# With --bench: the peers the benchmarks compare with, and GNU time.
if [ "${1:-}" = "--bench" ]; then PACKAGES+=(lua5.4 tcl8.6 python3 time); fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
