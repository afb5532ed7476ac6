#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: small valid files of each kind, in every layout
the readers know, into corpus/<target>/. Run it from any folder; it rewrites the files."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def le16(value):
    return value.to_bytes(2, "little")


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def kcf_header(bits, colors, groups):
    return b"KiSS" + bytes([16, bits, 0, 0]) + le16(colors) + le16(groups) + bytes(20)


def rgb12(r, g, b):
    return bytes([(r << 4) | b, g])


# Colour files: headerless (10 groups of 16 in 12 bits), headered 12- and 24-bit, several
# groups, no groups, and a full table.
write("color_file", "headerless.kcf",
      b"".join(rgb12(i % 16, (i * 3) % 16, 15 - i % 16) for i in range(160)))
write("color_file", "rgb24.kcf",
      kcf_header(24, 16, 1) + b"".join(bytes([i * 16, 255 - i, i * 7]) for i in range(16)))
write("color_file", "rgb12_groups.kcf",
      kcf_header(12, 4, 3) + b"".join(rgb12(i, 15 - i, i // 2) for i in range(12)))
write("color_file", "no_groups.kcf", kcf_header(24, 16, 0))
write("color_file", "full.kcf",
      kcf_header(24, 256, 1) + b"".join(bytes([i, i ^ 0x55, 255 - i]) for i in range(256)))


def cel_header(bits, width, height, x_offset, y_offset, mark=32):
    return (b"KiSS" + bytes([mark, bits, 0, 0]) + le16(width) + le16(height) + le16(x_offset)
            + le16(y_offset) + bytes(16))


def packed4(indices):
    if len(indices) % 2:
        indices = indices + [0]
    return bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))


# Colour files of many groups, for reading from a later group.
write("color_file", "groups16.kcf",
      kcf_header(24, 16, 12) + b"".join(bytes([i % 256, i // 3 % 256, 255 - i % 256])
                                        for i in range(192)))

# Cells: headerless 4-bit, headered 4-bit of odd width with offsets, headered 8-bit with and
# without offsets, and one of no rows.
write("cel_to_ppm", "headerless.cel", le16(3) + le16(1) + bytes([0x12, 0x30]))
write("cel_to_ppm", "offset4.cel",
      cel_header(4, 5, 3, 2, 1) + b"".join(packed4([(x + y) % 16 for x in range(5)])
                                           for y in range(3)))
write("cel_to_ppm", "offset8.cel",
      cel_header(8, 4, 2, 1, 1) + bytes([0, 17, 200, 255, 3, 4, 5, 6]))
write("cel_to_ppm", "plain8.cel", cel_header(8, 16, 2, 0, 0) + bytes(range(0, 256, 8)))
write("cel_to_ppm", "no_rows.cel", cel_header(8, 7, 0, 3, 2))
# 32-bit cells of both marks, blue, green, red, alpha a pixel, translucent alpha among them.
write("cel_to_ppm", "color33.cel",
      cel_header(32, 3, 2, 1, 1, 33) + b"".join(bytes([x * 80, y * 100, 200, x * 127])
                                              for y in range(2) for x in range(3)))
write("cel_to_ppm", "color32.cel",
      cel_header(32, 2, 1, 0, 0) + bytes([1, 2, 3, 255, 4, 5, 6, 0]))


def ppm(magic, width, height, maxval, samples, comments=b"", text=False):
    head = magic + b"\n" + comments + b"%d %d\n%d\n" % (width, height, maxval)
    if text:
        body = b"".join(b"%d " % s + (b"\n" if (i + 1) % 9 == 0 else b"")
                        for i, s in enumerate(samples)) + b"\n"
    elif maxval < 256:
        body = bytes(samples)
    else:
        body = b"".join(s.to_bytes(2, "big") for s in samples)
    return head + body


hints = b"".join(b"# color:%d %d %d %d\n" % (i, c[0], c[1], c[2])
                 for i, c in enumerate([(0, 0, 0), (255, 255, 255), (255, 0, 0)]))
pixels = [0, 0, 0, 255, 255, 255, 255, 0, 0, 10, 20, 30, 255, 0, 0, 0, 0, 0]

# PPMs: raw and text, one- and two-byte samples, colour hints as pixspill writes them, other
# comments, numbers spread over lines, and exactly 256 colours.
write("ppm_to_cel", "hints.ppm", ppm(b"P6", 3, 2, 255, pixels, hints))
write("ppm_to_cel", "maxval15.ppm", ppm(b"P6", 3, 2, 15, [v // 17 for v in pixels]))
write("ppm_to_cel", "wide16.ppm", ppm(b"P6", 3, 2, 65535, [v * 257 for v in pixels]))
write("ppm_to_cel", "maxval1000.ppm", ppm(b"P6", 2, 1, 1000, [0, 500, 1000, 999, 1, 2]))
write("ppm_to_cel", "text.ppm", ppm(b"P3", 3, 2, 255, pixels, hints, text=True))
write("ppm_to_cel", "text16.ppm", ppm(b"P3", 3, 2, 65535, [v * 257 for v in pixels], text=True))
write("ppm_to_cel", "spread.ppm",
      b"P6\n# made by hand\n3\n# between the numbers\n2 255\n" + bytes(pixels))
write("ppm_to_cel", "all256.ppm",
      ppm(b"P6", 16, 16, 255, [v for i in range(256) for v in (i, 255 - i, i // 3)]))

# PBM, PGM and PAM: bits with P4 rows padded, grey, every tuple type, alpha at its threshold,
# hints in a PAM header, and numbers on the format line.
def pam(width, height, depth, maxval, tupltype, samples, comments=b""):
    head = (b"P7\n" + comments + b"WIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\n"
            % (width, height, depth, maxval))
    if tupltype:
        head += b"TUPLTYPE " + tupltype + b"\n"
    head += b"ENDHDR\n"
    if maxval < 256:
        return head + bytes(samples)
    return head + b"".join(s.to_bytes(2, "big") for s in samples)


write("ppm_to_cel", "plain.pbm", b"P1\n5 2\n01001\n1 0 1 1 0\n")
write("ppm_to_cel", "raw.pbm", b"P4\n9 2\n" + bytes([0xAA, 0xFF, 0x00, 0x80]))
write("ppm_to_cel", "plain.pgm", b"P2 3 1 15\n0 8 15\n")
write("ppm_to_cel", "raw16.pgm", b"P5\n2 1\n1000\n" + bytes([3, 232, 0, 4]))
write("ppm_to_cel", "rgb_alpha.pam",
      pam(3, 2, 4, 255, b"RGB_ALPHA",
          [0, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 128, 10, 20, 30, 127, 255, 0, 0, 255,
           0, 0, 0, 255], hints))
write("ppm_to_cel", "rgb_alpha16.pam",
      pam(2, 1, 4, 65535, b"RGB_ALPHA", [65535, 0, 0, 32767, 0, 65535, 0, 32768]))
write("ppm_to_cel", "grey_alpha.pam", pam(3, 1, 2, 255, b"GRAYSCALE_ALPHA", [9, 255, 99, 0, 9, 200]))
write("ppm_to_cel", "bw_alpha.pam", pam(3, 1, 2, 1, b"BLACKANDWHITE_ALPHA", [1, 1, 0, 1, 1, 0]))
write("ppm_to_cel", "bw.pam", pam(3, 1, 1, 1, b"BLACKANDWHITE", [1, 0, 1]))
write("ppm_to_cel", "grey.pam", pam(3, 1, 1, 255, b"GRAYSCALE", [9, 99, 9]))
write("ppm_to_cel", "rgb.pam", pam(3, 2, 3, 15, b"RGB", [v // 17 for v in pixels]))
write("ppm_to_cel", "depth4.pam", pam(2, 1, 4, 255, b"", [9, 9, 9, 0, 99, 99, 99, 255]))
write("ppm_to_cel", "format_line.ppm", b"P6 3 2 255\n" + bytes(pixels))
# Margins for -o, which the input's size turns on for some depths: transparent edges of a PAM
# around a translucent and an opaque pixel, and a P6 whose first colour frames two others.
margin_pixels = []
for y in range(4):
    for x in range(5):
        inside = y in (1, 2) and x in (1, 2, 3)
        margin_pixels += [x * 40, y * 60, 90, (60 if (x + y) % 2 else 255) if inside else 0]
write("ppm_to_cel", "margins.pam", pam(5, 4, 4, 255, b"RGB_ALPHA", margin_pixels))
write("ppm_to_cel", "margins.ppm",
      b"P6\n5 3\n255\n" + bytes([0, 0, 0] * 6 + [200, 10, 10] * 2 + [10, 200, 10] + [0, 0, 0] * 6))

# Set configurations: a small doll with CR LF ends, comments, fix values, two colour files and
# a page line that goes on; the limits; event scripts and a page on every continuation form;
# and a line of each problem the reader records.
write("set_config", "doll.cnf",
      b"; a small set\r\n(448,320)\r\n[0\r\n%body.kcf\r\n%CLOTHES.KCF\r\n#0.255 body.cel *0\r\n"
      b"#1 shirt.cel *1 :0\r\n#2.3 HAT.CEL *1 :1 ; a hat\r\n$0 100,20 120,60 *\r\n"
      b"$1 100,20\r\n   120,60 130,10\r\n")
write("set_config", "limits.cnf", b"(65535,65535)\n#4095 a.cel :9\n$9 -65535,65535\n")
write("set_config", "scripts.cnf",
      b";@EventHandler\n;@initialize()\n%c.kcf\n#0 a.cel :0 1 2 3 4 5 6 7 8 9\n$0 *\n 0,0\n\t1,1\n")
write("set_config", "problems.cnf",
      b"(0,99999999999999)\n#4096 a.cel *256 :10\n$10 x,y 70000,1\n \n%\n#0a.cel\n#1 b.cel *3\n")


# Pages of sets held in memory: a .cnf, then after lines "--" the files a.kcf, b.kcf, a.cel,
# b.cel and c.cel. A doll of 4-, 8- and 32-bit cells with offsets, two colour files (16 and
# 256 colours a group, several groups), pages in two groups and a cell shared by two lines;
# names in another case; a cell cut short; and a cell far off the screen.
def page_set(cnf, files):
    return b"\n--\n".join([cnf] + files)


set_kcf16 = kcf_header(24, 16, 2) + bytes((i * 37) % 256 for i in range(16 * 2 * 3))
set_kcf256 = kcf_header(12, 256, 2) + bytes((i * 11) % 256 for i in range(256 * 2 * 2))
set_four = cel_header(4, 5, 3, 1, 2) + packed4([1, 2, 3, 4, 5]) * 3
set_eight = cel_header(8, 4, 2, 0, 1) + bytes([0, 17, 200, 255, 3, 0, 9, 1])
set_full = cel_header(32, 2, 2, 3, 0, 33) + bytes([10, 20, 30, 255, 1, 2, 3, 0, 40, 50, 60, 128, 7, 8, 9, 1])
write("set_page", "doll.set",
      page_set(b"(16,12)\n%a.kcf\n%b.kcf\n#0 c.cel\n#1 a.cel *0 :0\n#2 b.cel *1\n#3 a.cel *0\n"
               b"$0 2,2 4,4 0,0 9,1\n$1 1,1 * 3,3 -2,6\n",
               [set_kcf16, set_kcf256, set_four, set_eight, set_full]))
write("set_page", "cases.set",
      page_set(b"(8,8)\r%A.KCF\r#0 A.Cel\r#1 B.CEL *0\r$1 0,0 -3,-3\r",
               [set_kcf16, b"", set_four, set_eight[:40], b""]))
write("set_page", "far.set",
      page_set(b"(4,4)\n%a.kcf\n#0 b.cel\n$0 65535,-65535\n",
               [set_kcf16, b"", b"", cel_header(8, 65535, 65535, 65535, 65535) + b"ab", b""]))

# Inputs that showed a fault, found by a review or a test, each named after the fault and kept
# in crashers/<target>/ beside the seeds. tests/common/common_crashers_test.cpp replays every one
# through the programs; fuzz/run.sh starts from them too.
def crasher(target, name, data):
    folder = os.path.join(here, "crashers", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def cel_header(bits, width, height, x, y, mark=32):
    return (b"KiSS" + bytes([mark, bits, 0, 0]) + le16(width) + le16(height) + le16(x) + le16(y)
            + bytes(16))


# Offsets of 65535 over missing rows: the whole top margin (25 GB) was written before the
# missing first row was noticed.
crasher("cel_to_ppm", "offsets-over-missing-rows.cel",
        cel_header(8, 65535, 65535, 65535, 65535) + b"abc")
# Text output of a cell cut short after its first row lost the finished lines of that row.
crasher("cel_to_ppm", "text-lines-lost-on-a-short-cell.cel", cel_header(8, 41, 2, 0, 0) + bytes([1] * 41))
# The widest 32-bit row: a loop bound one past its end read 3 bytes beyond the row buffer.
crasher("cel_to_ppm", "widest-32-bit-row-read-past.cel",
        cel_header(32, 65535, 1, 0, 0, 33)
        + b"".join(bytes([x & 0xFF, x >> 8, (x * 7) & 0xFF, (x * 3) & 0xFF]) for x in range(65535)))

# A tuple type split by a blank into a known one was read as that one.
crasher("ppm_to_cel", "tuple-type-split-by-blank.pam",
        b"P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE R GB\nENDHDR\n" + bytes([5, 5, 5, 9, 9, 9]))
# Junk after a PAM header number could drop its line, and a later line give the number.
crasher("ppm_to_cel", "junk-after-pam-number.pam",
        b"P7\nWIDTH 2 x\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n"
        + bytes([5, 5, 5, 9, 9, 9]))
# A hexadecimal digit was taken as a digit of a decimal header number.
crasher("ppm_to_cel", "hex-digit-in-decimal-number.ppm", b"P6\n4a 3\n255\n" + bytes([7] * 36))
# A text sample cut off by the end of the file was taken as complete.
crasher("ppm_to_cel", "text-sample-cut-at-the-end.ppm", b"P3\n2 1\n255\n1 2 3 4 5 6")
# Neighbouring pixels that differ only in blue shared an index in a run.
crasher("ppm_to_cel", "run-differs-only-in-blue.ppm",
        b"P6\n40 1\n255\n" + bytes([1, 2, 3] * 20 + [1, 2, 4] * 20))
# The widest text row overran a sample buffer sized for 2 samples a pixel.
crasher("ppm_to_cel", "widest-text-row-overrun.ppm", b"P3\n65535 1\n255\n" + b"0 0 0\n" * 65535)
# A NUL byte ended a PAM header word: the part before it was read as the whole word, and the
# picture converted.
pam_rest = b"HEIGHT 1\nDEPTH 3\nMAXVAL 255\n"
crasher("ppm_to_cel", "nul-in-a-pam-number-word.pam",
        b"P7\nWIDTH\0zz 1\n" + pam_rest + b"ENDHDR\n" + bytes([5, 5, 5]))
crasher("ppm_to_cel", "nul-in-the-pam-tuple-type.pam",
        b"P7\nWIDTH 1\n" + pam_rest + b"TUPLTYPE RGB\0CMYK\nENDHDR\n" + bytes([5, 5, 5]))
crasher("ppm_to_cel", "nul-in-the-pam-endhdr-line.pam",
        b"P7\nWIDTH 1\n" + pam_rest + b"ENDHDR\0x\n" + bytes([5, 5, 5]))
# A PAM header without MAXVAL took the maxval 1 that a P1 or P4 format line before it set.
crasher("ppm_to_cel", "pam-without-maxval-after-p1.pam",
        b"P1\nP7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nENDHDR\n" + bytes([0, 1]))
crasher("ppm_to_cel", "pam-without-maxval-after-p4.pam",
        b"P4\nP7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nENDHDR\n" + bytes([0, 1]))
# Found by differential fuzzing against netpbm: numbers glued to the format line (P6 then
# "1 1 255") failed as a header error, where netpbm reads a 1 x 1 picture.
crasher("ppm_to_cel", "numbers-glued-to-the-format-line.ppm", b"P61 1 255\n" + bytes([5, 5, 5]))

# PNGs of every colour type and bit depth, small and of odd width, so each depth ends its rows
# mid-byte: written here with zlib, unfiltered but for one row of each filter type in the 8-bit
# RGB one, with tRNS in some, one interlaced (Adam7) and one in many IDAT chunks.
import struct
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def packed_row(samples, depth):
    if depth == 16:
        return b"".join(s.to_bytes(2, "big") for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, count = bytearray(), 0, 0
    for s in samples:
        bits = (bits << depth) | s
        count += depth
        if count == 8:
            out.append(bits)
            bits, count = 0, 0
    if count:
        out.append(bits << (8 - count))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, depth, color_type, pixels, extra=b"", interlace=0, filters=None, idat_size=None):
    """pixels: one list of samples a pixel, row by row."""
    raw = b""
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            xs = range(x0, width, dx)
            for y in range(y0, height, dy):
                if xs:
                    raw += b"\0" + packed_row([s for x in xs for s in pixels[y * width + x]], depth)
    else:
        for y in range(height):
            row = packed_row([s for p in pixels[y * width:(y + 1) * width] for s in p], depth)
            kind = filters[y] if filters else 0
            if kind == 1:  # sub, on whole bytes of 3-byte pixels
                row = bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 255 for i in range(len(row)))
            raw += bytes([kind]) + row
    data = zlib.compress(raw)
    size = idat_size or len(data)
    idats = b"".join(png_chunk(b"IDAT", data[i:i + size]) for i in range(0, len(data), size))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + idats + png_chunk(b"IEND", b"")


W, H = 5, 3
for depth in (1, 2, 4, 8, 16):
    top = (1 << depth) - 1
    write("png_reader", "grey%d.png" % depth, png(W, H, depth, 0, [[p * 7 % (top + 1)] for p in range(W * H)]))
    if depth >= 8:
        write("png_reader", "grey_alpha%d.png" % depth,
              png(W, H, depth, 4, [[p * 37 % (top + 1), p * 91 % (top + 1)] for p in range(W * H)]))
        write("png_reader", "rgb%d.png" % depth,
              png(W, H, depth, 2, [[p * 37 % (top + 1), p * 91 % (top + 1), p * 53 % (top + 1)] for p in range(W * H)],
                  filters=[0, 1, 0] if depth == 8 else None))
        write("png_reader", "rgba%d.png" % depth,
              png(W, H, depth, 6, [[p * 37 % (top + 1), p * 91 % (top + 1), p * 53 % (top + 1), p * 29 % (top + 1)]
                                   for p in range(W * H)]))
    if depth <= 8:
        entries = min(1 << depth, 6)
        plte = png_chunk(b"PLTE", bytes(v for i in range(entries) for v in (i * 40, 255 - i * 40, i * 9)))
        write("png_reader", "indexed%d.png" % depth,
              png(W, H, depth, 3, [[p % entries] for p in range(W * H)], plte))
write("png_reader", "indexed8_trns.png",
      png(W, H, 8, 3, [[p % 6] for p in range(W * H)],
          png_chunk(b"PLTE", bytes(range(18))) + png_chunk(b"tRNS", bytes([0, 128, 255]))))
write("png_reader", "grey4_trns.png",
      png(W, H, 4, 0, [[p % 16] for p in range(W * H)], png_chunk(b"tRNS", struct.pack(">H", 3))))
write("png_reader", "rgb16_trns.png",
      png(W, H, 16, 2, [[p * 999, p * 3, 7] for p in range(W * H)], png_chunk(b"tRNS", struct.pack(">HHH", 999, 3, 7))))
write("png_reader", "rgba8_interlaced.png",
      png(13, 5, 8, 6, [[p, 255 - p, p * 3 % 256, p * 7 % 256] for p in range(65)], interlace=1))
write("png_reader", "indexed2_interlaced.png",
      png(13, 5, 2, 3, [[p % 4] for p in range(65)], png_chunk(b"PLTE", bytes(range(12))), interlace=1))
write("png_reader", "grey8_split.png",
      png(W, H, 8, 0, [[p * 17] for p in range(W * H)], png_chunk(b"tEXt", b"Comment\0split"), idat_size=3))

# pixfold's whole path over PNG starts from the reader's seeds, and from pictures as pixspill -p
# writes them: 4-bit indexed of 16 entries and 8-bit of 256, entry 0 transparent, entries 5 and
# 9 of one colour, with a transparent margin.
for name in sorted(os.listdir(os.path.join(here, "corpus", "png_reader"))):
    with open(os.path.join(here, "corpus", "png_reader", name), "rb") as f:
        write("png_to_cel", name, f.read())
for depth, entries in ((4, 16), (8, 256)):
    colors = [(i * 13 % 256, 255 - i, i * 7 % 256) for i in range(entries)]
    colors[9] = colors[5]
    plte = png_chunk(b"PLTE", bytes(v for c in colors for v in c)) + png_chunk(b"tRNS", b"\0")
    write("png_to_cel", "spilled%d.png" % depth,
          png(7, 4, depth, 3, [[0 if p < 7 or p % 7 == 0 else (5, 9, 3, 15)[p % 4]] for p in range(28)], plte))

# pixfold -u: the first byte picks the depth (bits 0-1: the old cell's, 4, 8, 32), -o (bit 2),
# -c (bit 3: a count, at most 255, and that many colours follow the cell) and -m (bit 4); then the old cell's
# length (2 bytes), the old cell and the picture, drawn from it as pixspill draws it: with its
# offset in entry 0's colour or alone, with alpha or without, or as pixspill -p's indexed PNG.
def touch_up(flags, cell, picture, colors=None):
    data = bytes([flags]) + le16(len(cell)) + cell
    if colors is not None:
        data += bytes([len(colors)]) + b"".join(bytes(c) for c in colors)
    return data + picture


def drawn(cell_rows, colors, x_offset, y_offset, alpha):
    """The picture of a palette cell with its offset: rows of indices in, samples out."""
    width = x_offset + len(cell_rows[0])
    rows = [[0] * width for _ in range(y_offset)]
    rows += [[0] * x_offset + row for row in cell_rows]
    samples = []
    for row in rows:
        for i in row:
            samples += list(colors[i]) + ([0 if i == 0 else 255] if alpha else [])
    return width, len(rows), samples


hair_colors = [(255, 255, 255)] + [(i * 15, 100 + i, 200 - i * 9) for i in range(1, 16)]
hair_colors[8] = hair_colors[0]
hair_colors[9] = hair_colors[5]
hair_rows = [[0, 5, 9, 9, 5, 0], [0, 8, 0, 5, 9, 0], [0, 9, 8, 8, 5, 0]]
hair = cel_header(4, 6, 3, 2, 1) + b"".join(packed4(r) for r in hair_rows)
w, h, s = drawn(hair_rows, hair_colors, 2, 1, False)
write("touch_up", "hair_ppm_c.bin", touch_up(8, hair, ppm(b"P6", w, h, 255, s), hair_colors))
write("touch_up", "hair_ppm_o.bin", touch_up(8 | 4, hair, ppm(b"P6", w, h, 255, s), hair_colors))
w, h, s = drawn(hair_rows, hair_colors, 0, 0, True)
write("touch_up", "hair_pam_alone.bin",
      touch_up(8, hair, pam(w, h, 4, 255, b"RGB_ALPHA", s), hair_colors))
w, h, s = drawn(hair_rows, hair_colors, 2, 1, False)
hair_hints = b"".join(b"# color:%d %d %d %d\n" % (i, c[0], c[1], c[2]) for i, c in enumerate(hair_colors))
write("touch_up", "hair_hints.bin", touch_up(0, hair, ppm(b"P6", w, h, 255, s, hair_hints)))
write("touch_up", "hair_hints_8.bin", touch_up(2, hair, ppm(b"P6", w, h, 255, s, hair_hints)))
plte = png_chunk(b"PLTE", bytes(v for c in hair_colors for v in c)) + png_chunk(b"tRNS", b"\0")
w, h = 8, 4
indices = [[0] * 8] + [[0, 0] + r for r in hair_rows]
write("touch_up", "hair_png.bin",
      touch_up(0, hair, png(w, h, 4, 3, [[i] for r in indices for i in r], plte)))
write("touch_up", "hair_png_c_m.bin",
      touch_up(8 | 16, hair, png(w, h, 4, 3, [[i] for r in indices for i in r], plte), hair_colors))
# A headerless 4-bit cell, an 8-bit cell at (3, 2) and one of no rows at (0, 3).
headerless = le16(3) + le16(2) + packed4([1, 2, 3]) + packed4([9, 5, 0])
w, h, s = drawn([[1, 2, 3], [9, 5, 0]], hair_colors, 0, 0, False)
write("touch_up", "headerless.bin", touch_up(8, headerless, ppm(b"P6", w, h, 255, s), hair_colors))
body_rows = [[0, 0, 0, 0, 0], [0, 1, 200, 3, 0], [0, 4, 8, 1, 0], [0, 0, 0, 0, 0]]
body_colors = [(i, 255 - i, i // 2) for i in range(255)]
body = cel_header(8, 5, 4, 3, 2) + bytes(i for r in body_rows for i in r)
w, h, s = drawn(body_rows, body_colors, 3, 2, True)
write("touch_up", "body_pam.bin", touch_up(8, body, pam(w, h, 4, 255, b"RGB_ALPHA", s), body_colors))
write("touch_up", "no_rows.bin",
      touch_up(8, cel_header(8, 2, 0, 0, 3), ppm(b"P6", 2, 3, 255, [0] * 18), body_colors[:4]))
# An old index past the colour file's colours, and a margin that shows while the palette is full.
fourteen = [(10 * j + 5, 1, 1) for j in range(14)]
write("touch_up", "past_colors.bin",
      touch_up(8, cel_header(4, 2, 1, 0, 0) + packed4([15, 1]),
               ppm(b"P6", 2, 1, 255, [0, 0, 0, 1, 2, 3]), fourteen))
sixteen = [(16 * j, j, 0) for j in range(16)]
write("touch_up", "margin_full.bin",
      touch_up(8, cel_header(4, 1, 1, 2, 0) + packed4([1]),
               ppm(b"P6", 3, 1, 255, [32, 2, 0, 1, 2, 3, 16, 1, 0]), sixteen))
# 32-bit cells of both marks, drawn with alpha and without, onto 32 bits and onto 8.
color_cell = cel_header(32, 3, 1, 1, 0) + bytes([0, 0, 0, 0, 0, 0, 255, 128, 12, 11, 10, 0])
write("touch_up", "color_pam.bin",
      touch_up(0, color_cell, pam(4, 1, 4, 255, b"RGB_ALPHA",
                                  [0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 128, 10, 11, 12, 0])))
write("touch_up", "color_ppm_o.bin",
      touch_up(4, color_cell, ppm(b"P6", 4, 1, 255, [0, 0, 0, 0, 0, 0, 255, 0, 0, 10, 11, 12])))
write("touch_up", "color_mark32_8.bin",
      touch_up(2, cel_header(32, 2, 1, 0, 0, 32) + bytes([1, 2, 3, 255, 4, 5, 6, 0]),
               ppm(b"P6", 2, 1, 255, [3, 2, 1, 6, 5, 4])))

# GIMP palettes as paint programs write them: GIMP's own (Columns 0, a bare #), one with names
# of spaces and tabs in CR LF, a long one of 256 colours, and one of each refusal.
write("gpl", "gimp.gpl", b"GIMP Palette\nName: made by hand\nColumns: 0\n#\n255   0  17\tfirst one\n  0  34 255\t2\n")
write("gpl", "crlf.gpl", b"GIMP Palette\r\nName: a b\r\nColumns: 16\r\n# c\r\n\r\n  1\t 2  3\tmy\tred one\r\n255 0 9\r\n")
write("gpl", "long.gpl", b"GIMP Palette\nName: long\n" +
      b"".join(b"%3d %3d %3d\tindex %d\n" % (i, 255 - i, i * 7 % 256, i) for i in range(256)))
write("gpl", "no_magic.gpl", b"GIMP Palettes\n0 0 0\n")
write("gpl", "bad_line.gpl", b"GIMP Palette\n0 17\n")
write("gpl", "sample.gpl", b"GIMP Palette\n0 1000 0\n")

# Archives of a small set: LZH of level-0 headers, stored, with the end mark; ZIP stored and
# deflated, with a folder entry. (lh5.lzh, lh6.lzh and lh7.lzh beside them are the example doll
# as jlha packs it, jlha a2o5 and so on; no Python writes those methods.)
def lzh_member(name, data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    header = (b"-lh0-" + len(data).to_bytes(4, "little") + len(data).to_bytes(4, "little") +
              (0x00210000).to_bytes(4, "little") + bytes([0x20, 0, len(name)]) + name + le16(crc))
    return bytes([len(header), sum(header) & 0xFF]) + header + data


small_set = [(b"s.cnf", b"(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n"),
             (b"c.kcf", kcf_header(24, 2, 1) + bytes([9, 8, 7, 200, 100, 50])),
             (b"a.cel", b"KiSS" + bytes([32, 8, 0, 0]) + le16(1) + le16(1) + bytes(20) + b"\x01")]
write("archive_reader", "stored.lzh", b"".join(lzh_member(n, d) for n, d in small_set) + b"\0")
import io
import zipfile
for method, name in ((zipfile.ZIP_STORED, "stored.zip"), (zipfile.ZIP_DEFLATED, "deflate.zip")):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        z.writestr(zipfile.ZipInfo("set/", (1980, 1, 1, 0, 0, 0)), b"")
        for n, d in small_set:
            z.writestr(zipfile.ZipInfo("set/" + n.decode(), (1980, 1, 1, 0, 0, 0)), d, method)
    write("archive_reader", name, buffer.getvalue())

# OpenRaster files: a layer at the top and a group of two (one hidden) over a screen layer, the
# mimetype first and stored, the rest deflated; and one of a layer in groups three deep.
def ora(stack, layers):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype", (1980, 1, 1, 0, 0, 0)), b"image/openraster")
        z.writestr(zipfile.ZipInfo("stack.xml", (1980, 1, 1, 0, 0, 0)), stack, zipfile.ZIP_DEFLATED)
        for name, data in layers:
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


red = png(1, 1, 8, 6, [(255, 0, 0, 255)])
pair = png(2, 1, 8, 6, [(0, 0, 255, 255), (0, 0, 0, 0)])
write("ora_reader", "groups.ora", ora(
    b"<?xml version='1.0' encoding='UTF-8'?>\n<image w=\"4\" h=\"3\">\n <stack>\n"
    b"  <layer name=\"#0 a.cel\" src=\"data/0.png\" x=\"1\" y=\"2\"/>\n"
    b"  <stack name=\"#1\">\n   <layer name=\"#1 b.cel\" src=\"data/1.png\" x=\"-1\" y=\"0\"/>\n"
    b"   <layer name=\"gone\" src=\"data/0.png\" visibility=\"hidden\" opacity=\"0.5\"/>\n"
    b"  </stack>\n  <layer name=\"screen\" src=\"data/2.png\"/>\n </stack>\n</image>\n",
    [("data/0.png", red), ("data/1.png", pair), ("data/2.png", png(4, 3, 8, 2, [(0, 0, 0)] * 12)),
     ("mergedimage.png", red)]))
write("ora_reader", "deep.ora", ora(
    b"<image w=\"1\" h=\"1\"><stack><stack name=\"a&amp;\xc3\xa9\"><stack><stack>"
    b"<layer src=\"l.png\"/></stack></stack></stack></stack></image>",
    [("l.png", red)]))
