#!/usr/bin/env bash
# The Windows release zip as a user meets it: packed by cpack from the
# build, unpacked into a temporary folder, every example of the README's
# table run from its examples/ folder under Wine. Each run's console text
# (without the CR of Windows line ends) and every file it writes must equal,
# byte for byte, what the Linux program prints and writes for the same run.
#
#   zip_test.sh CPACK BUILD_DIR LINUX_PROGRAM EMULATOR...
#
# Exits with 77 (a skip) when no Linux program is given.
set -euo pipefail
cpack_command=$1
build_dir=$2
linux_program=$3
shift 3
emulator=("$@")

fail() { echo "FAILED: $*"; exit 1; }
if [ -z "$linux_program" ]; then
  echo "SKIPPED: no Linux program to compare with (configure with -DTINTBROOK_LINUX_PROGRAM=...)"
  exit 77
fi
[ -x "$linux_program" ] || fail "$linux_program is no program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack_command" -G ZIP -B "$work/pack" --config "$build_dir/CPackConfig.cmake" > /dev/null
zips=("$work"/pack/tintbrook-*-win64.zip)
[ -f "${zips[0]}" ] || fail "cpack wrote no tintbrook-VERSION-win64.zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "${zips[0]}")
release="$work/unpacked/$(basename "${zips[0]}" .zip)"
[ -d "$release" ] || fail "the zip holds no folder $(basename "$release")"

# What the zip holds: the two programs, the README and licence, the manuals
# as text, the palette files, the examples.
(cd "$release" && find . -type f | sort) > "$work/contents.txt"
top_files=(-e ./README.md -e ./LICENSE -e ./tintbrook.exe -e ./tintbrook.txt -e ./tintbrook-check.exe -e ./tintbrook-check.txt
           -e ./tintbrook-convert.exe -e ./tintbrook-convert.txt)
for file in ./README.md ./LICENSE ./tintbrook.exe ./tintbrook.txt ./tintbrook-check.exe ./tintbrook-check.txt \
            ./tintbrook-convert.exe ./tintbrook-convert.txt \
            ./palettes/dos.gpl ./palettes/win-swatch.pcx ./examples/example.txt ./examples/truck.pcx ./examples/house.pcx; do
  grep -qxF "$file" "$work/contents.txt" || fail "the zip lacks $file"
done
if grep -v -e '^\./examples/[a-z-]*\.txt$' -e '^\./examples/[a-z]*\.pcx$' \
        -e '^\./palettes/\(dos\|win\)\(\.gpl\|\.pal\|\.act\|\.ppm\|-swatch\.pcx\)$' "$work/contents.txt" |
   grep -qvxF "${top_files[@]}"; then
  fail "the zip holds more: $(tr '\n' ' ' < "$work/contents.txt")"
fi
if grep -qE '_[0-9]+\.pcx$|/(recolor|tables)\.txt$' "$work/contents.txt"; then
  fail "the zip holds files that running the examples writes"
fi

# The program needs nothing beyond what every Windows has.
objdump=$(command -v x86_64-w64-mingw32-objdump) || fail "no x86_64-w64-mingw32-objdump"
for program in tintbrook.exe tintbrook-check.exe tintbrook-convert.exe; do
  imports=$("$objdump" -p "$release/$program" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
  [ "$imports" = "kernel32.dll msvcrt.dll " ] || fail "$program imports $imports"
done

# The same examples beside it for the Linux program.
cp -r "$release/examples" "$work/linux"
rows=$(grep -E '^\| `[^`]+\.txt` \|' "$release/README.md" | awk -F'|' '{ print $4 }' | tr -d '`')
[ -n "$rows" ] || fail "the README in the zip has no table of examples"
count=0
while read -r program args; do
  [ "$program" = "../build/tintbrook" ] || fail "an example command that does not run the program: $program"
  # shellcheck disable=SC2086  # the README's words, split as a shell splits them
  (cd "$release/examples" && "${emulator[@]}" ../tintbrook.exe $args) | tr -d '\r' > "$work/windows.out"
  # shellcheck disable=SC2086
  (cd "$work/linux" && "$linux_program" $args) > "$work/linux.out"
  cmp "$work/windows.out" "$work/linux.out" || fail "console text of $args differs"
  diff -r "$release/examples" "$work/linux" || fail "files written by $args differ"
  count=$((count + 1))
done <<< "$rows"
# The converter on the example's images: each output image out of the
# palette as PNG and back in; a picture in other colours, made here, into
# both palettes by both metrics, with a transparent corner. Its report lines
# and every file it writes as on Linux.
linux_converter="$(dirname "$linux_program")/tintbrook-convert"
[ -x "$linux_converter" ] || fail "no Linux tintbrook-convert beside $linux_program"
/usr/bin/python3 - "$release/examples/art.png" <<'PICTURE'
import sys
from PIL import Image
art = Image.open(sys.argv[1].replace("art.png", "house.pcx")).convert("RGBA")
art.putdata([(r, (g + 3 * (i % art.width)) % 256, b ^ 0x15, 0 if i < 40 else 255)
             for i, (r, g, b, _) in enumerate(art.getdata())])
art.save(sys.argv[1])
PICTURE
cp "$release/examples/art.png" "$work/linux/art.png"
conversions=()
for image in $(cd "$work/linux" && ls ./*_[0-9]*.pcx); do
  conversions+=("$image ${image%.pcx}.png" "-p win --transparent 0 ${image%.pcx}.png ${image%.pcx}-back.pcx")
done
conversions+=("-p dos --transparent 255 art.png art-dos.pcx" "-p win --transparent 0 --metric lab art.png art-lab.pcx"
              "-p dos --transparent 0 --allow-special --uncompressed art.png art-special.pcx")
for args in "${conversions[@]}"; do
  # shellcheck disable=SC2086
  (cd "$release/examples" && "${emulator[@]}" ../tintbrook-convert.exe $args 2>&1 >/dev/null) | tr -d '\r' > "$work/windows.out"
  # shellcheck disable=SC2086
  (cd "$work/linux" && "$(dirname "$linux_program")/tintbrook-convert" $args 2>&1 >/dev/null) > "$work/linux.out"
  cmp "$work/windows.out" "$work/linux.out" || fail "the converter's report of $args differs"
  diff -r "$release/examples" "$work/linux" || fail "files written by tintbrook-convert $args differ"
done
echo "converted ${#conversions[@]} times under Wine: reports and files as on Linux"
echo "ran $count examples from the unpacked $(basename "${zips[0]}"): outputs as on Linux"
