#!/usr/bin/env python3
"""Draws the program icon, a bit rate gauge, as a 32 x 32 16-colour .ico.

Run from the repository root: python3 res/make_icon.py (writes res/ondrel.ico).
"""
import math
import struct
import sys

SIZE = 32
# The 16 standard Windows colours, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, RED, GREY, BLUE, WHITE = 0, 4, 9, 8, 12, 15


def pixel(x, y):
    """Colour index at (x, y) with y downwards, or None for transparent."""
    cx, cy = 15.5, 17.5
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 15.5:
        return None
    if r > 14.2:
        return DARK_BLUE
    angle = math.degrees(math.atan2(-dy, dx))  # 0 = right, 90 = up
    # A scale from 200 to -20 degrees: blue, with the last stretch red.
    if 10.5 < r < 13.5 and -20 <= angle <= 200 or (10.5 < r < 13.5 and angle <= -160):
        return RED if -20 <= angle <= 20 else BLUE
    # The needle, pointing up and to the right, on a hub.
    needle = math.radians(55)
    along = dx * math.cos(needle) - dy * math.sin(needle)
    across = dx * math.sin(needle) + dy * math.cos(needle)
    if r < 2.5:
        return BLACK
    if 0 <= along <= 11 and abs(across) < 1.2:
        return BLACK
    if y > 26 and abs(dx) < 7:
        return GREY
    return WHITE


def icon():
    xor_rows, and_rows = [], []
    for y in range(SIZE - 1, -1, -1):  # bitmaps are stored bottom-up
        colours = [pixel(x, y) for x in range(SIZE)]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            hi, lo = (c or 0 for c in colours[x:x + 2])
            xor.append(hi << 4 | lo)
        mask = 0
        for c in colours:
            mask = mask << 1 | (c is None)
        xor_rows.append(bytes(xor))
        and_rows.append(struct.pack('>I', mask))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'res/ondrel.ico'
    with open(out, 'wb') as f:
        f.write(icon())
