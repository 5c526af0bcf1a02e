#!/usr/bin/env bash
# Installs what building and testing the browser studio needs: Debian's
# emscripten, the stb image headers, Node.js with npm and Chromium, then the page's pinned npm
# packages (web/package-lock.json) into web/node_modules with `npm ci`.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

# Node.js may come from elsewhere; only a missing one is installed.
packages=(emscripten chromium libstb-dev)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
bash scripts/install-packages.sh "${packages[@]}"

# `npm ci` starts from an empty node_modules; skip it while the installed
# tree matches the lockfile.
lock=web/package-lock.json
installed=web/node_modules/.tintbrook-lock
if ! cmp -s "$lock" "$installed"; then
  (cd web && npm ci --no-audit --no-fund)
  cp "$lock" "$installed"
fi
