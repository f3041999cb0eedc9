#!/usr/bin/env bash
# Runs the game built by the release preset: in a window when there is a display; otherwise
# through SDL's offscreen driver, writing screenshots and printing how the run went.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin/tollkeep
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
shots=build/screenshots
echo "No display here: playing the demo offscreen (nothing is shown); screenshots go to $shots/"
exec "$bin" --offscreen --frames 240 --screenshots "$shots" --stats "$@"
