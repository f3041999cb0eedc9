#!/usr/bin/env python3
"""Writes the map templates of the five levels into assets/templates/map/levelN_map.json from the
compact layouts below. Standard library only; the scenery comes from a seeded generator, so
every run writes the same files.

A layout names its routes: polylines of tile centres (even coordinates, 2-unit tiles) from a
spawn point to the goal. The tiles are the union of the cells the routes cross; a tile's
successors are the cells that follow it on any route, so routes that share a start and part
ways make a fork, and routes that meet make a join. Toll gates stand on named cells, build
slots on free cells beside the path, and the map's root carries a LevelMap with its spawn
points and the bounds the camera frames.

    python3 tools/make_maps.py [ASSETS_DIR]
"""
import json
import os
import random
import sys

TILE = "templates/map/path_tile.json"
SLOT = "templates/map/build_slot.json"

LAYOUTS = {
    # The teaching level: one road that parts round a meadow and meets again before the keep.
    1: {
        "name": "Level 1 Map", "seed": 1, "ground": "#6DA34C", "meadow": "#5F9443", "slots": 6,
        "routes": [
            [(-12, 2), (-6, 2), (-6, 6), (4, 6), (4, 2), (10, 2)],
            [(-12, 2), (-6, 2), (-6, -2), (4, -2), (4, 2), (10, 2)],
        ],
        "gates": [],
    },
    2: {
        "name": "Level 2 Map", "seed": 2, "ground": "#74A852", "meadow": "#5F9443", "slots": 9,
        "routes": [
            [(-12, 6), (-6, 6), (-6, 0), (2, 0), (2, -4), (10, -4)],
            [(-12, 6), (-6, 6), (6, 6), (6, -4), (10, -4)],
        ],
        "gates": [(8, -4)],
    },
    3: {
        "name": "Level 3 Map", "seed": 3, "ground": "#8AA852", "meadow": "#76913F", "slots": 10,
        "routes": [
            [(-12, -2), (-2, -2), (-2, 2), (6, 2), (6, -2), (12, -2)],
            [(-12, -2), (-2, -2), (-2, -6), (6, -6), (6, -2), (12, -2)],
            [(2, 8), (2, 2), (6, 2), (6, -2), (12, -2)],
        ],
        "gates": [(8, -2)],
    },
    4: {
        "name": "Level 4 Map", "seed": 4, "ground": "#66A06A", "meadow": "#528A58", "slots": 11,
        "routes": [
            [(-14, 6), (-6, 6), (2, 6), (2, 2), (6, 2), (6, -4), (14, -4)],
            [(-14, 6), (-6, 6), (-6, 2), (2, 2), (6, 2), (6, -4), (14, -4)],
            [(-14, -4), (-2, -4), (6, -4), (14, -4)],
            [(-14, -4), (-2, -4), (-2, -8), (10, -8), (10, -4), (14, -4)],
        ],
        "gates": [(4, 2), (12, -4)],
    },
    5: {
        "name": "Level 5 Map", "seed": 5, "ground": "#8F9E5C", "meadow": "#7A874B", "slots": 10,
        "routes": [
            [(-14, 0), (4, 0), (10, 0), (12, 0)],
            [(-14, 0), (4, 0), (4, 4), (10, 4), (10, 0), (12, 0)],
            [(-4, 8), (-4, 0), (4, 0), (10, 0), (12, 0)],
            [(-4, 8), (-4, 0), (4, 0), (4, 4), (10, 4), (10, 0), (12, 0)],
            [(2, -8), (2, 0), (4, 0), (10, 0), (12, 0)],
            [(2, -8), (2, 0), (4, 0), (4, 4), (10, 4), (10, 0), (12, 0)],
        ],
        "gates": [(-8, 0), (2, -4)],
    },
}

DIRECTION_NAMES = {(1, 0): "West", (-1, 0): "East", (0, 1): "South", (0, -1): "North"}


def sign(v):
    return (v > 0) - (v < 0)


def cells_of(route):
    """The tile centres along a polyline, corners included once."""
    cells = [route[0]]
    for (x0, z0), (x1, z1) in zip(route, route[1:]):
        assert x0 == x1 or z0 == z1, "route legs run along x or z: %s" % ((x0, z0, x1, z1),)
        dx, dz = 2 * sign(x1 - x0), 2 * sign(z1 - z0)
        x, z = x0, z0
        while (x, z) != (x1, z1):
            x, z = x + dx, z + dz
            cells.append((x, z))
    return cells


