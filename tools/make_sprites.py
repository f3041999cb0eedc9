#!/usr/bin/env python3
"""Draws the game's sprite atlas (assets/sprites/atlas.png) and writes one Sprite data file per
picture beside it (assets/sprites/<name>.json). Standard library only: shapes are sampled 4 x 4
per pixel for smooth edges, and the PNG is written with zlib and struct.

One atlas keeps every sprite of the match on one texture, so the world's quads (muzzle flashes,
coin pop-ups) and the overlay's icons do not break draw batches by texture.

    python3 tools/make_sprites.py [ASSETS_DIR]
"""
import json
import math
import os
import struct
import sys
import zlib

CELL = 64                # pixels per cell; a picture spans one or more cells
COLUMNS, ROWS = 4, 13    # atlas layout, top row first (rows 7 to 12 partly free for the menu's art)
PIXELS_PER_UNIT = CELL * 2  # a one-cell picture is half a world unit across
SUPERSAMPLE = 4


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


# Each picture is a function of (u, v) in [-1, 1] (v up) giving straight-alpha RGBA in 0..1.

def muzzle(frame):
    spikes, reach, core = [(6, 0.78, 0.46), (8, 0.98, 0.58), (6, 0.86, 0.36)][frame]
    fade = [1.0, 1.0, 0.55][frame]

    def shade(u, v):
        r = math.hypot(u, v)
        a = math.atan2(v, u)
        # A star: the edge swings between the core and the spike tips.
        edge = core + (reach - core) * (0.5 + 0.5 * math.cos(spikes * a + frame)) ** 1.3
        if r > edge:
            return (0, 0, 0, 0)
        t = clamp01(r / edge)
        hot = (1.0, 0.98, 0.85, 1.0)
        warm = (1.0, 0.62, 0.12, 0.0)
        c = mix(hot, warm, t ** 2.2)
        return (c[0], c[1], c[2], clamp01(c[3] * fade + (1 - t) * 0.3))
    return shade


def coin(u, v):
    r = math.hypot(u, v)
    if r > 0.92:
        return (0, 0, 0, 0)
    rim = (0.72, 0.46, 0.08, 1)
    face = (1.0, 0.80, 0.22, 1)
    c = rim if r > 0.78 or 0.52 < r < 0.6 else face
    # A soft highlight towards the upper left.
    shine = clamp01(1 - math.hypot(u + 0.35, v - 0.35) / 0.45) * 0.5
    return (min(1, c[0] + shine), min(1, c[1] + shine), min(1, c[2] + shine), 1)


