#!/usr/bin/env bash
# Regenerates every screenshot the README and docs/content.md show (docs/screenshots/), from the
# release build, offscreen (no display needed; SDL's offscreen driver and Mesa's software
# rasteriser). Runs are seeded and drawn at a fixed frame time, so the same build and data draw
# the same pictures. Build first: cmake --preset release && cmake --build build/release
#
# The pause screen and the sound options are switched on in a scratch copy of the assets, since
# the scripted player never presses pause or the gear; the defeat is a real one, on a copy where
# level 1 starts with no coins, so that the scripted player cannot build.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bin/tollkeep
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$bin" ] || { echo "screenshots: build the release preset first ($bin is missing)" >&2; exit 1; }
mkdir -p "$out"

run() {  # run ARGS...: one offscreen run; its output is shown only when it fails
  if ! "$bin" --offscreen "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "screenshots: 'tollkeep --offscreen $*' failed" >&2
    exit 1
  fi
}
shot() {  # shot NAME ARGS...: frame 120 of a 1280x720 run
  local name=$1
  shift
  run --size 1280x720 --frames 120 --screenshot "$out/$name.png" "$@"
  echo "$out/$name.png"
}

# The menu, and the level selection as a player finds it after winning level 1: its stars
# shown, level 2 open.
shot menu --menu
"$bin" --headless --level 1 --data-dir "$work/player" >/dev/null 2>&1
shot level-selection --level-selection --data-dir "$work/player"
for size in 720x1280 2340x1080 800x600; do
  run --size "$size" --frames 120 --level-selection --data-dir "$work/player" \
      --screenshot "$out/level-selection-$size.png"
  echo "$out/level-selection-$size.png"
done

# Level 1 played to its end by the scripted player: start, busiest moment, the two panels as it
# first uses them, the victory and the interstitial after it.
run --size 1280x720 --screenshots "$work/match"
cp "$work/match/start.png" "$out/match-start.png"
cp "$work/match/busiest.png" "$out/match-busy.png"
cp "$work/match/build-panel.png" "$out/build-panel.png"
cp "$work/match/tower-options.png" "$out/tower-options.png"
cp "$work/match/end.png" "$out/victory.png"
echo "$out/match-start.png $out/match-busy.png $out/build-panel.png $out/tower-options.png $out/victory.png"

# Screens the scripted player does not open, on scratch copies of the assets.
edit_assets() {  # edit_assets DIR PYTHON: a copy of assets/ in DIR, changed by the Python code
  cp -r assets "$1"
  python3 - "$1" "$2" <<'PY'
import json, sys
root, code = sys.argv[1], sys.argv[2]
def load(path):
    with open(root + "/" + path) as f:
        return json.load(f)
def save(path, data):
    with open(root + "/" + path, "w") as f:
        json.dump(data, f)
def show(scene, name):
    def walk(o):
        if o.get("name") == name:
            o["active"] = True
        for c in o.get("children", []):
            walk(c)
    data = load(scene)
    for o in data["objects"]:
        walk(o)
    save(scene, data)
exec(code)
PY
}
edit_assets "$work/pause" 'show("scenes/SampleScene.json", "Pause Screen")'
TOLLKEEP_ASSETS="$work/pause" shot pause --level 1
edit_assets "$work/options" 'show("scenes/SampleScene.json", "Options")'
TOLLKEEP_ASSETS="$work/options" shot sound-options --level 1
edit_assets "$work/defeat" 'l = load("levels/level1.json"); l["fields"]["startingCoins"] = 0; save("levels/level1.json", l)'
TOLLKEEP_ASSETS="$work/defeat" run --size 1280x720 --screenshots "$work/lost"
cp "$work/lost/end.png" "$out/defeat.png"
echo "$out/defeat.png"

# The stand-in interstitial: the ad rules skip the first requests of a run, so a copy asks for an
# ad after every match.
edit_assets "$work/ads" 'a = load("resources/Ad Units Holder.json"); a["fields"].update(INTERSTITIAL_SKIPS=0, AD_FREQUENCY_SECONDS=0); save("resources/Ad Units Holder.json", a)'
TOLLKEEP_ASSETS="$work/ads" run --size 1280x720 --screenshots "$work/ad"
cp "$work/ad/result.png" "$out/interstitial.png"
echo "$out/interstitial.png"

# Every level's map, landscape and portrait, a few seconds into the match.
n=1
while [ -f "assets/levels/level$n.json" ]; do
  for size in 1280x720 720x1280; do
    run --level "$n" --unlock-all --size "$size" --frames 240 --screenshot "$out/level$n-$size.png"
    echo "$out/level$n-$size.png"
  done
  n=$((n + 1))
done
