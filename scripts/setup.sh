#!/usr/bin/env bash
# Installs the Debian packages the project needs; installs nothing that is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev googletest
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick desktop-file-utils
  groff-base man-db shared-mime-info xdg-utils libfile-mimeinfo-perl
  libx11-dev python3
  sox locales
  libsndfile1-dev libsoxr-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
