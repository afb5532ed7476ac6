#!/usr/bin/env python3
"""Makes the example files: a headerless 12-bit colour set (col.kcf) and a headered 4-bit
cell of a sun on a sky (sun.cel, 32 x 32 at offset 8, 4). Run it in this folder."""
import math

# Group 0 is the one pixspill shows; the other nine groups are darker copies of it, as a
# colour set of 10 palettes usually holds.
base = [
    (0, 0, 0), (3, 6, 12), (5, 9, 14), (8, 11, 15),   # sky, dark to light
    (15, 15, 8), (15, 13, 3), (15, 10, 1), (13, 6, 0),  # sun, light to dark
    (15, 15, 15), (10, 10, 10), (6, 6, 6), (2, 2, 2),   # greys
    (2, 10, 3), (1, 7, 2), (9, 5, 2), (15, 0, 15),      # grass, soil, unused magenta
]
kcf = bytearray()
for group in range(10):
    for r, g, b in base:
        r, g, b = (max(0, v - group) for v in (r, g, b))
        kcf += bytes([(r << 4) | b, g])
with open("col.kcf", "wb") as f:
    f.write(kcf)

width, height, x_offset, y_offset = 32, 32, 8, 4
rows = []
for y in range(height):
    row = []
    for x in range(width):
        d = math.hypot(x - 15.5, y - 13.5)
        if y >= 26:
            index = 12 if (x + y) % 5 else 13
        elif d < 5:
            index = 4
        elif d < 7:
            index = 5
        elif d < 8.5:
            index = 6
        elif d < 9.5 and (int(math.degrees(math.atan2(y - 13.5, x - 15.5))) // 15) % 2:
            index = 7
        else:
            index = 1 + min(2, y // 9)
        row.append(index)
    rows.append(row)
cel = bytearray(b"KiSS" + bytes([32, 4, 0, 0]))
for value in (width, height, x_offset, y_offset):
    cel += value.to_bytes(2, "little")
cel += bytes(16)
for row in rows:
    for i in range(0, width, 2):
        cel.append((row[i] << 4) | row[i + 1])
with open("sun.cel", "wb") as f:
    f.write(cel)
