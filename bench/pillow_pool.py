#!/usr/bin/python3
"""The image job done with Pillow on every CPU, as a user would script it
with multiprocessing.Pool: the image/table pairs are handed out in chunks
to one process per CPU the benchmark allows; each process keeps the image
it opened last, maps its indices with `point`, sets the table's palette and
saves the PCX file under the program's output name.

usage: pillow_pool.py PROCESSES TABLES PALETTE_DIR IMAGE...
TABLES and PALETTE_DIR as for pillow_recolor.py.
"""
import multiprocessing
import os
import sys

from PIL import Image

RECORD = 257
_state = {}


def setup(tables_name, palette_dir):
    with open(tables_name, "rb") as f:
        raw = f.read()
    _state["tables"] = [(raw[i], list(raw[i + 1:i + RECORD])) for i in range(0, len(raw), RECORD)]
    _state["palettes"] = {}
    for kind, name in ((0, "win.pal"), (1, "dos.pal")):
        with open(os.path.join(palette_dir, name), "rb") as f:
            _state["palettes"][kind] = f.read()
    _state["name"] = None


def write_pair(pair):
    name, index = pair
    if _state["name"] != name:
        image = Image.open(name)
        image.load()
        _state["name"], _state["image"] = name, image
    kind, entries = _state["tables"][index]
    out = _state["image"].point(entries)
    out.putpalette(_state["palettes"][kind])
    out.save("%s_%d.pcx" % (name[:-4], index), format="PCX")


def main():
    processes, tables_name, palette_dir, images = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(tables_name, "rb") as f:
        table_count = len(f.read()) // RECORD
    pairs = [(name, index) for name in images for index in range(table_count)]
    chunk = max(1, len(pairs) // (processes * 4))
    with multiprocessing.Pool(processes, setup, (tables_name, palette_dir)) as pool:
        for _ in pool.imap_unordered(write_pair, pairs, chunk):
            pass


if __name__ == "__main__":
    main()
