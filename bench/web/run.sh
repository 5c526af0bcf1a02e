#!/usr/bin/env bash
# Measures the browser studio in headless Chromium against its targets: the
# first load, an edit of the bundled example, a 640 x 480 sprite and the
# 4000 x 4000 image of workload W1 under W1's 64 tables. Builds the site
# (scripts/build-web.sh) and the workload generator (in build-bench) first.
#
#   bench/web/run.sh [--runs N]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
work="${BENCH_WORK_DIR:-$build/bench-work}"

bash "$root/scripts/build-web.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_generate >/dev/null
[ -f "$work/w1/options.ini" ] || "$build/bench/bench_generate" "$work"
exec node "$root/bench/web/studio_bench.js" "$root/build-web/site" "$work" "$@"
