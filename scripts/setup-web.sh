#!/usr/bin/env bash
# Installs what building and testing the browser studio needs: Debian's
# emscripten, Node.js with npm and Chromium, then the page's pinned npm
# packages (web/package-lock.json) into web/node_modules with `npm ci`.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# Node.js may come from elsewhere; only a missing one is installed.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
fi

# `npm ci` starts from an empty node_modules; skip it while the installed
# tree matches the lockfile.
lock=web/package-lock.json
installed=web/node_modules/.tintbrook-lock
if ! cmp -s "$lock" "$installed"; then
  (cd web && npm ci --no-audit --no-fund)
  cp "$lock" "$installed"
fi
