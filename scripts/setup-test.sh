#!/usr/bin/env bash
# Installs what the tests need on top of scripts/setup.sh: GoogleTest, clang
# and its sanitizer and fuzzer runtimes, the benchmark library, Pillow,
# netpbm and ImageMagick for the palette files and the README's recipes,
# and dpkg-dev for the Debian package.
set -euo pipefail
cd "$(dirname "$0")"

bash setup.sh
bash install-packages.sh \
  libgtest-dev \
  clang libclang-rt-14-dev \
  time libbenchmark-dev \
  python3 python3-pil netpbm imagemagick \
  dpkg-dev