def yaw(direction):
    """The yaw (degrees) that turns local +x to the given unit direction on the ground."""
    return {(1, 0): 0, (0, 1): 270, (-1, 0): 180, (0, -1): 90}[direction]


def mesh(name, position, scale, kind, color):
    return {"name": name, "position": list(position), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": {"mesh": kind, "color": color}}]}


def tile_id(cell):
    return "tile_x%d_z%d" % cell


def build_network(routes):
    order, successors = [], {}
    for route in routes:
        cells = cells_of(route)
        for a, b in zip(cells, cells[1:] + [None]):
            if a not in successors:
                successors[a] = []
                order.append(a)
            if b is not None and b not in successors[a]:
                successors[a].append(b)
    return order, successors


def path_objects(order, successors):
    tiles = []
    for cell in order:
        tile = {"instance": TILE, "id": tile_id(cell), "name": "Tile %d,%d" % cell,
                "position": [cell[0], 0, cell[1]]}
        if successors[cell]:
            tile["overrides"] = [{"type": "PathTile", "fields": {"nextWaypoint": [
                {"object": tile_id(n), "component": "PathTile"} for n in successors[cell]]}}]
        tiles.append(tile)
    return {"name": "Path", "children": tiles}


def gate_object(cell, direction, path):
    # The booth stands on the side of the path that has no tile next to it.
    side = (-direction[1], direction[0])
    booth_cell = (cell[0] + 2 * side[0], cell[1] + 2 * side[1])
    turn = yaw(direction)
    if booth_cell in path:
        turn = (turn + 180) % 360
        booth_cell = (cell[0] - 2 * side[0], cell[1] - 2 * side[1])
    return {"name": "Toll Gate %d,%d" % cell, "position": [cell[0], 0, cell[1]], "rotation": [0, turn, 0],
            "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.2, 1.2, 2.4], "center": [0, 0.6, 0]}},
                {"type": "AnimationStateMachine", "fields": {"controller": {"asset": "anim/toll_gate.json"}}},
                {"type": "TollClip"}],
            "children": [
                mesh("Left Post", (0, 0.55, -1.3), (0.24, 0.55, 0.24), "cylinder", "#7E858F"),
                mesh("Right Post", (0, 0.55, 1.3), (0.24, 0.55, 0.24), "cylinder", "#7E858F"),
                mesh("Right Cap", (0, 1.12, 1.3), (0.3, 0.3, 0.3), "sphere", "#D84A3A"),
                {"name": "Arm Pivot", "position": [0, 0.9, -1.3], "children": [
                    mesh("Arm", (0, 0, 1.3), (0.12, 0.12, 2.5), "cube", "#D84A3A"),
                    mesh("Band 1", (0, 0, 0.75), (0.13, 0.13, 0.3), "cube", "#F4F1EA"),
                    mesh("Band 2", (0, 0, 1.6), (0.13, 0.13, 0.3), "cube", "#F4F1EA"),
                    mesh("Hinge", (0, 0, 0), (0.3, 0.3, 0.3), "sphere", "#3A3F47")]},
                {"name": "Booth", "position": [0, 0, 2.1], "children": [
                    mesh("Walls", (0, 0.45, 0), (0.9, 0.9, 0.7), "cube", "#E8D9B5"),
                    mesh("Window", (0, 0.55, -0.36), (0.5, 0.3, 0.04), "cube", "#4F7CA8"),
                    mesh("Roof", (0, 1.05, 0), (1.1, 0.3, 0.9), "cube", "#B0463C")]}]}, [cell, booth_cell]


