#!/usr/bin/env python3
"""Makes the example files: a headerless 12-bit colour set (col.kcf), a headered 4-bit cell
of a sun on a sky (sun.cel, 32 x 32 at offset 8, 4) and a headered 24-bit colour file of the
same palette at dusk (sun24.kcf). Run it in this folder."""
import argparse
import math

# No options: --help says what the script does instead of rewriting the files.
argparse.ArgumentParser(description=__doc__).parse_args()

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

# The same sixteen entries at dusk, in a headered colour file of one group of 24-bit colours:
# values that the 12-bit packing cannot hold.
dusk = [
    (24, 16, 48), (72, 40, 110), (180, 70, 110), (250, 140, 90),
    (255, 236, 180), (255, 200, 90), (246, 140, 50), (214, 80, 40),
    (250, 250, 250), (168, 168, 168), (100, 100, 100), (36, 36, 36),
    (40, 90, 60), (26, 62, 44), (110, 62, 30), (255, 0, 255),
]
kcf24 = bytearray(b"KiSS" + bytes([16, 24, 0, 0]))
kcf24 += len(dusk).to_bytes(2, "little") + (1).to_bytes(2, "little") + bytes(20)
for color in dusk:
    kcf24 += bytes(color)
with open("sun24.kcf", "wb") as f:
    f.write(kcf24)
