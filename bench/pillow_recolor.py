#!/usr/bin/python3
"""The image job done with Pillow, as a user would script it: open each
image, and for every table map its indices with `point`, set the table's
palette and save it as PCX under the program's output name.

usage: pillow_recolor.py TABLES PALETTE_DIR IMAGE...
TABLES holds per table a kind byte (0 win, 1 dos) and 256 entries;
PALETTE_DIR holds win.pal and dos.pal (768 bytes each).
"""
import os
import sys

from PIL import Image

RECORD = 257


def main():
    tables_name, palette_dir, images = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(tables_name, "rb") as f:
        raw = f.read()
    tables = [(raw[i], list(raw[i + 1:i + RECORD])) for i in range(0, len(raw), RECORD)]
    palettes = {}
    for kind, name in ((0, "win.pal"), (1, "dos.pal")):
        with open(os.path.join(palette_dir, name), "rb") as f:
            palettes[kind] = f.read()
    for name in images:
        image = Image.open(name)
        image.load()
        stem = name[:-4]
        for index, (kind, entries) in enumerate(tables):
            out = image.point(entries)
            out.putpalette(palettes[kind])
            out.save("%s_%d.pcx" % (stem, index), format="PCX")


if __name__ == "__main__":
    main()
