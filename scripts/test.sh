#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the Windows build
# under Wine (with its release zip against the Linux program), the ARM64
# build under qemu-user (with its release tarball against the Linux
# program), the browser studio, then the whole suite again under the address
# and undefined-behaviour sanitizers, and the image step's workers under the
# thread sanitizer. A test that runs longer than the timeout fails, so that a
# hang ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-test.sh
jobs=$(nproc)
timeout=600

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --timeout "$timeout" -j "$jobs"

bash scripts/build-windows.sh -DTINTBROOK_LINUX_PROGRAM="$PWD/build/tintbrook"
ctest --test-dir build-windows --output-on-failure --timeout "$timeout" -j "$jobs"
awk '/^\[ RUN      \]/ { test = $4 } /: Skipped$/ { getline reason; print "Skipped on Windows: " test ": " reason }' \
  build-windows/Testing/Temporary/LastTest.log

TINTBROOK_JOBS=$jobs TINTBROOK_TEST_TIMEOUT=$timeout \
  bash scripts/build-arm64.sh -DTINTBROOK_LINUX_PROGRAM="$PWD/build/tintbrook"

# The browser studio: its WebAssembly modules against the native program and
# checker under Node, then the page in headless Chromium.
bash scripts/build-web.sh
node --test web/tests/*.test.js

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTINTBROOK_SANITIZE=ON -DTINTBROOK_TESTS=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure --timeout "$timeout" -j "$jobs"

# The image step's workers under the thread sanitizer: only the binary of
# the ordered runner and the stress job, built and run on its own.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTBROOK_SANITIZE_THREAD=ON -DTINTBROOK_TESTS=ON
cmake --build build-tsan -j "$jobs" --target tintbrook_parallel_tests
TSAN_OPTIONS=halt_on_error=1 timeout "$timeout" build-tsan/tests/tintbrook_parallel_tests

# Each fuzz target for a minute (fuzz/run.sh builds them with clang++).
bash fuzz/run.sh 60
