#!/usr/bin/env bash
# The Linux release tarball of a cross build as a user meets it: packed by
# cpack from the build, unpacked into a temporary folder, every example of
# the README's table run from its examples/ folder through the emulator.
# Each run's console text and every file it writes must equal, byte for
# byte, what the Linux program of this machine prints and writes for the
# same run.
#
#   tarball_test.sh CPACK BUILD_DIR NAME LINUX_PROGRAM READELF EMULATOR...
#
# NAME is the tarball's name without .tar.gz. Exits with 77 (a skip) when
# no Linux program is given.
set -euo pipefail
cpack_command=$1
build_dir=$2
name=$3
linux_program=$4
readelf=$5
shift 5
emulator=("$@")

fail() { echo "FAILED: $*"; exit 1; }
if [ -z "$linux_program" ]; then
  echo "SKIPPED: no Linux program to compare with (configure with -DTINTBROOK_LINUX_PROGRAM=...)"
  exit 77
fi
[ -x "$linux_program" ] || fail "$linux_program is no program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack_command" -G TGZ -B "$work/pack" --config "$build_dir/CPackConfig.cmake" > /dev/null
[ -f "$work/pack/$name.tar.gz" ] || fail "cpack wrote no $name.tar.gz: $(ls "$work/pack")"
mkdir "$work/unpacked"
tar -xzf "$work/pack/$name.tar.gz" -C "$work/unpacked"
release="$work/unpacked/$name"
[ -d "$release" ] || fail "the tarball holds no folder $name"

# What the tarball holds: an install prefix with the four programs, their
# manual pages and completion, the palette files, and the README, licence,
# changelog, the guide with its pictures, and the examples.
(cd "$release" && find . -type f | sort) > "$work/contents.txt"
doc=./share/doc/tintbrook
listed=(./bin/tintbrook ./bin/tintbrook-check ./bin/tintbrook-run ./bin/tintbrook-convert
        ./share/man/man1/tintbrook.1.gz ./share/man/man1/tintbrook-check.1.gz ./share/man/man1/tintbrook-run.1.gz
        ./share/man/man1/tintbrook-convert.1.gz ./share/bash-completion/completions/tintbrook-convert
        ./share/bash-completion/completions/tintbrook ./share/bash-completion/completions/tintbrook-check
        ./share/bash-completion/completions/tintbrook-run
        $doc/README.md $doc/LICENSE $doc/docs/guide.md $doc/copyright $doc/changelog.gz)
for file in "${listed[@]}" ./share/tintbrook/palettes/dos.gpl ./share/tintbrook/palettes/win-swatch.pcx \
            $doc/examples/example.txt $doc/examples/truck.pcx $doc/examples/house.pcx; do
  grep -qxF "$file" "$work/contents.txt" || fail "the tarball lacks $file"
done
listed_patterns=()
for file in "${listed[@]}"; do listed_patterns+=(-e "$file"); done
if grep -v -e '^\./share/doc/tintbrook/examples/[a-z-]*\.txt$' -e '^\./share/doc/tintbrook/examples/[a-z]*\.pcx$' \
        -e '^\./share/doc/tintbrook/docs/[a-z0-9_-]*\.png$' \
        -e '^\./share/tintbrook/palettes/\(dos\|win\)\(\.gpl\|\.pal\|\.act\|\.ppm\|-swatch\.pcx\)$' "$work/contents.txt" |
   grep -qvxF "${listed_patterns[@]}"; then
  fail "the tarball holds more: $(tr '\n' ' ' < "$work/contents.txt")"
fi
if grep -qE '_[0-9]+\.pcx$|/(recolor|tables)\.txt$' "$work/contents.txt"; then
  fail "the tarball holds files that running the examples writes"
fi
zcat "$release/share/man/man1/tintbrook.1.gz" | grep -q '^\.TH' || fail "tintbrook.1.gz is no manual page"
bash "$(dirname "${BASH_SOURCE[0]}")/check_links.sh" "$release/share/doc/tintbrook"

# The programs need nothing of the machine they are unpacked on: linked
# statically, they name no loader and no library.
for program in tintbrook tintbrook-check tintbrook-run tintbrook-convert; do
  ! "$readelf" -l "$release/bin/$program" | grep -q INTERP || fail "$program names a loader"
  ! "$readelf" -d "$release/bin/$program" | grep -q NEEDED || fail "$program needs libraries"
done

# The same examples beside it for the Linux program.
examples="$release/share/doc/tintbrook/examples"
cp -r "$examples" "$work/linux"
rows=$(grep -E '^\| `[^`]+\.txt` \|' "$release/share/doc/tintbrook/README.md" | awk -F'|' '{ print $4 }' | tr -d '`')
[ -n "$rows" ] || fail "the README in the tarball has no table of examples"
count=0
while read -r program args; do
  [ "$program" = "../build/tintbrook" ] || fail "an example command that does not run the program: $program"
  # shellcheck disable=SC2086  # the README's words, split as a shell splits them
  (cd "$examples" && "${emulator[@]}" "$release/bin/tintbrook" $args) > "$work/release.out"
  # shellcheck disable=SC2086
  (cd "$work/linux" && "$linux_program" $args) > "$work/linux.out"
  cmp "$work/release.out" "$work/linux.out" || fail "console text of $args differs"
  diff -r "$examples" "$work/linux" || fail "files written by $args differ"
  count=$((count + 1))
done <<< "$rows"
echo "ran $count examples from the unpacked $name.tar.gz: outputs as on this machine's Linux program"
