#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages. Only
# missing packages are fetched, so a ready machine costs nothing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libjpeg-dev libpng-dev
  libheif-dev libwebp-dev libtiff-dev libjxl-dev liblcms2-dev zlib1g-dev
  libheif-examples webp libjxl-tools colord-data liblcms2-utils libvips-tools
  g++-mingw-w64-x86-64 g++-mingw-w64-i686
  wine64 xvfb xauth x11-apps imagemagick python3 dpkg-dev
  qt6-base-dev qt6-multimedia-dev libxcb1-dev pkg-config
  qt6-svg-dev libwmf-dev libemf2svg-dev fonts-urw-base35
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-tools
  timgm6mb-soundfont xdotool x11-utils
  xscreensaver xsecurelock procps openbox
  zip unzip
  lintian desktop-file-utils xdg-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
