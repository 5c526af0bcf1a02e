#!/usr/bin/env bash
# Runs Tintbrook on images unlike the benchmark's own, to check that what
# was tuned on W1 to W5 holds elsewhere: a photo-like picture in
# error-diffused shades under a few tables, small sprites under many
# tables, an uncompressed image (as ImageMagick writes it with -compress
# None) under a combine, and a wide image of flat areas under a few tables
# that cross 0xC0. Prints, for each, Tintbrook on one CPU (taskset -c 0)
# and on every CPU against the copy floor, medians of five runs.
#
#   bash bench/unlike.sh [program] [floor]
#
# program defaults to build-bench/tintbrook, floor to
# build-bench/bench/bench_copy_floor (bench/run.sh builds both). The images
# are made with numpy and Pillow in a temporary folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build-bench/tintbrook}")
floor=$(realpath "${2:-build-bench/bench/bench_copy_floor}")
if ! /usr/bin/python3 -c "import numpy, PIL" 2>/dev/null; then
  echo "bench: /usr/bin/python3 needs numpy and Pillow (Debian packages: python3-numpy, python3-pil)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tintbrook-unlike-XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$program" "$(dirname "$program")/palettes/dos.act" <<'EOF'
import pathlib, sys
import numpy as np
from PIL import Image

work, program = pathlib.Path(sys.argv[1]), sys.argv[2]
rng = np.random.default_rng(7)
# The built-in DOS palette, from the palette file the build writes (Adobe
# .act: 768 bytes of red, green, blue): an image must carry it exactly.
palette = pathlib.Path(sys.argv[3]).read_bytes()[:768]

def save_rle(name, pixels):
    image = Image.fromarray(pixels.astype(np.uint8), "P")
    image.putpalette(palette)
    image.save(work / name / "big.pcx")

def save_raw(name, pixels):
    height, width = pixels.shape
    header = bytearray(128)
    header[0:4] = bytes([0x0A, 5, 0, 8])
    header[8:10] = (width - 1).to_bytes(2, "little")
    header[10:12] = (height - 1).to_bytes(2, "little")
    header[65] = 1
    header[66:68] = width.to_bytes(2, "little")
    (work / name / "big.pcx").write_bytes(bytes(header) + pixels.astype(np.uint8).tobytes() + b"\x0c" + palette)

def ramps(first, count, shift):
    return " ".join(str((first + i + shift) % 256) for i in range(count))

def options(name, text):
    (work / name).mkdir(exist_ok=True)
    (work / name / "opt.txt").write_text("[generic]\noutput = tables.txt\n" + text)

# U1: a photo-like picture, smooth shades of four 16-colour ramps with noise
# diffused into single pixels; one replace section of 8 targets.
h, w = 3000, 4000
y, x = np.mgrid[0:h, 0:w]
shade = (x / w * 12 + np.sin(y / 90.0) * 2 + rng.normal(0, 1.2, (h, w))).clip(0, 15).astype(int)
ramp = ((x // 500) + (y // 750) * 2) % 4
options("u1-photo", "[replace]\nname = r\npalette = dos\nfrom = " + ramps(32, 64, 0) + "\n" +
        "".join("to = " + ramps(32, 64, 16 * (t + 1)) + "\n" for t in range(8)))
save_rle("u1-photo", 32 + ramp * 16 + shade)

# U2: small sprites of flat colours, 25 x 20 tables from a combine.
h, w = 200, 320
sprite = ((np.arange(h)[:, None] // 25) * 7 + (np.arange(w)[None, :] // 40) * 3) % 64 + 64
options("u2-sprites", "[replace]\nname = a\npalette = dos\nfrom = " + ramps(64, 32, 0) + "\n" +
        "".join("to = " + ramps(64, 32, 7 * t + 1) + "\n" for t in range(25)) +
        "[replace]\nname = b\npalette = dos\nfrom = " + ramps(96, 32, 0) + "\n" +
        "".join("to = " + ramps(96, 32, 5 * t + 1) + "\n" for t in range(20)) +
        "[combine]\ncombine = a b\n")
save_rle("u2-sprites", sprite)

# U3: an uncompressed 3000 x 3000 image, 8 x 8 tables, half of them moving
# values across 0xC0.
h, w = 3000, 3000
pixels = (rng.integers(0, 4, (h, w)) + (np.arange(w)[None, :] // 200) * 13) % 256
options("u3-raw", "[replace]\nname = a\npalette = dos\nfrom = " + ramps(0, 96, 0) + "\n" +
        "".join("to = " + ramps(0, 96, 100 * (t % 2) + t + 1) + "\n" for t in range(8)) +
        "[replace]\nname = b\npalette = dos\nfrom = " + ramps(120, 40, 0) + "\n" +
        "".join("to = " + ramps(120, 40, 3 * t + 1) + "\n" for t in range(8)) +
        "[combine]\ncombine = a b\n")
save_raw("u3-raw", pixels)

# U4: a wide image of flat areas and long ramps, 12 tables, every other one
# moving its colours across 0xC0.
h, w = 3000, 8000
pixels = ((np.arange(h)[:, None] // 60) * 5 + (np.arange(w)[None, :] // 3)) % 160
options("u4-wide", "[replace]\nname = a\npalette = dos\nfrom = " + ramps(0, 160, 0) + "\n" +
        "".join("to = " + ramps(0, 160, 96 * (t % 2) + t + 1) + "\n" for t in range(12)))
save_rle("u4-wide", pixels)
EOF

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000 )); }
printf "%-12s %8s %10s %12s %12s %10s %10s\n" workload tables "file MB" "1 CPU s" "all CPUs s" "floor s" "1CPU/floor"
for folder in "$work"/u*; do
  cd "$folder"
  one=(); all=(); flo=()
  for _ in 1 2 3 4 5; do
    rm -f big_*.pcx; one+=("$(seconds taskset -c 0 "$program" -c opt.txt -a big.pcx)")
    rm -f big_*.pcx; all+=("$(seconds "$program" -c opt.txt -a big.pcx)")
    count=$(ls big_*.pcx | wc -l)
    rm -f big_*.pcx; flo+=("$(seconds taskset -c 0 "$floor" "$count" big.pcx)")
  done
  rm -f big_*.pcx
  o=$(printf "%s\n" "${one[@]}" | median); a=$(printf "%s\n" "${all[@]}" | median); f=$(printf "%s\n" "${flo[@]}" | median)
  printf "%-12s %8s %10.1f %12.3f %12.3f %10.3f %10.2f\n" "$(basename "$folder")" "$count" \
    "$(echo "$(stat -c %s big.pcx) / 1048576" | bc -l)" "$(echo "$o / 1000000" | bc -l)" \
    "$(echo "$a / 1000000" | bc -l)" "$(echo "$f / 1000000" | bc -l)" "$(echo "$o / $f" | bc -l)"
done
