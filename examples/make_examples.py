#!/usr/bin/env python3
"""Makes the example files: a headerless 12-bit colour set (col.kcf), a headered 4-bit cell
of a sun on a sky (sun.cel, 32 x 32 at offset 8, 4), a headered 24-bit colour file of the
same palette at dusk (sun24.kcf), and a small doll set in doll/ (doll.cnf, its cells and two
colour files). Run it in this folder."""
import argparse
import math
import os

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

# A small doll set in doll/: a body (4-bit) through body.kcf, a shirt (4-bit, body.kcf) on
# page 0, a dress (8-bit, clothes.kcf) on page 1 and a translucent veil (32-bit) on both pages.
# Page 0 is drawn in palette group 0 (day), page 1 in group 1 (dusk). doll.cnf has MS-DOS line
# ends and names some files in another case than they have here.
os.makedirs("doll", exist_ok=True)


def cell_file(bits, width, height, x_offset, y_offset, rows):
    """A headered cell: rows of indices (4 or 8 bits) or of (r, g, b, alpha) pixels (32)."""
    data = bytearray(b"KiSS" + bytes([33 if bits == 32 else 32, bits, 0, 0]))
    for value in (width, height, x_offset, y_offset):
        data += value.to_bytes(2, "little")
    data += bytes(16)
    for row in rows:
        if bits == 4:
            padded = row + [0] * (len(row) % 2)
            data += bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
        elif bits == 8:
            data += bytes(row)
        else:
            for r, g, b, a in row:
                data += bytes([b, g, r, a])
    return data


def write_doll(name, data):
    with open(os.path.join("doll", name), "wb") as f:
        f.write(data)


# body.kcf: headered, 16 12-bit colours a group, 2 groups. 0 the sky behind the doll, 1-2 skin,
# 3 hair, 4 eyes, 5 mouth, 6 shoes, 7-8 the shirt's stripes.
day = [(12, 13, 15), (15, 12, 10), (13, 9, 7), (6, 3, 1), (1, 2, 6), (12, 3, 4), (3, 2, 2),
       (2, 11, 5), (14, 14, 12)] + [(0, 0, 0)] * 7
dusk = [(3, 2, 6), (11, 8, 8), (8, 5, 6), (3, 1, 1), (1, 1, 4), (8, 2, 4), (1, 1, 1),
        (1, 6, 5), (9, 8, 10)] + [(0, 0, 0)] * 7
body_kcf = bytearray(b"KiSS" + bytes([16, 12, 0, 0]))
body_kcf += (16).to_bytes(2, "little") + (2).to_bytes(2, "little") + bytes(20)
for r, g, b in day + dusk:
    body_kcf += bytes([(r << 4) | b, g])
write_doll("body.kcf", body_kcf)

# clothes.kcf: headered, 256 24-bit colours a group, 2 groups; the dress uses 16-40 (a shade
# from top to hem) and 60 (its dots).
clothes_kcf = bytearray(b"KiSS" + bytes([16, 24, 0, 0]))
clothes_kcf += (256).to_bytes(2, "little") + (2).to_bytes(2, "little") + bytes(20)
for group in range(2):
    table = [(0, 0, 0)] * 256
    for k in range(25):
        table[16 + k] = (230 - 4 * k, 60 + 2 * k, 110 + 3 * k) if group == 0 else \
                        (70 + 2 * k, 50 + k, 160 - 2 * k)
    table[60] = (255, 240, 250) if group == 0 else (200, 190, 120)
    for color in table:
        clothes_kcf += bytes(color)
write_doll("clothes.kcf", clothes_kcf)

# body.cel: 40 x 96 at offset (0, 0).
body = []
for y in range(96):
    row = []
    for x in range(40):
        d = math.hypot(x - 19.5, y - 14)
        index = 0
        if d < 11 and y < 10:
            index = 3
        elif d < 10:
            index = 4 if y == 14 and x in (15, 16, 23, 24) else 5 if y == 19 and 17 <= x <= 22 else 1
        elif 17 <= x <= 22 and 24 <= y < 28:
            index = 1
        elif 10 <= x <= 29 and 28 <= y <= 60:
            index = 2 if x in (10, 29) else 1
        elif (4 <= x <= 9 or 30 <= x <= 35) and 30 <= y <= 62:
            index = 1
        elif (11 <= x <= 18 or 21 <= x <= 28) and 61 <= y <= 95:
            index = 6 if y >= 92 else 1
        row.append(index)
    body.append(row)
write_doll("body.cel", cell_file(4, 40, 96, 0, 0, body))

# shirt.cel: 32 x 22 at offset (4, 28), over the body's chest and upper arms.
shirt = []
for y in range(28, 50):
    row = []
    for x in range(4, 36):
        sleeve = (x <= 9 or x >= 30) and y <= 40
        row.append((7 if (y // 3) % 2 else 8) if sleeve or 10 <= x <= 29 else 0)
    shirt.append(row)
write_doll("shirt.cel", cell_file(4, 32, 22, 4, 28, shirt))

# dress.cel: 36 x 50 at offset (2, 28): a bodice and a skirt that widens to the hem.
dress = []
for y in range(28, 78):
    half = 10 if y < 41 else 10 + (y - 41) * 8 // 36
    row = []
    for x in range(2, 38):
        inside = abs(x - 19.5) < half
        dot = (x + 2 * y) % 9 == 0 and y >= 44
        row.append((60 if dot else 16 + (y - 28) // 2) if inside else 0)
    dress.append(row)
write_doll("dress.cel", cell_file(8, 36, 50, 2, 28, dress))

# veil.cel: 32 x 12 at offset (4, 0), 32-bit: a pale veil over the hair, see-through inside
# (alpha 96) with a denser rim (alpha 176), nothing (alpha 0) outside.
veil = []
for y in range(12):
    row = []
    for x in range(32):
        d = math.hypot((x - 15.5) / 15, (y - 12) / 12)
        if d < 0.85:
            row.append((190, 210, 255, 96))
        elif d < 1.0:
            row.append((255, 255, 255, 176))
        else:
            row.append((0, 0, 0, 0))
    veil.append(row)
write_doll("veil.cel", cell_file(32, 32, 12, 4, 0, veil))

write_doll("doll.cnf", b"\r\n".join([
    b"; A small doll: a body, a shirt on page 0, a dress on page 1, a veil on both.",
    b"; Page 0 is drawn in palette group 0, page 1 in group 1.",
    b"(80,110)",
    b"[0",
    b"%BODY.KCF",
    b"%clothes.kcf",
    b"#3 veil.cel ; 32-bit, through no colour file",
    b"#1 SHIRT.CEL *0 :0",
    b"#2.5 Dress.Cel *1 :1",
    b"#0 body.cel *0",
    b"$0 20,8 20,8 * 20,8",
    b"$1 20,8 *",
    b"  20,8 22,10",
]) + b"\r\n")
