#!/usr/bin/env bash
# Builds the browser studio into build-web/: Boost for WebAssembly, the
# program, its checker, tintbrook-check, and its converter, tintbrook-convert,
# as WebAssembly modules (the same CMake project and sources), and the
# complete static site in build-web/site/ (index.html), ready to host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-web.sh

# Debian's emcc needs Debian's acorn; its cache is frozen, so EM_CACHE stays
# unset.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# C++ exceptions as WebAssembly's own (smaller and faster than the
# alternative; browsers since 2022 have them), or with
# TINTBROOK_WASM_EXCEPTIONS=-fexceptions as JavaScript exceptions. Boost is
# built with the same flag, in a folder of its own.
exceptions="${TINTBROOK_WASM_EXCEPTIONS:--fwasm-exceptions}"
boost=build-web/boost$exceptions
bash scripts/boost-for-target.sh "$boost" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CXX_FLAGS="$exceptions"
# 128-bit SIMD for the recolouring kernel (every current browser has it),
# or with TINTBROOK_WASM_SIMD=OFF a module for engines without it.
cmake -S . -B build-web/wasm -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=OFF -DTINTBROOK_WASM_EXCEPTIONS="$exceptions" \
  -DTINTBROOK_WASM_SIMD="${TINTBROOK_WASM_SIMD:-ON}" \
  -DBoost_DIR="$PWD/$boost/lib/cmake/Boost-1.74.0" >/dev/null
cmake --build build-web/wasm -j "$(nproc)" --target tintbrook tintbrook-check tintbrook-convert

node web/make-site.js build-web/wasm build-web/site
