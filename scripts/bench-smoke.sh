#!/usr/bin/env bash
# Benchmark smoke run: every benchmark of the sanitizer build runs its body about once, at a
# small size (TOLLKEEP_BENCH_SMOKE, see bench/Smoke.h). No figure is checked; a benchmark that
# crashes, trips a sanitizer or reports an error fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/asan/bin/tollkeep_bench}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TOLLKEEP_BENCH_SMOKE=1 "$bin" --benchmark_min_time=0 --benchmark_format=json --benchmark_out="$out" \
  --benchmark_out_format=json >/dev/null
count=$(jq '.benchmarks | length' "$out")
failed=$(jq -r '.benchmarks[] | select(.error_occurred == true) | "\(.name): \(.error_message)"' "$out")
if [[ "$count" -eq 0 ]]; then
  echo "bench smoke: no benchmark ran" >&2
  exit 1
fi
if [[ -n "$failed" ]]; then
  echo "bench smoke: benchmarks reported errors:" >&2
  echo "$failed" >&2
  exit 1
fi
echo "bench smoke: $count benchmarks ran"
