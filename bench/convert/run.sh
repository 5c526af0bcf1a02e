#!/usr/bin/env bash
# The converter's benchmark: builds tintbrook-convert and its helpers
# (Release, in build-bench), writes the pictures once, then times, best of
# RUNS (default 3) each, for every picture:
#   floor    decoding the PNG and writing a PCX file alone (bench_convert_floor)
#   convert  tintbrook-convert -q --palette dos PICTURE OUT.pcx
#   lab      the same with --metric lab
#   pillow   Pillow's quantize(palette=..., dither=NONE) and save as PCX
# and prints convert / floor and pillow / convert.
#
#   bench/convert/run.sh [RUNS] [SIDE]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
work="${BENCH_WORK_DIR:-$build/bench-work}/convert"
runs=${1:-3}
side=${2:-4000}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTBROOK_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target tintbrook-convert bench_convert_pictures bench_convert_floor palette_files >/dev/null
mkdir -p "$work"
if [ ! -f "$work/photo-$side.done" ]; then
  "$build/bench/bench_convert_pictures" "$work" "$side"
  touch "$work/photo-$side.done"
fi

best() {  # best wall time in seconds of RUNS runs of the command
  local best_time=
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best_time=$(echo "$start $end ${best_time:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
  done
  echo "$best_time"
}

printf '%-10s %9s %9s %9s %9s %14s %15s\n' picture floor convert lab pillow convert/floor pillow/convert
for picture in photo noise flat; do
  in="$work/$picture.png"
  floor=$(best "$build/bench/bench_convert_floor" "$in" "$work/floor.pcx")
  convert=$(best "$build/tintbrook-convert" -q --palette dos "$in" "$work/convert.pcx")
  lab=$(best "$build/tintbrook-convert" -q --palette dos --metric lab "$in" "$work/lab.pcx")
  pillow=$(best /usr/bin/python3 "$root/bench/convert/pillow_quantize.py" "$build/palettes/dos-swatch.pcx" "$in" \
                "$work/pillow.pcx")
  awk -v p="$picture" -v f="$floor" -v c="$convert" -v l="$lab" -v q="$pillow" \
    'BEGIN { printf "%-10s %8.3fs %8.3fs %8.3fs %8.3fs %13.2fx %14.2fx\n", p, f, c, l, q, c / f, q / c }'
done
