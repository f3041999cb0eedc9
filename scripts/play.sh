#!/usr/bin/env bash
# Runs the game built by the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin/tollkeep
echo "Tollkeep has no window yet: running the built-in demo scene headless."
exec "$bin" --headless --seed 1 --frames 600
