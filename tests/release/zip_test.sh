#!/usr/bin/env bash
# The Windows release zip as a user meets it: packed by cpack from the
# build, unpacked into a temporary folder, every example of the README's
# table run from its examples/ folder under Wine. Each run's console text
# (without the CR of Windows line ends) and every file it writes must equal,
# byte for byte, what the Linux program prints and writes for the same run
# in a copy of the source tree's examples/. The zip's text files must end
# their lines in CR LF and otherwise equal their sources, and every link of
# its README and guide must lead to a file in the zip.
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
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "FAILED: $*"; exit 1; }
# A command that fails outside a check still says where.
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND exited with $?"' ERR
if [ -z "$linux_program" ]; then
  echo "SKIPPED: no Linux program to compare with (configure with -DTINTBROOK_LINUX_PROGRAM=...)"
  exit 77
fi
[ -x "$linux_program" ] || fail "$linux_program is no program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack_command" -G ZIP -B "$work/pack" --config "$build_dir/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G ZIP"; }
zips=("$work"/pack/tintbrook-*-win64.zip)
[ -f "${zips[0]}" ] || fail "cpack wrote no tintbrook-VERSION-win64.zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "${zips[0]}")
release="$work/unpacked/$(basename "${zips[0]}" .zip)"
[ -d "$release" ] || fail "the zip holds no folder $(basename "$release")"

# What the zip holds: the four programs, the README and licence, the guide
# and its pictures, the manuals as text, the palette files, the examples.
(cd "$release" && find . -type f | sort) > "$work/contents.txt"
top_files=(-e ./README.md -e ./LICENSE -e ./tintbrook.exe -e ./tintbrook.txt -e ./tintbrook-check.exe -e ./tintbrook-check.txt
           -e ./tintbrook-run.exe -e ./tintbrook-run.txt -e ./tintbrook-convert.exe -e ./tintbrook-convert.txt)
for file in ./README.md ./LICENSE ./tintbrook.exe ./tintbrook.txt ./tintbrook-check.exe ./tintbrook-check.txt \
            ./tintbrook-run.exe ./tintbrook-run.txt ./tintbrook-convert.exe ./tintbrook-convert.txt \
            ./docs/guide.md ./docs/truck.png ./palettes/dos.gpl ./palettes/win-swatch.pcx \
            ./examples/example.txt ./examples/truck.pcx ./examples/house.pcx; do
  grep -qxF "$file" "$work/contents.txt" || fail "the zip lacks $file"
done
if grep -v -e '^\./examples/[a-z-]*\.txt$' -e '^\./examples/[a-z]*\.pcx$' -e '^\./docs/guide\.md$' -e '^\./docs/[a-z0-9_-]*\.png$' \
        -e '^\./palettes/\(dos\|win\)\(\.gpl\|\.pal\|\.act\|\.ppm\|-swatch\.pcx\)$' "$work/contents.txt" |
   grep -qvxF "${top_files[@]}"; then
  fail "the zip holds more: $(tr '\n' ' ' < "$work/contents.txt")"
fi
if grep -qE '_[0-9]+\.pcx$|/(recolor|tables)\.txt$' "$work/contents.txt"; then
  fail "the zip holds files that running the examples writes"
fi

# Text files end every line in CR LF, so that every Windows editor shows
# them right; without the CRs they are their sources.
crlf_lines() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l < "$1")" ] && [ -s "$1" ]; }
text_files=$(grep -E '\.(md|txt|gpl|pal)$|^\./LICENSE$' "$work/contents.txt")
for file in $text_files; do
  crlf_lines "$release/$file" || fail "$file has lines that do not end in CR LF"
done
for file in $(grep -E '^\./(README\.md|LICENSE|docs/guide\.md|examples/.*\.txt)$' "$work/contents.txt"); do
  tr -d '\r' < "$release/$file" | cmp -s - "$source_dir/$file" || fail "$file is not its source with CR LF line ends"
done
for palette in dos win; do
  tr -d '\r' < "$release/palettes/$palette.gpl" | cmp -s - "$build_dir/palettes/$palette.gpl" ||
    fail "palettes/$palette.gpl is not the built palette with CR LF line ends"
done
# GIMP palettes with CR LF line ends read as the built ones by Pillow's reader.
/usr/bin/python3 - "$release/palettes" "$build_dir/palettes" <<'END' || fail "Pillow reads the zip's GIMP palettes otherwise"
import sys
from PIL.GimpPaletteFile import GimpPaletteFile
for kind in ("dos", "win"):
    with open(f"{sys.argv[1]}/{kind}.gpl", "rb") as zipped, open(f"{sys.argv[2]}/{kind}.gpl", "rb") as built:
        assert GimpPaletteFile(zipped).getpalette() == GimpPaletteFile(built).getpalette(), kind
END

# Every picture and page that the README and the guide link is in the zip.
bash "$(dirname "${BASH_SOURCE[0]}")/check_links.sh" "$release"

# The program needs nothing beyond what every Windows has.
objdump=$(command -v x86_64-w64-mingw32-objdump) || fail "no x86_64-w64-mingw32-objdump"
for program in tintbrook.exe tintbrook-check.exe tintbrook-run.exe; do
  imports=$("$objdump" -p "$release/$program" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
  [ "$imports" = "kernel32.dll msvcrt.dll " ] || fail "$program imports $imports"
done

# The same examples from the source tree, with their LF line ends, for the
# Linux program.
inputs=$(cd "$release/examples" && ls)
mkdir "$work/linux"
for name in $inputs; do
  cp "$source_dir/examples/$name" "$work/linux/" || fail "examples/$name of the zip has no source"
done
written_files() { (cd "$1" && ls) | grep -vxF "$inputs" || true; }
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
  [ "$(written_files "$release/examples")" = "$(written_files "$work/linux")" ] ||
    fail "$args writes other files on Windows: $(written_files "$release/examples" | tr '\n' ' ')"
  for name in $(written_files "$work/linux"); do
    cmp "$release/examples/$name" "$work/linux/$name" || fail "$name written by $args differs"
  done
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
  # The option files differ by their line ends only (checked above).
  diff -r -x "*.txt" "$release/examples" "$work/linux" || fail "files written by tintbrook-convert $args differ"
done
echo "converted ${#conversions[@]} times under Wine: reports and files as on Linux"
echo "ran $count examples from the unpacked $(basename "${zips[0]}"): outputs as on Linux"
