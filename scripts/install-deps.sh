#!/usr/bin/env bash
# Installs the Debian 12 packages PsyDesk needs to build, run, test and benchmark, when any is
# missing (quick and silent when all are present). scripts/check-fresh-setup.sh proves on a
# fresh minbase root that this list is complete.
#   PSYDESK_DEPS_WITHOUT="pkg ..."  leaves the named packages out (to show that the fresh-root
#                                   check then fails).
set -euo pipefail
packages=(
  # Build.
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql
  libxlsxwriter-dev libreadstat-dev
  # Run: Chinese fonts for the interface and the printed reports, Qt's own dialogs in Chinese.
  fonts-noto-cjk qt6-translations-l10n
  # Tests: the private PostgreSQL server, the display for GUI checks, reading exports back.
  postgresql-15 postgresql-client-15
  xvfb xauth xdotool imagemagick poppler-utils readstat python3-openpyxl
  # Benchmarks compare against the engines' own shells; the fresh-root check builds a root.
  sqlite3 mmdebstrap
)
if [ -n "${PSYDESK_DEPS_WITHOUT:-}" ]; then
  kept=()
  for p in "${packages[@]}"; do
    [[ " $PSYDESK_DEPS_WITHOUT " == *" $p "* ]] || kept+=("$p")
  done
  packages=("${kept[@]}")
fi
# One dpkg-query for the whole list; a package it does not know prints nothing, and makes
# dpkg-query exit 1, which is what a fresh machine looks like and not an error.
installed=$({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '/ install ok installed$/{print $1}')
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
