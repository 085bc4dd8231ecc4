#!/usr/bin/env python3
"""Draws the program's logo (a plate with a fork and a knife, 96 x 64) as resources/imgs/LOGO.GIF.

The GIF is written with a fixed palette and plain 9-bit LZW codes (a clear code before the
table fills), which every decoder reads. Run again after changing the drawing:
python3 tools/logo/make_logo.py
"""
import os
import struct

W, H = 96, 64
PALETTE = [(255, 255, 255), (230, 140, 20), (250, 240, 225), (90, 90, 100)]  # white, orange, plate, grey


def pixel(x, y):
    cx, cy = W / 2, H / 2
    d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
    # fork on the left, knife on the right
    if 14 <= x <= 17 and 10 <= y <= 54:
        return 3
    if 10 <= x <= 21 and 10 <= y <= 22 and (x - 10) % 4 != 3:
        return 3
    if 78 <= x <= 82 and 10 <= y <= 54:
        return 3
    if d2 <= 25 ** 2:
        return 2 if d2 <= 18 ** 2 else 1
    return 0


def lzw_literals(indices, min_code_size=8):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    codes, run = [clear], 0
    for i in indices:
        codes.append(i)
        run += 1
        if run == 250:  # restart before the decoder's table would need 10-bit codes
            codes.append(clear)
            run = 0
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def main():
    pal = PALETTE + [(0, 0, 0)] * (256 - len(PALETTE))
    data = lzw_literals([pixel(x, y) for y in range(H) for x in range(W)])
    gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF7, 0, 0))
    for r, g, b in pal:
        gif += bytes((r, g, b))
    gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0) + b"\x08"
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        gif += bytes((len(block),)) + block
    gif += b"\x00\x3B"
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "resources", "imgs", "LOGO.GIF"), "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
