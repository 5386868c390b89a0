#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Does nothing when they are all present.
set -euo pipefail
PACKAGES=(
  g++ cmake make pkg-config ccache
  libsdl2-dev libsdl2-net-dev libsdl2-image-dev libopenal-dev libopenal1
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick iproute2 procps util-linux
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
