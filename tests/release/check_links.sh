#!/usr/bin/env bash
# Checks that every picture and page that the README and the guide link,
# other than web addresses, is beside them in an unpacked release.
#
#   check_links.sh DOC_DIR
#
# DOC_DIR holds README.md and docs/guide.md as the release lays them out.
set -euo pipefail
doc_dir=$1
for page in README.md docs/guide.md; do
  [ -f "$doc_dir/$page" ] || { echo "FAILED: the release lacks $page"; exit 1; }
  for link in $(grep -o '](\([^)#[:space:]]*\)' "$doc_dir/$page" | sed 's/^](//' | grep -v '^https\?:' | sort -u); do
    [ -f "$(dirname "$doc_dir/$page")/$link" ] || { echo "FAILED: $page links $link, which the release lacks"; exit 1; }
  done
done
