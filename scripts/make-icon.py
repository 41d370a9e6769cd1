#!/usr/bin/env python3
"""Draws the program's icon: one 32x32 image in the 16 standard colours.

A dark-blue round badge with a white pulse line across it: a watch kept on
something that should stay alive. Writes res/quorvial.ico.
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 32
# The 16 standard Windows colours by index, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
DARK_BLUE, GREY, LIME, BLUE, WHITE = 4, 8, 10, 12, 15

# The pulse: flat, a sharp spike up and down, flat again.
PULSE = [(2, 17), (10, 17), (13, 9), (16, 24), (19, 13), (21, 17), (29, 17)]


def on_segment(x, y, a, b, width):
    (x1, y1), (x2, y2) = a, b
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
    px, py = x1 + t * dx, y1 + t * dy
    return math.hypot(x - px, y - py) <= width


def pixel(x, y):
    """Colour index, or None where the icon is transparent."""
    cx = cy = 15.5
    r = math.hypot(x - cx, y - cy)
    if r > 15.5:
        return None
    cx_, cy_ = x + 0.5, y + 0.5
    if any(on_segment(cx_, cy_, a, b, 1.3) for a, b in zip(PULSE, PULSE[1:])):
        return WHITE
    if r > 14.0:
        return GREY
    if r > 12.8:
        return LIME
    return BLUE if y < 16 else DARK_BLUE


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "res" / "quorvial.ico")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        for x in range(0, SIZE, 2):
            hi, lo = row[x] or 0, row[x + 1] or 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(icondir + entry + image)


if __name__ == "__main__":
    main()
