#!/usr/bin/env bash
# Installs what cross-building Tintbrook for 64-bit ARM Linux and testing it
# under qemu-user needs, from Debian's packages: the cross compilers with
# their own C library, the emulator, and the sources of GoogleTest. Boost is
# built from its Debian sources (scripts/boost-for-target.sh), so no arm64
# package is installed and the machine's own packages and architectures stay
# as they are. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")"

bash install-packages.sh \
  cmake make python3 python3-pil dpkg-dev \
  g++-aarch64-linux-gnu qemu-user googletest \
  xz-utils libstb-dev
