"""Draws a page's OpenRaster file as an editor's layers: each layer on the page's canvas, side by
side in stack order (the top layer first), twice their size, over a grey checkerboard where they
are transparent, with the layer's name under it.

    python3 doll-layers.py PAGE.ora PICTURE.png

The names stand in the picture's bottom LABEL rows, in Pillow's default font, which differs
between Pillow's versions; the rows above them are the layers' alone."""
import io
import sys
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image, ImageDraw, ImageFont

SCALE = 2
MARGIN = 8
LABEL = 16
CHECK = 4


def layers(ora):
    """The layers of stack.xml, top first: (name, x, y, RGBA picture)."""
    found = []
    with zipfile.ZipFile(ora) as z:
        root = ET.fromstring(z.read('stack.xml'))
        for element in root.iter('layer'):
            picture = Image.open(io.BytesIO(z.read(element.get('src')))).convert('RGBA')
            found.append((element.get('name'), int(element.get('x')), int(element.get('y')), picture))
        return int(root.get('w')), int(root.get('h')), found


def tile(w, h, x, y, picture):
    """The layer on a w x h canvas over a checkerboard, SCALE times its size."""
    canvas = Image.new('RGBA', (w, h), (204, 204, 204, 255))
    draw = ImageDraw.Draw(canvas)
    for cy in range(0, h, CHECK):
        for cx in range(0, w, CHECK):
            if (cx // CHECK + cy // CHECK) % 2:
                draw.rectangle((cx, cy, cx + CHECK - 1, cy + CHECK - 1), fill=(238, 238, 238, 255))
    canvas.alpha_composite(picture, (max(x, 0), max(y, 0)), (max(-x, 0), max(-y, 0)))
    return canvas.convert('RGB').resize((w * SCALE, h * SCALE), Image.NEAREST)


def main():
    w, h, found = layers(sys.argv[1])
    tw, th = w * SCALE, h * SCALE
    out = Image.new('RGB', (MARGIN + len(found) * (tw + MARGIN), MARGIN + th + LABEL), (255, 255, 255))
    draw = ImageDraw.Draw(out)
    font = ImageFont.load_default()
    for i, (name, x, y, picture) in enumerate(found):
        left = MARGIN + i * (tw + MARGIN)
        out.paste(tile(w, h, x, y, picture), (left, MARGIN))
        draw.text((left, MARGIN + th + 3), name, fill=(0, 0, 0), font=font)
    out.save(sys.argv[2], optimize=True)


if __name__ == '__main__':
    main()
