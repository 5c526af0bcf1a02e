#!/usr/bin/python3
"""Decodes output images of the program with an independent PCX decoder
(Pillow) and checks every pixel against the remap table that made it.

Usage: check_decode.py PROGRAM PALETTE_DATA_CPP [EMULATOR...]

The EMULATOR words, when given, run the program (Wine for a Windows build).

Draws a DOS and a Windows image with random runs, writes an option file of
two DOS tables and one Windows table, runs the program on them and decodes
all six outputs. A pixel of palette kind K with index p, recoloured by a
table of kind T, must decode as the table entry at the index of p's colour
in palette T; the output palette must be palette T.
"""
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image


def read_palettes(path):
    """The two built-in palettes as lists of (red, green, blue)."""
    text = Path(path).read_text()
    palettes = {}
    for kind, name in (("dos", "kDosPaletteText"), ("win", "kWinPaletteText")):
        body = re.search(name + r'\s*=((?:\s*"[^"]*")+)\s*;', text).group(1)
        numbers = [int(token, 16) for token in "".join(re.findall(r'"([^"]*)"', body)).split()]
        if len(numbers) != 768:
            sys.exit(f"{name}: {len(numbers)} numbers, not 768")
        palettes[kind] = [tuple(numbers[3 * i:3 * i + 3]) for i in range(256)]
    return palettes


def encode_line(pixels):
    """PCX run-length encoding of one scan line, runs of at most 63."""
    out = bytearray()
    i = 0
    while i < len(pixels):
        value = pixels[i]
        count = 1
        while i + count < len(pixels) and pixels[i + count] == value and count < 63:
            count += 1
        if count == 1 and value < 0xC0:
            out.append(value)
        else:
            out += bytes((0xC0 | count, value))
        i += count
    return out


def pcx_file(width, height, rows, palette):
    stride = width + width % 2
    header = bytearray(128)
    header[0:4] = bytes((0x0A, 5, 1, 8))
    header[8:12] = (width - 1).to_bytes(2, "little") + (height - 1).to_bytes(2, "little")
    header[12:16] = (72).to_bytes(2, "little") * 2
    header[65] = 1
    header[66:70] = stride.to_bytes(2, "little") + (1).to_bytes(2, "little")
    data = bytearray()
    for row in rows:
        data += encode_line(row + [0] * (stride - width))
    return bytes(header) + bytes(data) + b"\x0c" + bytes(c for rgb in palette for c in rgb)


def random_rows(rng, width, height, values):
    """Rows of runs of random length: single pixels and runs up to a whole line."""
    rows = []
    for _ in range(height):
        row = []
        while len(row) < width:
            length = rng.choice((1, 1, 2, 3, rng.randint(4, 70), width))
            row += [rng.choice(values)] * length
        rows.append(row[:width])
    return rows


def decode(path):
    image = Image.open(path)
    image.load()
    return image


def main():
    program, palette_data = str(Path(sys.argv[1]).resolve()), sys.argv[2]
    emulator = sys.argv[3:]
    palettes = read_palettes(palette_data)
    rng = random.Random(6)
    other = {"dos": "win", "win": "dos"}
    # Colours found in both palettes, so that every image-table pair is written.
    shared = {kind: [i for i in range(256) if palettes[kind][i] in palettes[other[kind]]]
              for kind in palettes}

    images = {"dos": (100, 40), "win": (37, 23)}
    pixels = {kind: random_rows(rng, w, h, shared[kind]) for kind, (w, h) in images.items()}

    # (kind, sources, targets): the targets hold one set per table.
    sections = [("dos", rng.sample(range(256), 20), [rng.randrange(256) for _ in range(40)]),
                ("win", rng.sample(range(256), 15), [rng.randrange(256) for _ in range(15)])]
    tables = []
    options = ""
    for kind, sources, targets in sections:
        options += ("[replace]\nfrom = " + " ".join(map(str, sources)) + "\nto = "
                    + " ".join(map(str, targets)) + "\npalette = " + kind + "\n")
        for start in range(0, len(targets), len(sources)):
            entries = list(range(256))
            for source, target in zip(sources, targets[start:start + len(sources)]):
                entries[source] = target
            tables.append((kind, entries))

    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        (folder / "opt.ini").write_text(options)
        for kind, (width, height) in images.items():
            (folder / f"{kind}.pcx").write_bytes(pcx_file(width, height, pixels[kind], palettes[kind]))
            # The input itself must decode as drawn, or the check proves nothing.
            drawn = decode(folder / f"{kind}.pcx")
            if list(drawn.getdata()) != [p for row in pixels[kind] for p in row]:
                sys.exit(f"{kind}.pcx: the test's own encoder is wrong")

        args = emulator + [program, "-c", "opt.ini", "-a", "dos.pcx", "-a", "win.pcx"]
        run = subprocess.run(args, cwd=folder, capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or "Error" in run.stdout or "Creating 6 images." not in run.stdout:
            sys.exit(f"program run failed (status {run.returncode}):\n{run.stdout}")

        for kind, (width, height) in images.items():
            for index, (table_kind, entries) in enumerate(tables):
                name = f"{kind}_{index}.pcx"
                image = decode(folder / name)
                if image.format != "PCX" or image.mode != "P" or image.size != (width, height):
                    failures.append(f"{name}: {image.format} {image.mode} {image.size}")
                    continue
                palette = image.getpalette()[:768]
                if palette != [c for rgb in palettes[table_kind] for c in rgb]:
                    failures.append(f"{name}: palette is not the {table_kind} palette")
                target = palettes[table_kind]
                decoded = list(image.getdata())
                for y, row in enumerate(pixels[kind]):
                    for x, pixel in enumerate(row):
                        expected = entries[target.index(palettes[kind][pixel])]
                        got = decoded[y * width + x]
                        checked += 1
                        if got != expected:
                            failures.append(f"{name} ({x},{y}): {got:#04x}, expected {expected:#04x}")

    if failures:
        print("\n".join(failures[:20]))
        sys.exit(f"{len(failures)} failures")
    print(f"{checked} pixels of {len(images) * len(tables)} images decoded as their tables say")


if __name__ == "__main__":
    main()