def heart(u, v):
    x, y = u * 1.25, v * 1.25 + 0.15
    inside = (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0
    if not inside:
        return (0, 0, 0, 0)
    shine = clamp01(1 - math.hypot(u + 0.38, v - 0.30) / 0.32) * 0.55
    return (min(1, 0.90 + shine), 0.16 + shine, 0.22 + shine, 1)


def flag(u, v):
    white = (1, 1, 1, 1)
    if -0.72 < u < -0.56 and -0.9 < v < 0.85:
        return white
    # The cloth: a pennant with a wavy edge.
    if -0.56 <= u < 0.8:
        t = (u + 0.56) / 1.36
        top = 0.82 - 0.08 * math.sin(t * 6.0)
        bottom = 0.05 + 0.38 * t - 0.08 * math.sin(t * 6.0)
        if bottom < v < top:
            return white
    return (0, 0, 0, 0)


def fast_forward(u, v):
    def triangle(x0):
        # Pointing right: from x0 to x0 + 0.78, half height shrinking to 0 at the tip.
        t = (u - x0) / 0.78
        return 0 <= t <= 1 and abs(v) <= 0.7 * (1 - t)
    return (1, 1, 1, 1) if triangle(-0.86) or triangle(-0.06) else (0, 0, 0, 0)


def star(u, v):
    r = math.hypot(u, v)
    a = math.atan2(u, v)  # 0 points up
    sector = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    outer, inner = 0.95, 0.40
    # Distance of the star's edge at this angle: straight lines between tips and notches.
    k = abs(sector - 0.5) * 2
    edge = inner + (outer - inner) * k ** 1.7
    return (1, 1, 1, 1) if r <= edge else (0, 0, 0, 0)


def disc(u, v):
    r = math.hypot(u, v)
    return (1, 1, 1, clamp01((1 - r) * 3))


def rounded_box(u, v, half, radius):
    """Signed distance to a rounded square of half size `half` (negative inside)."""
    qx, qy = abs(u) - half + radius, abs(v) - half + radius
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def badge(face, rim, shine):
    """A level entry's plate: a rounded square with a rim and a lighter upper half."""
    def shade(u, v):
        d = rounded_box(u, v, 0.94, 0.28)
        if d > 0:
            return (0, 0, 0, 0)
        edge = clamp01(-d * 30)  # soft outer edge
        if d > -0.11:
            return (*rim[:3], edge)
        c = mix(face, shine, clamp01((v + 0.1) * 1.4) * 0.55)
        return (c[0], c[1], c[2], 1)
    return shade


def padlock(u, v):
    plate = badge((0.30, 0.33, 0.40, 1), (0.16, 0.18, 0.22, 1), (0.42, 0.45, 0.52, 1))(u, v)
    metal = (0.80, 0.82, 0.86, 1)
    # The shackle: a ring above the body; the body: a rounded block with a keyhole.
    ring = math.hypot(u, v - 0.12)
    if v > 0.12 and 0.22 < ring < 0.36:
        return metal
    if rounded_box(u, v + 0.24, 0.38, 0.08) < 0 and abs(v + 0.24) < 0.30:
        hole = math.hypot(u, v + 0.18) < 0.08 or (abs(u) < 0.035 and -0.40 < v < -0.18)
        return (0.16, 0.18, 0.22, 1) if hole else metal
    return plate


def pause_icon(u, v):
    bar = 0.14 < abs(u) < 0.46 and abs(v) < 0.66
    return (1, 1, 1, 1) if bar else (0, 0, 0, 0)


def gear(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    # Eight teeth: the outer edge steps between the rim and the tooth tips.
    teeth = 0.5 + 0.5 * math.cos(8 * a)
    edge = 0.66 + 0.24 * clamp01((teeth - 0.35) * 4)
    return (1, 1, 1, 1) if 0.28 < r <= edge else (0, 0, 0, 0)


def note(u, v):
    # Two eighth notes joined by a beam.
    heads = any(((u - cx) / 0.26) ** 2 + ((v - cy) / 0.19) ** 2 <= 1 for cx, cy in ((-0.42, -0.52), (0.44, -0.36)))
    stems = (-0.24 < u < -0.12 and -0.52 < v < 0.68) or (0.62 < u < 0.74 and -0.36 < v < 0.84)
    beam_y = 0.68 + (u + 0.24) * (0.16 / 0.98)
    beam = -0.24 < u < 0.74 and beam_y - 0.22 < v < beam_y
    return heads or stems or beam


def speaker(u, v):
    box = -0.86 < u < -0.5 and abs(v) < 0.26
    cone = -0.5 <= u < -0.06 and abs(v) < 0.26 + (u + 0.5) * 1.1
    return box or cone


def slash(u, v):
    # A bar from the upper left to the lower right.
    return abs(u + v) < 0.17 and abs(u - v) < 1.7


def music_on(u, v):
    return (1, 1, 1, 1) if note(u, v) else (0, 0, 0, 0)


def music_off(u, v):
    if slash(u, v):
        return (1, 0.42, 0.35, 1)
    return (1, 1, 1, 0.55) if note(u, v) else (0, 0, 0, 0)


def sound_on(u, v):
    r = math.hypot(u + 0.2, v)
    a = abs(math.atan2(v, u + 0.2))
    waves = u > 0 and a < 0.8 and any(abs(r - w) < 0.09 for w in (0.5, 0.78))
    return (1, 1, 1, 1) if speaker(u, v) or waves else (0, 0, 0, 0)


def sound_off(u, v):
    cross = 0.12 < u < 0.84 and abs(abs(u - 0.48) - abs(v)) < 0.11 and abs(v) < 0.36
    if cross:
        return (1, 0.42, 0.35, 1)
    return (1, 1, 1, 0.55) if speaker(u, v) else (0, 0, 0, 0)


def star_gold(u, v):
    white = star(u, v)
    if white[3] == 0:
        return white
    inner = star(u * 1.25, v * 1.25 + 0.04)[3] > 0
    face = (1.0, 0.84, 0.26, 1) if inner else (0.78, 0.50, 0.08, 1)
    shine = clamp01(1 - math.hypot(u + 0.2, v - 0.3) / 0.4) * 0.35
    return (min(1, face[0] + shine), min(1, face[1] + shine), min(1, face[2] + shine), 1)


def range_ring(u, v):
    # A tower's reach seen from above: a bright rim with a faint fill, one cell across.
    r = math.hypot(u, v)
    if r > 1:
        return (0, 0, 0, 0)
    rim = clamp01(1 - abs(r - 0.93) / 0.07)
    return (1, 1, 1, max(0.22, rim))


def tower_icon(body, trim, top):
    """A build-panel picture of a tower: a plinth in the chain's colour with a trim band and
    the chain's own head drawn by `top`, which returns a colour or None for no paint."""
    def shade(u, v):
        head = top(u, v)
        if head is not None:
            return head
        d = rounded_box(u, v + 0.52, 0.40, 0.12) if abs(u) < 0.82 and -0.95 < v < -0.12 else 1
        if -0.95 < v < -0.12 and abs(u) < 0.72:
            c = trim if -0.52 < v < -0.40 else body
            lit = 0.12 if u < -0.3 else 0.0
            return (min(1, c[0] + lit), min(1, c[1] + lit), min(1, c[2] + lit), 1)
        return (0, 0, 0, 0) if d > 0 else (*body[:3], 1)
    return shade


def twin_gun_head(u, v):
    dark, steel = (0.16, 0.18, 0.24, 1), (0.62, 0.68, 0.78, 1)
    if (abs(u + 0.2) < 0.09 or abs(u - 0.2) < 0.09) and -0.05 < v < 0.88:
        return steel if v < 0.78 else dark
    if math.hypot(u / 1.2, v + 0.08) < 0.4:
        return (0.30, 0.50, 0.86, 1) if v > -0.02 else (0.22, 0.38, 0.70, 1)
    return None


def bolt_head(u, v):
    wood, string, tip = (0.56, 0.36, 0.20, 1), (0.92, 0.90, 0.84, 1), (0.80, 0.84, 0.92, 1)
    # The bow: an arc over the plinth, its string straight across below the bolt's head.
    if abs(math.hypot(u, v + 0.3) - 0.75) < 0.08 and v > -0.02:
        return wood
    if abs(v + 0.02) < 0.03 and abs(u) < 0.72:
        return string
    if abs(u) < 0.06 and -0.1 < v < 0.7:
        return wood
    if 0.7 <= v < 0.95 and abs(u) < (0.95 - v) * 0.7:
        return tip
    return None


def mortar_head(u, v):
    iron, mouth = (0.28, 0.30, 0.34, 1), (0.08, 0.08, 0.10, 1)
    # A squat barrel leaning right, with a dark mouth on its upper end.
    x, y = u * 0.94 - v * 0.34, u * 0.34 + v * 0.94
    if abs(x) < 0.36 and -0.25 < y < 0.62:
        if y > 0.5 and math.hypot(x / 0.36, (y - 0.62) / 0.12) < 1:
            return mouth
        return (0.42, 0.44, 0.50, 1) if x < -0.16 else iron
    if y > 0.55 and math.hypot(x / 0.36, (y - 0.62) / 0.12) < 1:
        return mouth
    return None


# (name, column, row, shade, pivot[, cells spanned in each direction])
PICTURES = [
    ("muzzle_0", 0, 0, muzzle(0), (0.5, 0.5)),
    ("muzzle_1", 1, 0, muzzle(1), (0.5, 0.5)),
    ("muzzle_2", 2, 0, muzzle(2), (0.5, 0.5)),
    ("coin", 3, 0, coin, (0.5, 0.5)),
    ("heart", 0, 1, heart, (0.5, 0.5)),
    ("wave_flag", 1, 1, flag, (0.5, 0.5)),
    ("fast_forward", 2, 1, fast_forward, (0.5, 0.5)),
    ("star", 3, 1, star, (0.5, 0.5)),
    ("level_open", 0, 2, badge((0.16, 0.52, 0.40, 1), (0.06, 0.22, 0.17, 1), (0.36, 0.74, 0.56, 1)), (0.5, 0.5), 2),
    ("level_locked", 2, 2, padlock, (0.5, 0.5), 2),
    ("pause", 0, 4, pause_icon, (0.5, 0.5)),
    ("gear", 1, 4, gear, (0.5, 0.5)),
    ("star_gold", 2, 4, star_gold, (0.5, 0.5), 2),
    ("music_on", 0, 5, music_on, (0.5, 0.5)),
    ("music_off", 1, 5, music_off, (0.5, 0.5)),
    ("sound_on", 0, 6, sound_on, (0.5, 0.5)),
    ("sound_off", 1, 6, sound_off, (0.5, 0.5)),
    ("range_ring", 2, 6, range_ring, (0.5, 0.5)),
    ("tower_twin_gun", 3, 6, tower_icon((0.24, 0.50, 0.84, 1), (1.0, 0.82, 0.23, 1), twin_gun_head), (0.5, 0.5)),
    ("tower_bolt_thrower", 2, 11, tower_icon((0.54, 0.31, 0.82, 1), (1.0, 0.82, 0.23, 1), bolt_head), (0.5, 0.5)),
    ("tower_mortar", 3, 11, tower_icon((0.75, 0.34, 0.23, 1), (1.0, 0.82, 0.23, 1), mortar_head), (0.5, 0.5)),
]


def span(picture):
    return picture[5] if len(picture) > 5 else 1


def render():
    width, height = COLUMNS * CELL, ROWS * CELL
    pixels = bytearray(width * height * 4)
    n = SUPERSAMPLE
    for picture in PICTURES:
        _, col, row, shade, _ = picture[:5]
        size = CELL * span(picture)
        for py in range(size):
            for px in range(size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(n):
                    for sx in range(n):
                        u = ((px + (sx + 0.5) / n) / size) * 2 - 1
                        v = 1 - ((py + (sy + 0.5) / n) / size) * 2
                        r, g, b, a = shade(u, v)
                        # Premultiply while averaging so that clear samples do not darken edges.
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                a = acc[3] / (n * n)
                rgb = [acc[i] / acc[3] if acc[3] > 0 else 0 for i in range(3)]
                x, y = col * CELL + px, row * CELL + py
                i = (y * width + x) * 4
                pixels[i:i + 4] = bytes(int(round(clamp01(c) * 255)) for c in (*rgb, a))
    return width, height, pixels


def write_png(path, width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(assets, "sprites")
    os.makedirs(out, exist_ok=True)
    width, height, pixels = render()
    write_png(os.path.join(out, "atlas.png"), width, height, pixels)
    for picture in PICTURES:
        name, col, row, _, pivot = picture[:5]
        cells = span(picture)
        # Sprite rectangles count rows from the bottom of the texture.
        rect = {"x": col * CELL, "y": (ROWS - row - cells) * CELL, "width": CELL * cells, "height": CELL * cells}
        asset = {"asset": "Sprite", "name": name,
                 "fields": {"texture": {"asset": "sprites/atlas.png"}, "rect": rect,
                            "pivot": list(pivot), "pixelsPerUnit": PIXELS_PER_UNIT}}
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write(json.dumps(asset) + "\n")
    print("make_sprites: %d sprites in %s" % (len(PICTURES), out))


# --- Menu art ------------------------------------------------------------------------------

def menu_keep(u, v):
    """The menu's emblem: a keep between two towers, its gate barred by a striped toll bar."""
    stone, dark, shade = (0.66, 0.68, 0.74, 1), (0.22, 0.24, 0.30, 1), (0.48, 0.50, 0.58, 1)
    def merlons(x0, x1, top, n):
        w = (x1 - x0) / (2 * n - 1)
        return x0 <= u <= x1 and top <= v <= top + 0.12 and int((u - x0) / w) % 2 == 0
    flag = 0.04 <= u <= 0.42 and 0.66 <= v <= 0.92 and v - 0.66 <= 0.26 * (1 - (u - 0.04) / 0.38) * 2 \
        and 0.92 - v <= 0.26 * (1 - (u - 0.04) / 0.38) * 2
    if flag:
        return (1.0, 0.82, 0.29, 1)
    if -0.02 <= u <= 0.04 and 0.46 <= v <= 0.94:
        return dark
    bar = -0.64 <= v <= -0.55 and 0.10 <= u <= 0.86
    if bar:
        return (0.86, 0.22, 0.18, 1) if int((u - 0.10) / 0.12) % 2 == 0 else (0.96, 0.94, 0.90, 1)
    if 0.80 <= u <= 0.88 and -0.78 <= v <= -0.50:
        return dark
    gate = abs(u) <= 0.16 and (v <= -0.36 or math.hypot(u, v + 0.36) <= 0.16) and v >= -0.78
    keep = (abs(u) <= 0.36 and -0.78 <= v <= 0.34) or merlons(-0.36, 0.36, 0.34, 4)
    towers = any(x0 <= u <= x0 + 0.32 and -0.78 <= v <= 0.12 or merlons(x0, x0 + 0.32, 0.12, 2)
                 for x0 in (-0.80, 0.48))
    if gate and keep:
        return dark
    window = any(abs(u - x) <= 0.035 and 0.0 <= v <= 0.16 for x in (-0.18, 0.18, -0.64, 0.64))
    if (keep or towers) and window:
        return dark
    if keep or towers:
        edge = 0.92 if int((v + 1) / 0.14) % 2 == 0 else 1.0  # courses of stone
        c = mix(shade, stone, clamp01((v + 0.8) / 1.2)) if keep else shade
        return (c[0] * edge, c[1] * edge, c[2] * edge, 1)
    ground = (u / 1.0) ** 2 + ((v + 0.86) / 0.14) ** 2 <= 1
    if ground:
        return (0.20, 0.40, 0.26, 1)
    return (0, 0, 0, 0)


def star_missing(u, v):
    """A star not earned yet: the gold star's shape, dark with a lighter rim."""
    if star(u, v)[3] == 0:
        return (0, 0, 0, 0)
    inner = star(u * 1.25, v * 1.25 + 0.04)[3] > 0
    return (0.20, 0.23, 0.30, 1) if inner else (0.46, 0.50, 0.58, 1)


PICTURES.append(("menu_keep", 0, 7, menu_keep, (0.5, 0.5), 4))
PICTURES.append(("star_missing", 0, 11, star_missing, (0.5, 0.5), 2))
ROWS = 13


if __name__ == "__main__":
    main()
