#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `cmake --install` does for a
# user, and runs the installed program.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR [EMULATOR...]
#
# With EMULATOR words (Wine for a Windows build), the build is the Windows
# one: its install folder is the release folder, run through the emulator.
set -euo pipefail
cmake_command=$1
build_dir=$2
source_dir=$3
shift 3
emulator=("$@")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake_command" --install "$build_dir" --prefix "$prefix" > /dev/null

fail() { echo "FAILED: $*"; exit 1; }
# Windows ends console lines in CR LF; they are compared without the CR.
console_text() { if [ ${#emulator[@]} -gt 0 ]; then tr -d '\r'; else cat; fi; }

if [ ${#emulator[@]} -gt 0 ]; then
  program="$prefix/tintbrook.exe"
  for file in tintbrook.exe README.md tintbrook.txt examples/example.txt examples/truck.pcx; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
  done
  grep -q "^NAME" "$prefix/tintbrook.txt" || fail "tintbrook.txt is not the manual page as text"
  ! grep -q $'\b' "$prefix/tintbrook.txt" || fail "tintbrook.txt holds overstruck characters"
else
  program="$prefix/bin/tintbrook"
  [ -x "$program" ] || fail "bin/tintbrook is not installed"
  cmp "$source_dir/man/tintbrook.1" "$prefix/share/man/man1/tintbrook.1" ||
    fail "share/man/man1/tintbrook.1 is not the manual page of man/"
fi
cmp "$source_dir/man/tintbrook.1" "$build_dir/tintbrook.1" ||
  fail "the build folder holds no copy of the manual page"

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
echo "installed into $prefix and ran ${program#"$prefix/"} --help"
