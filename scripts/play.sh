#!/usr/bin/env bash
# Runs the game built by the release preset: in a window when there is a display; otherwise
# through SDL's offscreen driver, playing the match to its end, writing screenshots of its start,
# busiest moment and end, and printing how it went.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin/tollkeep
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
shots=build/screenshots
echo "No display here: playing the match offscreen (nothing is shown); screenshots go to $shots/"
exec "$bin" --offscreen --screenshots "$shots" --stats "$@"
