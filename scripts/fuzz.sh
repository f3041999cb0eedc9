#!/usr/bin/env bash
# Fuzzes the data-file loader with libFuzzer for N seconds (default 30), seeded with the shipped
# data files. Skips with a note when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; skipping the loader fuzz run"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long){return 0;}' |
     clang++ -x c++ -fsanitize=fuzzer - -o /tmp/tollkeep-fuzz-probe 2>/dev/null; then
  echo "fuzz: clang's libFuzzer runtime is missing; skipping the loader fuzz run"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target loader_fuzz -j "${JOBS:-$(nproc)}"
corpus=build/fuzz/corpus
mkdir -p "$corpus" build/fuzz/crashes
find assets tests/data/assets -name '*.json' -exec cp {} "$corpus"/ \;
./build/fuzz/bin/loader_fuzz "$corpus" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix=build/fuzz/crashes/ -print_final_stats=1 2>&1 | tail -n 12
