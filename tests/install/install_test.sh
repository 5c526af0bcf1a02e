#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `cmake --install` does for a
# user, and runs the installed program.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR windows|linux [EMULATOR...]
#
# A Windows build's install folder is its release folder; a Linux build's
# is a prefix with bin/ and share/. The EMULATOR words, when given, run the
# installed programs: Wine for a Windows build, qemu-user for an ARM64 one.
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3
platform=$4
shift 4
emulator=("$@")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake_command" --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAILED: $*"; exit 1; }
# Windows ends console lines in CR LF; they are compared without the CR.
console_text() { if [ "$platform" = windows ]; then tr -d '\r'; else cat; fi; }

if [ "$platform" = windows ]; then
  program="$prefix/tintbrook.exe"
  checker="$prefix/tintbrook-check.exe"
  runner="$prefix/tintbrook-run.exe"
  converter="$prefix/tintbrook-convert.exe"
  palettes="$prefix/palettes"
  for file in tintbrook.exe tintbrook-check.exe tintbrook-run.exe tintbrook-convert.exe README.md tintbrook.txt \
              tintbrook-check.txt tintbrook-run.txt tintbrook-convert.txt examples/example.txt examples/truck.pcx; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
  done
  for page in tintbrook tintbrook-check tintbrook-run tintbrook-convert; do
    grep -q "^NAME" "$prefix/$page.txt" || fail "$page.txt is not the manual page as text"
    ! grep -q $'\b' "$prefix/$page.txt" || fail "$page.txt holds overstruck characters"
  done
else
  program="$prefix/bin/tintbrook"
  checker="$prefix/bin/tintbrook-check"
  runner="$prefix/bin/tintbrook-run"
  converter="$prefix/bin/tintbrook-convert"
  palettes="$prefix/share/tintbrook/palettes"
  for command in tintbrook tintbrook-check tintbrook-run tintbrook-convert; do
    [ -x "$prefix/bin/$command" ] || fail "bin/$command is not installed"
    zcat "$prefix/share/man/man1/$command.1.gz" | cmp - "$source_dir/man/$command.1" ||
      fail "share/man/man1/$command.1.gz is not the compressed manual page of man/"
    cmp "$source_dir/completion/tintbrook.bash" "$prefix/share/bash-completion/completions/$command" ||
      fail "no bash completion for $command"
  done
  cmp "$source_dir/packaging/copyright" "$prefix/share/doc/tintbrook/copyright" ||
    fail "share/doc/tintbrook/copyright is not installed"
fi
for page in tintbrook tintbrook-check tintbrook-run tintbrook-convert; do
  cmp "$source_dir/man/$page.1" "$build_dir/$page.1" ||
    fail "the build folder holds no copy of the manual page $page.1"
done
installed=$(cd "$palettes" && ls | tr '\n' ' ')
[ "$installed" = "dos-swatch.pcx dos.act dos.gpl dos.pal dos.ppm win-swatch.pcx win.act win.gpl win.pal win.ppm " ] ||
  fail "$palettes holds: $installed"

# The installed program runs from anywhere; its help text is an interface.
expected="$prefix/expected-help.txt"
cat > "$expected" <<'HELP'
Tintbrook v0.1, colour remap tables for 256-colour PCX images
Options:
  -h [ --help ]            show help message
  -c [ --config-file ] arg set configuration file
  -a [ --apply ] arg       apply recolor to image(s)

HELP
(cd "$prefix" && "${emulator[@]}" "$program" --help) | console_text | cmp - "$expected" ||
  fail "the installed program's --help output differs"
# The installed checker finds nothing wrong with an installed swatch image.
printf '[replace]\nfrom = 1\nto = 2\npalette = dos\n' > "$prefix/opt.txt"
(cd "$prefix" && "${emulator[@]}" "$checker" opt.txt "${palettes#"$prefix/"}/dos-swatch.pcx" > /dev/null) ||
  fail "the installed checker does not pass an installed swatch image"
# The installed tintbrook-run writes the swatch image's output into a folder.
(cd "$prefix" && "${emulator[@]}" "$runner" -q -o out -c opt.txt "${palettes#"$prefix/"}/dos-swatch.pcx") ||
  fail "the installed tintbrook-run fails on an installed swatch image"
[ -f "$prefix/out/dos-swatch_0.pcx" ] && [ -f "$prefix/out/recolor.txt" ] ||
  fail "the installed tintbrook-run did not write into out/"
# The installed converter takes an installed swatch image out of the palette
# and back into it, to the same file.
(cd "$prefix" && "${emulator[@]}" "$converter" -q "${palettes#"$prefix/"}/win-swatch.pcx" swatch.png &&
  "${emulator[@]}" "$converter" -q --exact -p win swatch.png swatch.pcx) ||
  fail "the installed converter does not convert an installed swatch image"
cmp "$prefix/swatch.pcx" "$palettes/win-swatch.pcx" ||
  fail "the installed converter does not take the swatch image back to the same file"
echo "installed into $prefix and ran ${program#"$prefix/"} --help, ${checker#"$prefix/"}, ${runner#"$prefix/"} and ${converter#"$prefix/"}"
