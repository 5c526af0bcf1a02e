#!/usr/bin/env bash
# Builds the browser studio into build-web/: Boost for WebAssembly, the
# program as a WebAssembly module (the same CMake project and sources), and
# the complete static site in build-web/site/ (index.html), ready to host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-web.sh

# Debian's emcc needs Debian's acorn; its cache is frozen, so EM_CACHE stays
# unset.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

bash scripts/boost-for-target.sh build-web/boost \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CXX_FLAGS=-fexceptions
cmake -S . -B build-web/wasm -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=OFF \
  -DBoost_DIR="$PWD/build-web/boost/lib/cmake/Boost-1.74.0" >/dev/null
cmake --build build-web/wasm -j "$(nproc)" --target tintbrook

node web/make-site.js build-web/wasm build-web/site
