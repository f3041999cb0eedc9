#!/usr/bin/env bash
# Fuzzes the parsers with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer: the
# data-file loader, the save record, the WAV reader, the rich-text parser, the text decoder and
# the image decoder, each seeded from fuzz/seeds/ (the loader from the shipped data files).
#
#   scripts/fuzz.sh [SECONDS]      each target for SECONDS (default 5): the short form
#   FUZZ_RUNS=N scripts/fuzz.sh    each target for N executions instead: the long form
#
# Runs JOBS targets at a time (default: every core). Prints one line per target with its
# executions; exits non-zero when a target crashes (the input is kept in build/fuzz/crashes/).
# Skips with a note when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; skipping the fuzz runs"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long){return 0;}' |
     clang++ -x c++ -fsanitize=fuzzer - -o /tmp/tollkeep-fuzz-probe 2>/dev/null; then
  echo "fuzz: clang's libFuzzer runtime is missing; skipping the fuzz runs"
  exit 0
fi
targets=(loader_fuzz save_record_fuzz wav_fuzz rich_text_fuzz text_decode_fuzz image_fuzz)
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target "${targets[@]}" -j "${JOBS:-$(nproc)}"
mkdir -p build/fuzz/crashes
seed_dir() {
  case $1 in
    save_record_fuzz) echo saverecord ;;
    wav_fuzz) echo wav ;;
    rich_text_fuzz) echo richtext ;;
    text_decode_fuzz) echo textdecode ;;
    image_fuzz) echo image ;;
  esac
}
limit=(-max_total_time="$seconds")
if [[ -n "${FUZZ_RUNS:-}" ]]; then limit=(-runs="$FUZZ_RUNS"); fi
# Fuzzes one target: its output goes to build/fuzz/<target>.log, its exit code to <target>.status.
run_target() {
  local t=$1 corpus=build/fuzz/corpus/$1 rc=0
  mkdir -p "$corpus"
  if [[ $t == loader_fuzz ]]; then
    find assets tests/data/assets -name '*.json' -exec cp {} "$corpus"/ \;
  else
    cp fuzz/seeds/"$(seed_dir "$t")"/* "$corpus"/
  fi
  ./build/fuzz/bin/"$t" "$corpus" "${limit[@]}" -max_len=8192 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/crashes/"$t"- -print_final_stats=1 >build/fuzz/"$t".log 2>&1 || rc=$?
  echo "$rc" >build/fuzz/"$t".status
}
# Each fuzzer is one process on one core: JOBS of them run at a time; the report keeps their order.
jobs=${JOBS:-$(nproc)}
rm -f build/fuzz/*.status
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait
total=0
for t in "${targets[@]}"; do
  log=build/fuzz/$t.log
  if [[ "$(cat build/fuzz/"$t".status 2>/dev/null)" != 0 ]]; then
    tail -n 40 "$log"
    echo "fuzz: $t failed; the input is in build/fuzz/crashes/"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  total=$((total + ${runs:-0}))
  echo "fuzz: $t: ${runs:-0} executions, no crash"
done
echo "fuzz: $total executions in all, no crash"
