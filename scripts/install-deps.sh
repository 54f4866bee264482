#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins qt6-translations-l10n libsqlite3-dev
  libqt6sql6-psql libpq-dev postgresql
  libgl-dev libvulkan-dev
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei poppler-utils xdg-utils
  dpkg-dev desktop-file-utils appstream lintian shared-mime-info libglib2.0-bin
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
