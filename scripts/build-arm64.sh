#!/usr/bin/env bash
# Cross-builds Tintbrook for 64-bit ARM Linux (AArch64) into build-arm64/:
# installs the cross compilers and qemu-user, builds Boost and GoogleTest
# for the target (once, cached in build-arm64/deps/), builds the programs
# and the tests, runs the tests under qemu-user and packs the release
# tarball.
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
ls "$build"/tintbrook "$build"/tintbrook-*-linux-arm64.tar.gz
