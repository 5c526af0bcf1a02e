#!/usr/bin/env bash
# Installs what cross-building Tintbrook for 64-bit Windows and testing it
# under Wine needs, from Debian's packages, on top of what scripts/setup.sh
# installs for the Linux build. Safe to run again.
set -euo pipefail

packages=(
  cmake make python3 python3-pil dpkg-dev
  g++-mingw-w64-x86-64-posix googletest
  wine64 wine
  groff-base
  xz-utils
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
fi