def goal_objects(end, direction):
    x, z = end
    dx, dz = direction
    turn = yaw(direction)
    goal = {"name": "Goal", "position": [x + 0.5 * dx, 0, z + 0.5 * dz], "rotation": [0, turn, 0],
            "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [3, 1.4, 2.6], "center": [0, 0.6, 0]}},
                {"type": "PathEnd"}]}
    keep = {"name": "Keep", "position": [x + 2.6 * dx, 0, z + 2.6 * dz], "rotation": [0, turn, 0], "children": [
        mesh("Hall", (0, 1.1, 0), (2.2, 2.2, 3.0), "cube", "#A7A39A"),
        mesh("Doorway", (-1.11, 0.6, 0), (0.04, 1.2, 1.1), "cube", "#3B2E25"),
        mesh("Tower North", (-0.2, 1.5, 1.8), (0.9, 1.5, 0.9), "cylinder", "#B8B4AA"),
        mesh("Tower South", (-0.2, 1.5, -1.8), (0.9, 1.5, 0.9), "cylinder", "#B8B4AA"),
        mesh("Roof North", (-0.2, 3.4, 1.8), (1.1, 0.8, 1.1), "cone", "#3E5FA8"),
        mesh("Roof South", (-0.2, 3.4, -1.8), (1.1, 0.8, 1.1), "cone", "#3E5FA8"),
        mesh("Battlement", (0, 2.3, 0), (2.3, 0.2, 3.1), "cube", "#8F8B82"),
        mesh("Flag Pole", (0.4, 3.1, 0), (0.05, 0.8, 0.05), "cylinder", "#E0E0E0"),
        mesh("Flag", (0.4, 3.6, 0.32), (0.04, 0.3, 0.6), "cube", "#3E5FA8")]}
    return [goal, keep]


def portal_objects(start, direction, index):
    x, z = start
    dx, dz = direction
    name = DIRECTION_NAMES[direction]
    portal = {"name": "%s Portal" % name, "position": [x - 1.2 * dx, 0, z - 1.2 * dz],
              "rotation": [0, yaw(direction), 0], "children": [
                  mesh("Left Pillar", (0, 0.8, -0.9), (0.4, 1.6, 0.4), "cube", "#5B5560"),
                  mesh("Right Pillar", (0, 0.8, 0.9), (0.4, 1.6, 0.4), "cube", "#5B5560"),
                  mesh("Lintel", (0, 1.75, 0), (0.5, 0.3, 2.3), "cube", "#4A4450"),
                  mesh("Rift", (0.05, 0.8, 0), (0.05, 1.5, 1.4), "cube", "#6A2BA8")]}
    pad = mesh("%s Spawn Pad" % name, (x, 0.065, z), (1.1, 0.01, 1.1), "cylinder", "#9A7FC0")
    point = {"name": "Spawn %s" % name, "id": "spawn%d" % index, "position": [x, 0, z]}
    return [portal, pad, point]


def first_direction(route):
    (x0, z0), (x1, z1) = route[0], route[1]
    return (sign(x1 - x0), sign(z1 - z0))


def pick_slots(path, blocked, count):
    """Free even cells beside the path, those that see the most tiles first, at least 4 apart."""
    candidates = []
    xs = [c[0] for c in path]
    zs = [c[1] for c in path]
    for x in range(min(xs) - 2, max(xs) + 3, 2):
        for z in range(min(zs) - 2, max(zs) + 3, 2):
            if (x, z) in path or (x, z) in blocked:
                continue
            near = sum(1 for c in path if abs(c[0] - x) <= 2 and abs(c[1] - z) <= 2)
            reach = sum(1 for c in path if (c[0] - x) ** 2 + (c[1] - z) ** 2 <= 7 ** 2)
            if near >= 2:
                candidates.append((-reach, -near, x, z))
    candidates.sort()
    chosen = []
    for _, _, x, z in candidates:
        if all(abs(x - cx) + abs(z - cz) >= 4 for cx, cz in chosen):
            chosen.append((x, z))
        if len(chosen) == count:
            break
    return sorted(chosen, key=lambda c: (c[1], c[0]))


def scenery(rng, path, slots, props, bounds):
    (x0, z0), (x1, z1) = bounds
    items = []
    taken = list(path) + list(slots) + list(props)
    attempts = 0
    while len(items) < 22 and attempts < 2000:
        attempts += 1
        x = round(rng.uniform(x0 - 3, x1 + 3), 1)
        z = round(rng.uniform(z0 - 2, z1 + 3), 1)
        if any(abs(x - cx) < 2.0 and abs(z - cz) < 2.0 for cx, cz in taken):
            continue
        taken.append((x, z))
        if rng.random() < 0.7:
            s = round(rng.uniform(0.85, 1.25), 2)
            items.append({"instance": "templates/map/tree.json", "name": "Tree %d" % (len(items) + 1),
                          "position": [x, 0, z], "scale": [s, s, s]})
        else:
            items.append({"instance": "templates/map/rock.json", "name": "Rock %d" % (len(items) + 1),
                          "position": [x, 0, z], "rotation": [0, rng.randrange(0, 360, 5), 0]})
    return {"name": "Scenery", "children": items}


