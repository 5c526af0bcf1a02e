#!/usr/bin/env bash
# Installs what building and running Tintbrook needs, from Debian's packages:
# the compiler, CMake, the Boost libraries and the stb image headers (the
# converter's decoder, header-only, so the cross builds use them too).
# scripts/setup-test.sh adds what the tests need.
set -euo pipefail
cd "$(dirname "$0")"

bash install-packages.sh \
  cmake g++ make \
  libboost-program-options-dev libboost-regex-dev libboost-dev \
  libstb-dev
