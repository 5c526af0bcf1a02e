#!/usr/bin/env bash
# Builds the Debian package from a build folder, as `cpack -G DEB` in the
# README does, into a temporary folder, and checks what it holds.
#
#   deb_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack_command=$1
build_dir=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" > "$out/cpack.log" ||
  { cat "$out/cpack.log"; fail "cpack -G DEB"; }
package=$(ls "$out"/tintbrook_*.deb)
contents=$(dpkg-deb -c "$package" | awk '{print $6}')
for path in ./usr/bin/tintbrook ./usr/bin/tintbrook-check ./usr/bin/tintbrook-run ./usr/bin/tintbrook-convert \
            ./usr/share/man/man1/tintbrook-convert.1.gz ./usr/share/bash-completion/completions/tintbrook-convert \
            ./usr/share/doc/tintbrook/copyright ./usr/share/doc/tintbrook/changelog.gz \
            ./usr/share/man/man1/tintbrook.1.gz ./usr/share/man/man1/tintbrook-check.1.gz \
            ./usr/share/man/man1/tintbrook-run.1.gz ./usr/share/bash-completion/completions/tintbrook-run \
            ./usr/share/bash-completion/completions/tintbrook \
            ./usr/share/bash-completion/completions/tintbrook-check \
            ./usr/share/tintbrook/palettes/dos.gpl ./usr/share/tintbrook/palettes/win.gpl \
            ./usr/share/tintbrook/palettes/dos.pal ./usr/share/tintbrook/palettes/win.pal \
            ./usr/share/tintbrook/palettes/dos.act ./usr/share/tintbrook/palettes/win.act \
            ./usr/share/tintbrook/palettes/dos.ppm ./usr/share/tintbrook/palettes/win.ppm \
            ./usr/share/tintbrook/palettes/dos-swatch.pcx ./usr/share/tintbrook/palettes/win-swatch.pcx; do
  grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done
# The README and the guide find every picture and page they link.
dpkg-deb -x "$package" "$out/root"
bash "$(dirname "${BASH_SOURCE[0]}")/../release/check_links.sh" "$out/root/usr/share/doc/tintbrook"
if grep -q '\.1$' <<< "$contents"; then
  fail "the package holds an uncompressed manual page"
fi
# The dependencies come from the programs' shared libraries; Boost is linked
# statically, so that ICU is neither loaded at start nor needed.
depends=$(dpkg-deb -f "$package" Depends)
grep -q libc6 <<< "$depends" || fail "no dependency on the C library: $depends"
if grep -q -e libboost -e libicu <<< "$depends"; then
  fail "a dependency on a shared Boost or ICU: $depends"
fi
echo "$(basename "$package"): $(wc -l <<< "$contents") entries checked"