def build(level, layout):
    rng = random.Random(layout["seed"])
    routes = layout["routes"]
    order, successors = build_network(routes)
    path = set(order)
    ends = [c for c in order if not successors[c]]
    assert len(ends) == 1, "level %d: one goal tile, not %s" % (level, ends)
    end = ends[0]
    last = routes[0][-2]
    end_dir = (sign(end[0] - last[0]), sign(end[1] - last[1]))

    starts = []
    for route in routes:
        if route[0] not in [s for s, _ in starts]:
            starts.append((route[0], first_direction(route)))

    children = [path_objects(order, successors)]
    blocked = set()
    props = []
    for cell in layout["gates"]:
        prev = next(a for a in order if cell in successors[a])
        direction = (sign(cell[0] - prev[0]), sign(cell[1] - prev[1]))
        gate, cells = gate_object(cell, direction, path)
        children.append(gate)
        blocked.update(cells)
        props.extend(cells)
    children.extend(goal_objects(end, end_dir))
    keep_cells = [(end[0] + k * end_dir[0], end[1] + k * end_dir[1]) for k in (2, 4)]
    blocked.update(keep_cells)
    props.extend(keep_cells + [(end[0] + 2 * end_dir[0] + 2 * end_dir[1], end[1] + 2 * end_dir[1] + 2 * end_dir[0]),
                               (end[0] + 2 * end_dir[0] - 2 * end_dir[1], end[1] + 2 * end_dir[1] - 2 * end_dir[0])])
    spawn_refs = []
    for index, (start, direction) in enumerate(starts):
        children.extend(portal_objects(start, direction, index))
        behind = (start[0] - 2 * direction[0], start[1] - 2 * direction[1])
        blocked.update([behind, start])
        props.append(behind)
        spawn_refs.append({"object": "spawn%d" % index})

    slots = pick_slots(path, blocked, layout["slots"])
    children.append({"name": "Build Slots", "children": [
        {"instance": SLOT, "name": "Slot %d" % (i + 1), "position": [x, 0, z]} for i, (x, z) in enumerate(slots)]})

    # What the camera must show: every tile, slot, portal and the keep, with their heights.
    points = list(path) + slots + props
    xs = [p[0] for p in points]
    zs = [p[1] for p in points]
    lo = (min(xs) - 1.4, min(zs) - 1.4)
    hi = (max(xs) + 1.4, max(zs) + 1.4)
    center = [round((lo[0] + hi[0]) / 2, 2), 1.0, round((lo[1] + hi[1]) / 2, 2)]
    size = [round(hi[0] - lo[0], 2), 2.0, round(hi[1] - lo[1], 2)]

    ground = mesh("Ground", (center[0], 0, center[2]), (round(size[0] / 10 + 0.8, 2), 1, round(size[2] / 10 + 0.8, 2)), "plane",
                  layout["ground"])
    # Far past the bounds, so no sky shows beside or behind the field at any screen shape.
    meadow = mesh("Meadow", (center[0], -0.02, center[2]), (40, 1, 40), "plane", layout["meadow"])
    children = [meadow, ground] + children + [scenery(rng, path, slots, props, (lo, hi))]

    return {"template": {"name": layout["name"], "components": [
        {"type": "LevelMap", "fields": {"spawnPoints": spawn_refs, "boundsCenter": center, "boundsSize": size}}],
        "children": children}}


def write(path, template):
    # One object per line where it carries weight, so diffs of the maps stay readable.
    root = template["template"]
    lines = ['{"template": {"name": %s, "components": %s, "children": [' % (
        json.dumps(root["name"]), json.dumps(root["components"]))]
    groups = []
    for child in root["children"]:
        if "children" in child and child["name"] in ("Path", "Build Slots", "Scenery"):
            inner = ",\n    ".join(json.dumps(c) for c in child["children"])
            groups.append('  {"name": %s, "children": [\n    %s]}' % (json.dumps(child["name"]), inner))
        else:
            groups.append("  " + json.dumps(child))
    lines.append(",\n".join(groups))
    lines.append("]}}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(assets, "templates", "map")
    os.makedirs(out, exist_ok=True)
    for level, layout in sorted(LAYOUTS.items()):
        write(os.path.join(out, "level%d_map.json" % level), build(level, layout))
    print("make_maps: %d maps in %s" % (len(LAYOUTS), out))


if __name__ == "__main__":
    main()
