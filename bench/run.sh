#!/usr/bin/env bash
# Builds Tintbrook and the benchmark helpers (Release, in build-bench), then
# generates the workloads and prints the benchmark table.
#
#   bench/run.sh [--runs N] [--pillow-runs N] [--only W1,W5,...] [--kernels-only] [--kernel-cpu N]
#
# For W1 and every W5 mix it prints a table per recolouring kernel that this
# machine runs (TINTBROOK_KERNEL set to each); --kernels-only leaves out the
# other measures, --kernel-cpu pins those runs to another CPU than 0.
#
# Environment: BENCH_BUILD_DIR (default build-bench beside this folder),
# BENCH_WORK_DIR (default BENCH_BUILD_DIR/bench-work; about 1 GB is written
# there during a run).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
work="${BENCH_WORK_DIR:-$build/bench-work}"

for tool in /usr/bin/time /usr/bin/python3; do
  if [ ! -x "$tool" ]; then
    echo "bench: $tool is missing (Debian packages: time, python3-pil); run scripts/setup.sh" >&2
    exit 1
  fi
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tintbrook bench_generate bench_kernels bench_copy_floor bench_check bench_plain_loop >/dev/null
exec /usr/bin/python3 "$root/bench/run_bench.py" "$build" "$work" "$@"
