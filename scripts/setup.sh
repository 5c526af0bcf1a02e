#!/usr/bin/env bash
# Installs what building and running Tintbrook needs, from Debian's packages:
# the compiler, CMake and the Boost libraries. scripts/setup-test.sh adds
# what the tests need.
set -euo pipefail
cd "$(dirname "$0")"

bash install-packages.sh \
  cmake g++ make \
  libboost-program-options-dev libboost-regex-dev libboost-dev
