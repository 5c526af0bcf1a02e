#!/usr/bin/env bash
# Cross-builds Tintbrook for 64-bit Windows into build-windows/: installs the
# MinGW-w64 compilers and Wine, builds Boost and GoogleTest for the target
# (once, cached in build-windows/deps/), makes the Wine prefix the tests run
# in, builds tintbrook.exe and the tests, and packs the release zip.
#
#   bash scripts/build-windows.sh [CMAKE-ARGUMENT...]
#
# Leaves build-windows/tintbrook.exe and build-windows/tintbrook-VERSION-win64.zip.
# The tests then run with `ctest --test-dir build-windows`, each under
# scripts/wine-run.sh. The arguments go to the configure step of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-windows.sh

build=build-windows
deps="$PWD/$build/deps"
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
jobs=$(nproc)

bash scripts/boost-for-target.sh "$deps/boost" "${toolchain[@]}"

if [ ! -f "$deps/googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$deps/googletest-build" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/googletest" -DBUILD_GMOCK=OFF \
    >"$deps/googletest-configure.log"
  cmake --build "$deps/googletest-build" -j "$jobs"
  cmake --install "$deps/googletest-build" >/dev/null
fi

# The first run of Wine makes its prefix; the tests must not race to do it.
[ -f "${TINTBROOK_WINE_DIR:-$build/wine}/prefix/system.reg" ] || bash scripts/wine-run.sh wineboot --init

cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=ON \
  -DBoost_DIR="$deps/boost/lib/cmake/Boost-1.74.0" -DGTest_DIR="$deps/googletest/lib/cmake/GTest" "$@"
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G ZIP >/dev/null)
ls "$build"/tintbrook.exe "$build"/tintbrook-*-win64.zip
