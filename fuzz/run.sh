#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, own build folder build-fuzz) and runs
# each of them, side by side, for the given number of seconds (default 60).
# Fails when any target finds a crash, a hang, a leak or undefined behaviour;
# the input that did it is kept under build-fuzz/findings/<target>/.
#
#   bash fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
root=$(pwd)
build=$root/build-fuzz
targets=(fuzz_option_file fuzz_pcx fuzz_option_words fuzz_check
         fuzz_convert_png fuzz_convert_bmp fuzz_convert_gif fuzz_convert_tga fuzz_convert_pcx)

mkdir -p "$build"
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINTBROOK_FUZZ=ON -DTINTBROOK_TESTS=OFF > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Seeds: the corpus kept in the repo, plus the example files of each kind.
seed_folder() {
  local target=$1 pattern=$2
  local folder=$build/seeds/$target
  rm -rf "$folder"
  mkdir -p "$folder"
  if [ -n "$pattern" ]; then
    find "$root/examples" -maxdepth 1 -type f -name "$pattern" -exec cp {} "$folder" \; 2>/dev/null || true
  fi
  echo "$folder"
}

declare -A extra_seeds=(
  [fuzz_option_file]=$(seed_folder fuzz_option_file '*.txt')
  [fuzz_pcx]=$(seed_folder fuzz_pcx '*.pcx')
  [fuzz_option_words]=$(seed_folder fuzz_option_words '')
  [fuzz_check]=$(seed_folder fuzz_check '*.txt')
  [fuzz_convert_png]=$(seed_folder fuzz_convert_png '')
  [fuzz_convert_bmp]=$(seed_folder fuzz_convert_bmp '')
  [fuzz_convert_gif]=$(seed_folder fuzz_convert_gif '')
  [fuzz_convert_tga]=$(seed_folder fuzz_convert_tga '')
  [fuzz_convert_pcx]=$(seed_folder fuzz_convert_pcx '*.pcx')
)
# The converter's PCX target starts from the PCX target's seeds.
cp "$root/fuzz/corpus/fuzz_pcx/"* "${extra_seeds[fuzz_convert_pcx]}"
# The option file targets take lines and names far longer than any seed, as
# the programs do.
declare -A flags=(
  [fuzz_option_file]="-dict=$root/fuzz/option_words.dict -max_len=65536"
  [fuzz_pcx]="-max_len=8192"
  [fuzz_option_words]="-dict=$root/fuzz/option_words.dict -max_len=2048"
  [fuzz_check]="-dict=$root/fuzz/option_words.dict -max_len=65536"
  [fuzz_convert_png]="-max_len=4096"
  [fuzz_convert_bmp]="-max_len=4096"
  [fuzz_convert_gif]="-max_len=4096"
  [fuzz_convert_tga]="-max_len=4096"
  [fuzz_convert_pcx]="-max_len=8192"
)

mkdir -p "$build/logs"
declare -A pids
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  kept=$root/fuzz/corpus/$target
  [ -d "$kept" ] || kept=
  # shellcheck disable=SC2086
  "$build/fuzz/$target" ${flags[$target]} -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" $kept "${extra_seeds[$target]}" > "$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  log=$build/logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cover=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  echo "$target: $status, ${runs:-?} runs in ${seconds} s, ${cover:-no coverage line}, $(ls "$build/corpus/$target" | wc -l) files in its corpus folder"
  if [ "$status" = FAILED ]; then
    tail -n 60 "$log"
    ls -l "$build/findings/$target"
  fi
done
exit "$failed"
