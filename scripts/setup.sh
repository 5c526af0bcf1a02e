#!/usr/bin/env bash
# Installs what building and testing Tintbrook needs, from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake g++ make
  libboost-program-options-dev libboost-regex-dev libboost-dev
  libgtest-dev
  clang libclang-rt-14-dev
  python3 python3-pil
  dpkg-dev
  time libbenchmark-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi
