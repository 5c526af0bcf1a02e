#!/usr/bin/env bash
# Runs a Windows program headless under Wine, with everything Wine writes
# (its prefix, home, temporary and configuration files) kept in the build
# folder rather than in the user's home.
#
#   bash scripts/wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# The folder is build-windows/wine, or $TINTBROOK_WINE_DIR. The first run
# creates the Wine prefix there, which takes some seconds;
# scripts/build-windows.sh does that once before the tests run.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGUMENT...]" >&2
  exit 2
fi
project_dir="$(cd "$(dirname "$0")/.." && pwd)"
wine_dir="${TINTBROOK_WINE_DIR:-$project_dir/build-windows/wine}"
mkdir -p "$wine_dir/home" "$wine_dir/tmp"

export WINEPREFIX="$wine_dir/prefix"
export HOME="$wine_dir/home"
export TMPDIR="$wine_dir/tmp"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export WINEDEBUG=-all
# No menu entries or file associations in the real desktop, and no offer to
# install Mono or Gecko while the prefix is made.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Debian puts no wine64 on the PATH.
exec /usr/lib/wine/wine64 "$@"
