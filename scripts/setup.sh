#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demos need. Safe to run again:
# it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build git
  g++-mingw-w64-i686-posix
  wine wine32:i386
  xvfb x11-utils xauth xdotool
  googletest
  nginx openssl curl strace
  python3 python3-cryptography
  g++ pkg-config libsdl2-dev libsdl2-ttf-dev libglew-dev angelscript-dev
  libzip-dev zlib1g-dev fonts-dejavu-core libgl1-mesa-dri libglx-mesa0 imagemagick
  clang-format
  dpkg-dev xz-utils libz-mingw-w64-dev libstb-dev libspng-dev libpng-dev
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  "${sudo_cmd[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The windows preset cross-builds the client's libraries from Debian's source packages
# (scripts/build-windows-libs.sh): give apt a deb-src entry beside each Debian entry it has.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  src_list=/etc/apt/sources.list.d/drossmoor-deb-src.sources
else
  src_list=/etc/apt/sources.list.d/drossmoor-deb-src.list
fi
if [ ! -f "$src_list" ]; then
  echo "Adding source package entries: $src_list"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /'
  fi | "${sudo_cmd[@]}" tee "$src_list.new" >/dev/null
  "${sudo_cmd[@]}" mv "$src_list.new" "$src_list"
  "${sudo_cmd[@]}" apt-get update -qq
fi
