#!/usr/bin/env bash
# Fails when a C++ source file differs from what clang-format makes of it with the pinned
# .clang-format. `scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp' ':!:tests/data/**')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/check-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/check-format.$$ | cut -d: -f1 | sort -u | sed 's/^/needs formatting: /'
  rm -f /tmp/check-format.$$
  echo "check-format: run scripts/check-format.sh --fix"
  exit 1
fi
rm -f /tmp/check-format.$$
echo "check-format: ${#files[@]} files as .clang-format has them"
