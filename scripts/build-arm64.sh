#!/usr/bin/env bash
# Cross-builds Tintbrook for 64-bit ARM Linux (AArch64) into build-arm64/:
# installs the cross compilers and qemu-user, builds Boost and GoogleTest
# for the target (once, cached in build-arm64/deps/), builds the programs
# and the tests, runs the tests under qemu-user, packs the release tarball,
# and runs the PCX fuzz target's body under the sanitizers
# (build-arm64-sanitize/).
#
#   bash scripts/build-arm64.sh [CMAKE-ARGUMENT...]
#
# Leaves build-arm64/tintbrook and build-arm64/tintbrook-VERSION-linux-arm64.tar.gz.
# The arguments go to the configure step of the project. TINTBROOK_JOBS
# sets how many compilers and tests run at once (default: every CPU), and
# TINTBROOK_TEST_TIMEOUT the seconds after which a test fails (default 600).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-arm64.sh

build=build-arm64
deps="$PWD/$build/deps"
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake")
jobs=${TINTBROOK_JOBS:-$(nproc)}

bash scripts/boost-for-target.sh "$deps/boost" "${toolchain[@]}"

if [ ! -f "$deps/googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$deps/googletest-build" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/googletest" -DBUILD_GMOCK=OFF \
    >"$deps/googletest-configure.log"
  cmake --build "$deps/googletest-build" -j "$jobs"
  cmake --install "$deps/googletest-build" >/dev/null
fi

# No libFuzzer runs on ARM64 here: the PCX fuzz target's body is tested on
# generated inputs instead (fuzz/CorpusReplay.cpp).
cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=ON -DTINTBROOK_FUZZ_REPLAY=ON \
  -DBoost_DIR="$deps/boost/lib/cmake/Boost-1.74.0" -DGTest_DIR="$deps/googletest/lib/cmake/GTest" "$@"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --timeout "${TINTBROOK_TEST_TIMEOUT:-600}" -j "$jobs"
(cd "$build" && cpack -G TGZ >/dev/null)

# The PCX fuzz target's body once more under the address and
# undefined-behaviour sanitizers, which need the C library linked
# dynamically: the emulator takes the cross packages' loader (-L), and their
# C library before any other arm64 one this machine may have (the loader
# would search /lib/aarch64-linux-gnu first). The leak checker does not run
# under qemu-user.
sanitize=build-arm64-sanitize
cmake -S . -B "$sanitize" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTBROOK_SANITIZE=ON \
  -DTINTBROOK_TESTS=OFF -DTINTBROOK_FUZZ_REPLAY=ON -DCMAKE_EXE_LINKER_FLAGS= \
  -DBoost_DIR="$deps/boost/lib/cmake/Boost-1.74.0" >/dev/null
cmake --build "$sanitize" -j "$jobs" --target fuzz_pcx_replay
ASAN_OPTIONS=detect_leaks=0 timeout "${TINTBROOK_TEST_TIMEOUT:-600}" \
  qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib \
  "$sanitize/fuzz/fuzz_pcx_replay" 400 fuzz/corpus/fuzz_pcx examples/truck.pcx examples/house.pcx

ls "$build"/tintbrook "$build"/tintbrook-*-linux-arm64.tar.gz
