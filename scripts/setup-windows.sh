#!/usr/bin/env bash
# Installs what cross-building Tintbrook for 64-bit Windows and testing it
# under Wine needs, from Debian's packages, on top of what scripts/setup.sh
# installs for the Linux build. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")"

bash install-packages.sh \
  cmake make python3 python3-pil dpkg-dev \
  g++-mingw-w64-x86-64-posix googletest \
  wine64 wine \
  groff-base \
  xz-utils \
  libstb-dev
