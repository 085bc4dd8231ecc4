#!/usr/bin/env bash
# Installs the Debian packages the build, the server and the tests need.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail
PKGS=(g++ cmake make pkg-config libgtest-dev libgmock-dev
      libcpp-httplib-dev libboost-dev nlohmann-json3-dev libssl-dev libbrotli-dev zlib1g-dev
      libsqlite3-dev sqlite3 libpq-dev postgresql libjemalloc-dev libsodium-dev
      libcairo2-dev libpango1.0-dev fonts-noto-core fonts-hosny-amiri
      libqrencode-dev libjpeg-dev libpng-dev libgif-dev libicu-dev
      poppler-utils zbar-tools)
if [ "${1:-}" = "--test" ]; then PKGS+=(chromium chromium-driver); fi
missing=()
for p in "${PKGS[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = "--test" ] && ! command -v npm >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
# Tests run under a German locale (decimal comma) to catch number text that follows the locale.
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  dpkg -s locales >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends locales
  $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
