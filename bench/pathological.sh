#!/usr/bin/env bash
# Runs the program on pathological but legal inputs, each at two sizes, n and
# 2n, and prints the times and their ratio: a ratio near 2 means the time
# grows linearly with the input. The largest size of each input is the one
# named in the table; n is half of it. Also usable on the sanitizer build,
# to show that these inputs run without any error report.
#
#   bash bench/pathological.sh [program] [divisor]
#
# program defaults to build/tintbrook; divisor (default 1) shrinks every
# input, for a quick look. The inputs are made in a temporary folder, which
# is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/tintbrook}")
divisor=${2:-1}
work=$(mktemp -d "${TMPDIR:-/tmp}/tintbrook-pathological-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Writes input `kind` at `scale` (1 = n, 2 = 2n) into folder `$3`: the option
# file opt.txt and, for the image, big.pcx.
generate() {
  /usr/bin/python3 - "$1" "$2" "$3" "$divisor" <<'EOF'
import pathlib, random, re, sys

kind, scale, folder, divisor = sys.argv[1], int(sys.argv[2]), pathlib.Path(sys.argv[3]), int(sys.argv[4])
def size(full):
    return full * scale // 2 // divisor

def options(text):
    (folder / "opt.txt").write_bytes(text if isinstance(text, bytes) else text.encode())

if kind == "long line":
    options("[replace]\nname = " + "x" * size(10_000_000) + "\nfrom = 1\nto = 2\n")
elif kind == "short lines":
    sections = size(1_000_000) // 3
    options("".join(f"[color]\nname = c{i}\nindex = {i % 256}\n" for i in range(sections))
            + "[replace]\nfrom = c0\nto = 1\n")
elif kind == "merges":
    # Replace sections first, then merge sections that join them in pairs,
    # earliest first: every merge removes options from the front of the list.
    pairs = size(1_000_000) // 10
    options("".join(f"[replace]\nname = r{i}\nfrom = {i % 2}\nto = 5\n" for i in range(2 * pairs))
            + "".join(f"[merge]\nmerge = r{2 * i} r{2 * i + 1}\n" for i in range(pairs)))
elif kind == "value list":
    triples = size(300_000) // 3
    options("[color]\nname = roof\npalette = dos\nvalue = " + " ".join(["72 44 4"] * triples)
            + "\n[replace]\nfrom = roof\nto = 80\npalette = dos\n")
elif kind == "long head":
    options("[" + "c" * size(1_000_000) + "]\nname = x\n[replace]\nfrom = 1\nto = 2\n")
elif kind == "binary garbage":
    options(random.Random(7).randbytes(size(10_000_000)))
elif kind == "NUL bytes":
    options(bytes(size(10_000_000)))
elif kind == "CR line ends":
    sections = size(1_000_000) // 3
    options("".join(f"[color]\rname = c{i}\rindex = {i % 256}\r" for i in range(sections)))
elif kind == "image":
    source = (pathlib.Path.cwd() / "src/palette/PaletteData.cpp").read_text()
    text = re.search(r"kWinPaletteText =\s*((?:\s*\"[^\"]*\")+)\s*;", source).group(1)
    palette = bytes(int(n, 16) for n in "".join(re.findall(r"\"([^\"]*)\"", text)).split())
    header = bytearray(128)
    header[0:4] = bytes([0x0A, 5, 1, 8])
    header[65] = 1
    with open(folder / "big.pcx", "wb") as image:
        image.write(header)
        chunk = bytes([0x05]) * (1 << 20)
        for _ in range(size(200_000_000) >> 20):
            image.write(chunk)
        image.write(b"\x0c" + palette)
    # Every single pixel 5 becomes 200, which needs two bytes: the output
    # image is twice as large as the input.
    options("[replace]\nfrom = 5\nto = 200\n")
EOF
}

# Runs the program once in folder `$1` on the input there; prints the seconds.
time_once() {
  local folder=$1
  local args=(-c opt.txt)
  [ -f "$folder/big.pcx" ] && args+=(-a big.pcx)
  local start end
  start=$(date +%s%N)
  if ! (cd "$folder" && "$program" "${args[@]}" > stdout.txt 2> stderr.txt); then
    echo "program failed on $folder" >&2
    cat "$folder/stderr.txt" >&2
    exit 1
  fi
  end=$(date +%s%N)
  if [ -s "$folder/stderr.txt" ]; then
    echo "error report on standard error for $folder:" >&2
    head -n 40 "$folder/stderr.txt" >&2
    exit 1
  fi
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f\n", (end - start) / 1e9 }'
}

# The time of a run in folder `$1`: runs under a second are repeated and the
# fastest of three counts, so that noise does not swamp the ratio.
run_case() {
  local best try
  best=$(time_once "$1")
  if awk -v t="$best" 'BEGIN { exit !(t < 1) }'; then
    for try in 2 3; do
      try=$(time_once "$1")
      if awk -v t="$try" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$try; fi
    done
  fi
  echo "$best"
}

# The last line the program printed, shortened.
last_line() {
  tail -n 1 "$1/stdout.txt" | cut -c 1-44
}

mkdir -p "$work/empty"
: > "$work/empty/opt.txt"
startup=$(run_case "$work/empty")

echo "program: $program"
echo "start-up time (empty option file): ${startup} s; ratio is (t(2n) - start-up) / (t(n) - start-up)"
printf '%-15s %11s %9s %11s %9s %7s  %s\n' input "size n" "t(n) s" "size 2n" "t(2n) s" ratio "last line at 2n"
for kind in "long line" "short lines" "merges" "value list" "long head" "binary garbage" "NUL bytes" "CR line ends" "image"; do
  sizes=()
  times=()
  for scale in 1 2; do
    folder=$work/$scale
    rm -rf "$folder"
    mkdir -p "$folder"
    generate "$kind" "$scale" "$folder"
    input=$folder/opt.txt
    [ -f "$folder/big.pcx" ] && input=$folder/big.pcx
    sizes+=("$(stat -c %s "$input")")
    times+=("$(run_case "$folder")")
  done
  ratio=$(awk -v a="${times[0]}" -v b="${times[1]}" -v s="$startup" \
    'BEGIN { t1 = a - s; if (t1 <= 0) t1 = 0.001; printf "%.2f\n", (b - s) / t1 }')
  printf '%-15s %11s %9s %11s %9s %7s  %s\n' "$kind" "${sizes[0]}" "${times[0]}" "${sizes[1]}" "${times[1]}" \
    "$ratio" "$(last_line "$work/2")"
  rm -rf "$work/1" "$work/2"
done
