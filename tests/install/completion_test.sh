#!/usr/bin/env bash
# Bash completion of the three programs, run as bash runs it: the completion
# function called with the words typed so far, in a folder of sample files.
#
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
completion_file=$1

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir art
touch opt.txt truck.pcx house.pcx notes.md art/roof.pcx art/sky.GIF art/wall.png art/notes.txt
# shellcheck source=/dev/null
source "$completion_file"

failed=0
expect() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  local function=_tintbrook
  [ "$1" = tintbrook-convert ] && function=_tintbrook_convert
  "$function" || true  # compopt fails outside a real completion
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "$got" != "$expected" ]; then
    echo "FAILED: '$*' completes to '$got', expected '$expected'"
    failed=1
  fi
}

# Folders come without their "/": readline adds it (-o filenames).
expect "art house.pcx notes.md opt.txt truck.pcx " tintbrook -c ""
expect "art house.pcx truck.pcx " tintbrook -c opt.txt -a ""
expect "truck.pcx " tintbrook --apply t
expect "art/roof.pcx " tintbrook -a art/
expect "--apply --config-file --help -a -c -h " tintbrook "-"
expect "art house.pcx notes.md opt.txt truck.pcx " tintbrook-check ""
expect "art house.pcx truck.pcx " tintbrook-check opt.txt ""
expect "art house.pcx truck.pcx " tintbrook-run -c opt.txt ""
expect "art house.pcx truck.pcx " tintbrook-run -c opt.txt -a ""
expect "art " tintbrook-run -c opt.txt -o ""
expect "art house.pcx notes.md opt.txt truck.pcx " tintbrook-run -c ""
expect " " tintbrook-run -j ""
expect "--dry-run " tintbrook-run --d
expect "--help " tintbrook-check --h
expect "art house.pcx truck.pcx " tintbrook-convert -p dos ""
expect "art/roof.pcx art/sky.GIF art/wall.png " tintbrook-convert -o out art/
expect "dos " tintbrook-convert --palette d
expect "lab rgb " tintbrook-convert --metric ""
expect "art " tintbrook-convert -o ""
expect "--metric " tintbrook-convert --me
exit $failed
