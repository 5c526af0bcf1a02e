#!/usr/bin/env bash
# Builds the Boost libraries Tintbrook needs (ProgramOptions and Regex, static,
# with all of Boost's headers) for another target, from the sources of
# Debian's boost1.74 package, and installs them with a small CMake package
# file into PREFIX.
#
#   bash scripts/boost-for-target.sh PREFIX [CMAKE-ARGUMENT...]
#
# The arguments after PREFIX go to the configure step of the Boost build:
# a toolchain file, compiler flags. TINTBROOK_JOBS sets how many compilers
# run at once (default: every CPU). The source package is downloaded once
# into PREFIX/../boost-source and reused; a PREFIX that already holds a
# finished install is left as it is.
#
# Debian ships no Boost for cross targets, but its source package has every
# library's sources. The deb-src entry used to fetch it lives only in the
# download folder, with apt lists of its own, so the machine's apt
# configuration and package lists are not touched.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PREFIX [CMAKE-ARGUMENT...]" >&2
  exit 2
fi
project_dir="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1"
prefix="$(cd "$1" && pwd)"
shift
source_cache="$(dirname "$prefix")/boost-source"

if [ -f "$prefix/lib/cmake/Boost-1.74.0/BoostConfig.cmake" ]; then
  exit 0
fi

# The archive address of the machine's own Debian entry, deb822 or one-line.
debian_archive() {
  local uri
  uri=$(awk '/^URIs:/ && $2 ~ /debian\/?$/ && $2 !~ /security/ { print $2; exit }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
          /etc/apt/sources.list)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

fetch_sources() {
  local work="$source_cache/apt"
  mkdir -p "$work/lists/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat > "$work/tintbrook-boost-deb-src.sources" <<SOURCES
Types: deb-src
URIs: $(debian_archive)
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local private=(-o "Dir::Etc::sourcelist=$work/tintbrook-boost-deb-src.sources"
                 -o "Dir::Etc::sourceparts=-" -o "Dir::State::Lists=$work/lists")
  apt-get "${private[@]}" update -qq
  (cd "$work" && apt-get "${private[@]}" source --download-only boost1.74)

  # The tarball has no top-level boost/ folder: each library keeps its headers
  # under libs/NAME/include (or libs/numeric/NAME/include). Merge them.
  local tree="$source_cache/tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  tar -xf "$work"/boost1.74_*.orig.tar.* -C "$tree" --strip-components=1
  mkdir -p "$tree/merged-include"
  find "$tree/libs" -mindepth 2 -maxdepth 3 -type d -name include -print0 |
    while IFS= read -r -d '' include; do
      [ -d "$include/boost" ] && cp -r "$include/boost" "$tree/merged-include/"
    done
  touch "$source_cache/tree.done"
}

[ -f "$source_cache/tree.done" ] || fetch_sources

build="$prefix-build"
cmake -S "$project_dir/cmake/boost-static" -B "$build" \
  -DBOOST_SOURCE_DIR="$source_cache/tree" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$prefix-configure.log"
cmake --build "$build" -j "${TINTBROOK_JOBS:-$(nproc)}"
cmake --install "$build" >/dev/null
