#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `cmake --install` does for a
# user, and runs the installed program.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake_command" --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAILED: $*"; exit 1; }

for program in tintbrook tintbrook-check; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  zcat "$prefix/share/man/man1/$program.1.gz" | cmp - "$source_dir/man/$program.1" ||
    fail "share/man/man1/$program.1.gz is not the compressed manual page of man/"
  cmp "$source_dir/man/$program.1" "$build_dir/$program.1" ||
    fail "the build folder holds no copy of the manual page $program.1"
  cmp "$source_dir/completion/tintbrook.bash" "$prefix/share/bash-completion/completions/$program" ||
    fail "no bash completion for $program"
done
cmp "$source_dir/packaging/copyright" "$prefix/share/doc/tintbrook/copyright" ||
  fail "share/doc/tintbrook/copyright is not installed"
installed=$(cd "$prefix/share/tintbrook/palettes" && ls | tr '\n' ' ')
[ "$installed" = "dos-swatch.pcx dos.act dos.gpl dos.pal dos.ppm win-swatch.pcx win.act win.gpl win.pal win.ppm " ] ||
  fail "share/tintbrook/palettes holds: $installed"

# The installed program runs from anywhere; its help text is an interface.
expected="$prefix/expected-help.txt"
cat > "$expected" <<'HELP'
Tintbrook v0.1, colour remap tables for 256-colour PCX images
Options:
  -h [ --help ]            show help message
  -c [ --config-file ] arg set configuration file
  -a [ --apply ] arg       apply recolor to image(s)

HELP
(cd "$prefix" && "$prefix/bin/tintbrook" --help) | cmp - "$expected" ||
  fail "the installed program's --help output differs"
# The installed checker finds nothing wrong with an installed swatch image.
printf '[replace]\nfrom = 1\nto = 2\npalette = dos\n' > "$prefix/opt.txt"
(cd "$prefix" && bin/tintbrook-check opt.txt share/tintbrook/palettes/dos-swatch.pcx > /dev/null) ||
  fail "the installed checker does not pass an installed swatch image"
echo "installed into $prefix and ran bin/tintbrook --help and bin/tintbrook-check"
