#!/usr/bin/env python3
"""Writes the level tables of docs/content.md from the data under assets/: for each level its map
(spawn points, path tiles, forks, joins, toll gates, build slots), starting coins, waves, enemies,
the damage they carry and the coins they pay, and one row per wave. The tables sit between the
two marker lines in docs/content.md; everything else in the file is left as it is.

    python3 tools/content_tables.py [ASSETS_DIR] [CONTENT_MD]      # rewrite the tables
    python3 tools/content_tables.py --check [ASSETS_DIR] [CONTENT_MD]  # exit 1 if they are stale

Standard library only.
"""
import json
import os
import re
import sys

BEGIN = "<!-- level tables: written by tools/content_tables.py from assets/levels; do not edit by hand -->"
END = "<!-- end of the level tables -->"
SIZE_LETTER = {"scout": "S", "raider": "M", "brute": "B"}


def load(assets, path):
    with open(os.path.join(assets, path)) as f:
        return json.load(f)


def ref(value):
    return value.get("asset") if isinstance(value, dict) else None


def walk(obj):
    yield obj
    for child in obj.get("children", []):
        yield from walk(child)


def fields_of(obj, kind):
    """The fields of component `kind` on an object: its own component or an instance's override."""
    for part in obj.get("components", []) + obj.get("overrides", []):
        if part.get("type") == kind:
            return part.get("fields", {})
    return None


def map_facts(assets, path):
    root = load(assets, path)["template"]
    spawns = 0
    tiles, successors = [], {}
    gates = slots = 0
    for obj in walk(root):
        level_map = fields_of(obj, "LevelMap")
        if level_map is not None:
            spawns = len(level_map.get("spawnPoints", []))
        instance = obj.get("instance", "")
        is_tile = instance.endswith("path_tile.json") or fields_of(obj, "PathTile") is not None
        if is_tile:
            key = obj.get("id") or obj.get("name")
            tiles.append(key)
            tile = fields_of(obj, "PathTile") or {}
            successors[key] = [w.get("object") for w in tile.get("nextWaypoint", [])]
        if any(c.get("type") == "TollClip" for c in obj.get("components", [])):
            gates += 1
        if instance.endswith("build_slot.json") or any(c.get("type") == "TurretSlot" for c in obj.get("components", [])):
            slots += 1
    forks = sum(1 for s in successors.values() if len(s) > 1)
    incoming = {}
    for s in successors.values():
        for t in s:
            incoming[t] = incoming.get(t, 0) + 1
    joins = sum(1 for n in incoming.values() if n > 1)
    return {"spawns": spawns, "tiles": len(tiles), "forks": forks, "joins": joins, "gates": gates, "slots": slots}


def enemy(assets, path, cache={}):
    if path not in cache:
        template = load(assets, path)["template"]
        stats = {}
        for obj in walk(template):
            for c in obj.get("components", []):
                if c.get("type") == "EnemyStats":
                    stats = c.get("fields", {})
        name = os.path.splitext(os.path.basename(path))[0]
        cache[path] = {"letter": SIZE_LETTER.get(name, name), "damage": stats.get("damage", 0),
                       "reward": stats.get("coinReward", 0)}
    return cache[path]


def level_rows(assets):
    rows = []
    n = 1
    while os.path.exists(os.path.join(assets, "levels", "level%d.json" % n)):
        level = load(assets, "levels/level%d.json" % n)["fields"]
        waves = load(assets, ref(level["waveData"]))["fields"]["waves"]
        facts = map_facts(assets, ref(level["map"]))
        counts = {"S": 0, "M": 0, "B": 0}
        damage = reward = 0
        wave_texts = []
        for wave in waves:
            parts = []
            for sub in wave["subWaves"]:
                e = enemy(assets, ref(sub["enemyPrefab"]))
                count = sub["numberOfEnemies"]
                counts[e["letter"]] = counts.get(e["letter"], 0) + count
                damage += count * e["damage"]
                reward += count * e["reward"]
                parts.append("%d %s" % (count, e["letter"]))
            spawn = "" if facts["spawns"] <= 1 else ", spawn %d" % (wave.get("spawnerIndex", 0) + 1)
            wave_texts.append("%g s%s: %s" % (wave["spawnDelay"], spawn, ", ".join(parts)))
        rows.append({"level": n, "coins": level["startingCoins"], "waves": wave_texts, "counts": counts,
                     "damage": damage, "reward": reward, **facts})
        n += 1
    return rows


def tables(assets):
    rows = level_rows(assets)
    out = [BEGIN, "",
           "| level | spawn points | path tiles | forks | joins | toll gates | build slots | starting coins | waves | enemies (S/M/B) | total damage | rewards |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        c = r["counts"]
        total = sum(c.values())
        out.append("| %d | %d | %d | %d | %d | %d | %d | %d | %d | %d (%d/%d/%d) | %d | %d |" % (
            r["level"], r["spawns"], r["tiles"], r["forks"], r["joins"], r["gates"], r["slots"], r["coins"],
            len(r["waves"]), total, c["S"], c["M"], c["B"], r["damage"], r["reward"]))
    out += ["", "| wave | " + " | ".join("level %d" % r["level"] for r in rows) + " |",
            "|---|" + "---|" * len(rows)]
    for i in range(max(len(r["waves"]) for r in rows)):
        out.append("| %d | " % (i + 1) + " | ".join(r["waves"][i] if i < len(r["waves"]) else "" for r in rows) + " |")
    out += ["", "(A wave's delay is its `spawnDelay`, counted from the moment the wave before finished spawning; "
            "S scouts, M raiders, B brutes; the groups' spawn rates are in the waves files. Total damage is what "
            "reaches the keep if every enemy gets through; rewards are what every kill together pays.)", "", END]
    return "\n".join(out)


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    assets = args[0] if args else os.path.join(here, "assets")
    doc = args[1] if len(args) > 1 else os.path.join(here, "docs", "content.md")
    with open(doc) as f:
        text = f.read()
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(text):
        sys.exit("content_tables: %s has no marker lines" % doc)
    new = pattern.sub(lambda _: tables(assets), text)
    if "--check" in sys.argv:
        if new != text:
            sys.exit("content_tables: the level tables in %s are stale; run python3 tools/content_tables.py" % doc)
        return
    with open(doc, "w") as f:
        f.write(new)
    print("content_tables: wrote the level tables of %s" % doc)


if __name__ == "__main__":
    main()
