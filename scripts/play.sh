#!/usr/bin/env bash
# Runs the game built by the release preset: in a window when there is a display (it opens on
# the menu); otherwise a scripted session through SDL's offscreen driver: the menu, the level
# selection, then level 1 played to its end by the scripted player (it builds and upgrades
# towers through the interface), the result screen and the ad step after it (the first match of a run shows
# no interstitial: the ad rules skip the first requests). Screenshots of
# each go to build/screenshots/, and how the match went is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin/tollkeep
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
shots=build/screenshots
mkdir -p "$shots"
echo "No display here: playing a scripted session offscreen (nothing is shown); screenshots go to $shots/"
"$bin" --offscreen --menu --frames 60 --screenshot "$shots/menu.png" >/dev/null
echo "screenshot: $shots/menu.png"
"$bin" --offscreen --level-selection --frames 60 --screenshot "$shots/level-selection.png" >/dev/null
echo "screenshot: $shots/level-selection.png"
exec "$bin" --offscreen --screenshots "$shots" --stats "$@"
