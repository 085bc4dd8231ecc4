#!/usr/bin/env python3
"""Draws the button glyphs of the forms (24 x 24, 32-bit BMP with alpha) into resources/imgs/.

Every glyph is a few filled shapes: polygons, discs and rings, drawn with 4 x 4 supersampling.
Run it again after changing a drawing: python3 tools/glyphs/make_glyphs.py
"""
import math
import os
import struct
import sys

SIZE = 24
SS = 4  # subsamples per pixel side

BLUE = (30, 90, 190)
GREEN = (30, 150, 60)
RED = (200, 40, 40)
ORANGE = (230, 140, 20)
GOLD = (220, 170, 30)
GREY = (90, 90, 100)
WHITE = (255, 255, 255)
NAVY = (20, 40, 110)


def inside_polygon(x, y, pts):
    hit = False
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xc:
                hit = not hit
    return hit


def polygon(*pts):
    return lambda x, y: inside_polygon(x, y, pts)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in, gap=None):
    def test(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d <= r_out * r_out):
            return False
        if gap:
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            lo, hi = gap
            if lo <= a <= hi:
                return False
        return True
    return test


def rect(x1, y1, x2, y2):
    return polygon((x1, y1), (x2, y1), (x2, y2), (x1, y2))


def bar(x1, y1, x2, y2, w):
    """A thick line from (x1, y1) to (x2, y2)."""
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * w / 2, dx / length * w / 2
    return polygon((x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny))


def render(layers):
    """layers: list of (shape, colour); later layers paint over earlier ones."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SS * SS
            a = acc[3] / n
            if acc[3]:
                row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    """32-bit BMP with a BITMAPV4HEADER and an alpha mask, rows bottom-up."""
    h = len(pixels)
    w = len(pixels[0])
    data = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            data += bytes((round(b), round(g), round(r), round(a * 255)))
    header_size = 108
    offset = 14 + header_size
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', header_size, w, h, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    masks = struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    cs = struct.pack('<I', 0x73524742) + bytes(36) + struct.pack('<III', 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(file_header + info + masks + cs + data)


def arrow_left(colour):
    return [(polygon((4, 12), (13, 4), (13, 9), (20, 9), (20, 15), (13, 15), (13, 20)), colour)]


def arrow_right(colour):
    return [(polygon((20, 12), (11, 4), (11, 9), (4, 9), (4, 15), (11, 15), (11, 20)), colour)]


def coin(sign_colour, sign):
    layers = [(disc(12, 12, 9), GOLD), (ring(12, 12, 9, 7.8), (170, 120, 10))]
    layers.append((rect(7.5, 11, 16.5, 13.5), sign_colour))
    if sign == '+':
        layers.append((rect(10.8, 7.5, 13.2, 16.5), sign_colour))
    return layers


GLYPHS = {
    'Up': [(polygon((12, 3), (20, 12), (15, 12), (15, 20), (9, 20), (9, 12), (4, 12)), BLUE)],
    'Down': [(polygon((12, 21), (20, 12), (15, 12), (15, 4), (9, 4), (9, 12), (4, 12)), BLUE)],
    'Prev': [(polygon((6, 12), (17, 4), (17, 20)), BLUE)],
    'Next': [(polygon((18, 12), (7, 4), (7, 20)), BLUE)],
    'First': [(rect(4, 4, 7, 20), BLUE), (polygon((8, 12), (19, 4), (19, 20)), BLUE)],
    'Last': [(rect(17, 4, 20, 20), BLUE), (polygon((16, 12), (5, 4), (5, 20)), BLUE)],
    'add': [(rect(10, 4, 14, 20), GREEN), (rect(4, 10, 20, 14), GREEN)],
    'Edit': [(bar(6, 18, 18, 6, 5), ORANGE), (polygon((3.5, 20.5), (4.5, 15.5), (8.5, 19.5)), GREY),
             (bar(16.5, 7.5, 19, 5, 5), RED)],
    'Delete2': [(bar(5, 5, 19, 19, 4), RED), (bar(19, 5, 5, 19, 4), RED)],
    'OK2': [(polygon((3, 13), (6, 10), (10, 14), (18, 5), (21, 8), (10, 20)), GREEN)],
    'cancel': [(ring(12, 12, 9, 6.5), RED), (bar(6, 6, 18, 18, 3), RED)],
    'save': [(rect(4, 4, 20, 20), BLUE), (rect(7, 4, 17, 10), WHITE), (rect(13, 5, 15.5, 9), BLUE),
             (rect(7, 13, 17, 20), (220, 225, 235))],
    'Exit': [(rect(4, 3, 13, 21), GREY), (rect(6, 5, 11, 19), WHITE),
             (polygon((21, 12), (15, 6), (15, 10), (9, 10), (9, 14), (15, 14), (15, 18)), RED)],
    'Search': [(ring(10, 10, 6.5, 4.3), NAVY), (disc(10, 10, 4.3), (200, 225, 245)), (bar(14, 14, 20, 20, 3.5), NAVY)],
    'Print': [(rect(7, 3, 17, 10), WHITE), (ring(12, 6.5, 0, 0), GREY), (rect(3, 9, 21, 17), GREY),
              (rect(7, 14, 17, 21), WHITE), (rect(9, 16, 15, 17), GREY), (rect(9, 18.5, 15, 19.5), GREY),
              (disc(18, 11.5, 1), GREEN)],
    'Refresh': [(ring(12, 12, 8, 5.5, gap=(20, 70)), GREEN), (polygon((14, 3), (21, 5), (17, 11)), GREEN)],
    'Stop': [(polygon(*[(12 + 9 * math.cos(math.radians(22.5 + 45 * i)), 12 + 9 * math.sin(math.radians(22.5 + 45 * i)))
                        for i in range(8)]), RED), (rect(7, 10.8, 17, 13.2), WHITE)],
    'Select': [(rect(3, 3, 21, 21), NAVY), (rect(5, 5, 19, 19), WHITE),
               (polygon((6, 12), (8.5, 9.5), (11, 12), (16, 7), (18.5, 9.5), (11, 17)), GREEN)],
    'Outlay': coin(RED, '-'),
    'collect': coin(GREEN, '+'),
    'visit': [(rect(2, 5, 22, 19), NAVY), (rect(3.5, 6.5, 20.5, 17.5), (235, 240, 250)),
              (disc(8, 11, 2.5), NAVY), (rect(5, 14, 11, 16), NAVY),
              (rect(13, 9, 19, 10.5), GREY), (rect(13, 12, 19, 13.5), GREY)],
    'Pay': [(rect(2, 6, 22, 18), GREEN), (rect(3.5, 7.5, 20.5, 16.5), (200, 235, 200)),
            (ring(12, 12, 3.5, 2), GREEN)],
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, 'resources', 'imgs')
    os.makedirs(out, exist_ok=True)
    names = sys.argv[1:] or sorted(GLYPHS)
    for name in names:
        write_bmp(os.path.join(out, name + '.bmp'), render(GLYPHS[name]))
        print(name)


if __name__ == '__main__':
    main()
