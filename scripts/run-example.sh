#!/usr/bin/env bash
# Sets up, builds Tintbrook and runs the bundled example in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_TESTS=OFF
cmake --build build -j "$(nproc)" --target tintbrook

cd examples
../build/tintbrook -c example.txt -a truck.pcx -a house.pcx
