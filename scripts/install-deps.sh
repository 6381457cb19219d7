#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Safe to re-run:
# it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git clang-format clang libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgl1 libglx-mesa0 mesa-utils-bin
  libstb-dev zlib1g-dev libopenal-dev libopenal1 libvorbis-dev libogg-dev
  libfreetype-dev libpugixml-dev nlohmann-json3-dev
  libluajit-5.1-dev libpcre2-dev
  libvlc-dev vlc-plugin-base ffmpeg
  libcairo2-dev librsvg2-dev
  fonts-dejavu-core fonts-freefont-otf fonts-cantarell fonts-league-spartan fonts-dotgothic16 fonts-droid-fallback
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsimdjson-dev
  zenity
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
