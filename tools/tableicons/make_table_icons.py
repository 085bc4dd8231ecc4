#!/usr/bin/env python3
"""Draws the floor plan's table icons and the selection frame into resources/files/Graphics/.

Each icon is a table seen from above with its chairs: Table_01 .. Table_08 are eight table
shapes, drawn once per status folder in that status's colour (Normal free, NA preparing,
Busy busy, Rent reserved) and once larger for the lists (Large). The files are ICO files
holding one PNG picture. The selection frame is a PNG with a clear middle, stretched around
the selected tile. Shapes are discs and rounded rectangles, drawn with 4 x 4 supersampling.
Run it again after changing a drawing: python3 tools/tableicons/make_table_icons.py
"""
import math
import os
import struct
import sys
import zlib

SS = 4

# (table top, table edge, chair) colours per folder
PALETTES = {
    "Normal": ((120, 200, 120), (40, 120, 50), (70, 150, 80)),
    "NA": ((245, 200, 110), (180, 120, 20), (210, 150, 50)),
    "Busy": ((235, 110, 100), (160, 30, 30), (190, 60, 55)),
    "Rent": ((180, 150, 225), (90, 60, 150), (120, 90, 180)),
    "Large": ((150, 185, 230), (40, 80, 150), (80, 115, 185)),
}
SIZES = {"Large": 96}
DEFAULT_SIZE = 48


def disc(cx, cy, r):
    return (cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return (x0, y0, x1, y1), inside


def grown(shape_fn, args, d):
    """The same shape made larger by d on every side (for an outline drawn beneath)."""
    if shape_fn is disc:
        cx, cy, r = args
        return disc(cx, cy, r + d)
    x0, y0, x1, y1, r = args
    return rounded(x0 - d, y0 - d, x1 + d, y1 + d, r + d)


class Canvas:
    def __init__(self, width, height=None):
        self.w = width
        self.h = height or width
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, shape, colour, alpha=1.0):
        (x0, y0, x1, y1), inside = shape
        n = self.w
        for py in range(max(0, int(y0) - 1), min(self.h, int(math.ceil(y1)) + 1)):
            for px in range(max(0, int(x0) - 1), min(n, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SS * SS)
                p = self.px[py * n + px]
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
                p[3] = out_a

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes((round(r), round(g), round(b), round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico(png, size):
    entry_size = 0 if size >= 256 else size
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", entry_size, entry_size, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


# Every design on a 48-unit grid: the table (disc or rounded rectangle) and its chairs.
def chairs_around_disc(cx, cy, r, count, start=0.0):
    out = []
    for i in range(count):
        a = start + 2 * math.pi * i / count
        out.append((disc, (cx + (r + 6) * math.cos(a), cy + (r + 6) * math.sin(a), 4.5)))
    return out


def chair_row(x0, x1, y, count, w=8, h=6):
    step = (x1 - x0) / count
    return [(rounded, (x0 + step * (i + 0.5) - w / 2, y - h / 2, x0 + step * (i + 0.5) + w / 2, y + h / 2, 2))
            for i in range(count)]


def chair_col(y0, y1, x, count, w=6, h=8):
    step = (y1 - y0) / count
    return [(rounded, (x - w / 2, y0 + step * (i + 0.5) - h / 2, x + w / 2, y0 + step * (i + 0.5) + h / 2, 2))
            for i in range(count)]


DESIGNS = {
    1: ((disc, (24, 24, 10)), chairs_around_disc(24, 24, 10, 2)),                       # small round, 2 seats
    2: ((rounded, (13, 13, 35, 35, 3)), chair_row(13, 35, 7, 1) + chair_row(13, 35, 41, 1) +
        chair_col(13, 35, 7, 1) + chair_col(13, 35, 41, 1)),                             # square, 4 seats
    3: ((disc, (24, 24, 12)), chairs_around_disc(24, 24, 12, 4, math.pi / 4)),           # round, 4 seats
    4: ((rounded, (8, 15, 40, 33, 3)), chair_row(8, 40, 9, 3) + chair_row(8, 40, 39, 3)),  # long, 6 seats
    5: ((rounded, (5, 16, 43, 32, 3)), chair_row(5, 43, 10, 4) + chair_row(5, 43, 38, 4)),  # banquet, 8 seats
    6: ((rounded, (6, 18, 42, 28, 4)), [(disc, (12 + 8 * i, 36, 4)) for i in range(4)]),   # bar counter, stools
    7: ((disc, (24, 24, 13)), chairs_around_disc(24, 24, 13, 6, math.pi / 6)),           # round, 6 seats
    8: ((rounded, (16, 16, 32, 32, 2)),
        [(rounded, (6, 6, 42, 12, 3)), (rounded, (6, 6, 12, 42, 3))]),                   # corner sofa
}


def scaled(shape_fn, args, k):
    if shape_fn is disc:
        cx, cy, r = args
        return shape_fn, (cx * k, cy * k, r * k)
    x0, y0, x1, y1, r = args
    return shape_fn, (x0 * k, y0 * k, x1 * k, y1 * k, r * k)


def draw_icon(number, folder):
    size = SIZES.get(folder, DEFAULT_SIZE)
    k = size / 48
    top, edge, chair = PALETTES[folder]
    table, chairs = DESIGNS[number]
    c = Canvas(size)
    for fn, args in chairs:
        fn, args = scaled(fn, args, k)
        c.fill(fn(*args), chair)
    fn, args = scaled(*table, k)
    c.fill(grown(fn, args, 1.5 * k), edge)
    c.fill(fn(*args), top)
    # a soft highlight on the top-left of the table top
    hx0, hy0, hx1, hy1 = fn(*args)[0]
    c.fill(disc(hx0 + (hx1 - hx0) * 0.35, hy0 + (hy1 - hy0) * 0.35, min(hx1 - hx0, hy1 - hy0) * 0.18),
           (255, 255, 255), 0.35)
    return ico(c.png(), size)


def selection_frame():
    """84 x 93: a rounded blue border, two pixels wide, around a faintly tinted middle."""
    w, h = 84, 93
    c = Canvas(w, h)
    c.fill(rounded(0.5, 0.5, w - 0.5, h - 0.5, 8), (30, 110, 220))
    border = c.px
    middle = Canvas(w, h)
    middle.fill(rounded(2.5, 2.5, w - 2.5, h - 2.5, 6), (0, 0, 0))
    # the middle's coverage cuts the border out, leaving a faint tint behind
    for i, p in enumerate(border):
        cut = middle.px[i][3]
        p[3] = p[3] * (1 - cut) + 0.08 * cut
    return c.png()


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "files", "Graphics")
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(root)
    for folder in PALETTES:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for number in DESIGNS:
            with open(os.path.join(root, folder, "Table_%02d.ico" % number), "wb") as f:
                f.write(draw_icon(number, folder))
    with open(os.path.join(root, "SelectionFrame.png"), "wb") as f:
        f.write(selection_frame())


if __name__ == "__main__":
    main()
