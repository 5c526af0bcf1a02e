#!/usr/bin/python3
"""Draws the sample images of this folder: truck.pcx in the DOS palette and
house.pcx in the Windows palette.

Both are 8-bit, one-plane, run-length encoded PCX files (version 5) whose
palette block holds the program's own built-in palette, read from
src/palette/PaletteData.cpp, so that Tintbrook accepts them as they are.
Only the Python standard library is used.

    /usr/bin/python3 examples/make_samples.py          # write the images
    /usr/bin/python3 examples/make_samples.py --check  # compare, write nothing
"""

import pathlib
import re
import struct
import sys

EXAMPLES_DIR = pathlib.Path(__file__).resolve().parent
PALETTE_SOURCE = EXAMPLES_DIR.parent / "src" / "palette" / "PaletteData.cpp"

WIDTH = 160
HEIGHT = 96


def read_palette_texts(source=PALETTE_SOURCE):
    """Returns {constant name: list of numbers} for the four constant texts
    of the palette source (kDosPaletteText, kWinSpecialText, ...)."""
    code = source.read_text()
    texts = {}
    for match in re.finditer(r'const char\* const (k\w+Text)\s*=\s*((?:"[^"]*"\s*)+);', code):
        joined = "".join(re.findall(r'"([^"]*)"', match.group(2)))
        texts[match.group(1)] = [int(token, 16) for token in joined.split()]
    return texts


def read_palettes(source=PALETTE_SOURCE):
    """Returns {"dos"/"win": (list of 256 (r, g, b), set of special indices)}."""
    texts = read_palette_texts(source)
    palettes = {}
    for word, prefix in (("dos", "kDos"), ("win", "kWin")):
        numbers = texts[prefix + "PaletteText"]
        if len(numbers) != 768:
            raise ValueError(f"{prefix}PaletteText holds {len(numbers)} numbers, not 768")
        colors = [tuple(numbers[3 * i:3 * i + 3]) for i in range(256)]
        palettes[word] = (colors, set(texts[prefix + "SpecialText"]))
    return palettes


class Canvas:
    """A WIDTH x HEIGHT grid of palette indices with a few drawing tools."""

    def __init__(self, background):
        self.rows = [[background] * WIDTH for _ in range(HEIGHT)]

    def rect(self, x0, y0, x1, y1, index):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(y0, 0), min(y1, HEIGHT)):
            for x in range(max(x0, 0), min(x1, WIDTH)):
                self.rows[y][x] = index

    def disc(self, cx, cy, radius, index):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and 0 <= x < WIDTH and 0 <= y < HEIGHT:
                    self.rows[y][x] = index

    def gable(self, x0, x1, base, peak, index, stripe):
        """Fills a triangle with its base on row `base` from x0 to x1 and its
        tip at row `peak` in the middle; every sixth row is `stripe`."""
        middle = (x0 + x1) / 2
        for y in range(peak, base + 1):
            half = (x1 - x0) / 2 * (y - peak) / max(base - peak, 1)
            row_index = stripe if (y - peak) % 6 == 5 else index
            self.rect(round(middle - half), y, round(middle + half) + 1, y + 1, row_index)


# Indices used by both pictures. Apart from the greys of the road and path,
# each stands at the same index with the same colour in both palettes, and
# none is a special index of either palette.
SKY, CLOUD, SUN, GRASS, GRASS_DARK = 0xA0, 0x0F, 0xBF, 0x55, 0x56
PAINT_DARK, PAINT, PAINT_LIGHT = 0xB5, 0xB7, 0xB8  # the red of truck and roof


def draw_truck():
    """A red truck on a grey road, in DOS palette indices."""
    road_dark, road, road_light = 0x06, 0x07, 0x08  # greys 64, 74 and 84
    glass, tyre, hub, bumper, lamp = 0x9F, 0x10, 0x0C, 0x0B, 0xBE
    c = Canvas(SKY)
    c.disc(140, 16, 9, SUN)
    for x, y in ((20, 14), (30, 10), (40, 14)):
        c.disc(x, y, 7, CLOUD)
    c.rect(0, 62, WIDTH, 70, GRASS)
    c.rect(0, 70, WIDTH, HEIGHT, road)
    c.rect(0, 70, WIDTH, 72, road_light)
    c.rect(0, 92, WIDTH, HEIGHT, road_dark)
    for x in range(4, WIDTH, 24):
        c.rect(x, 83, x + 12, 85, CLOUD)
    # Cargo box, cab and window.
    c.rect(18, 30, 100, 72, PAINT)
    c.rect(18, 30, 100, 33, PAINT_LIGHT)
    c.rect(18, 68, 100, 72, PAINT_DARK)
    c.rect(102, 44, 136, 72, PAINT)
    c.rect(102, 44, 136, 47, PAINT_LIGHT)
    c.rect(102, 68, 136, 72, PAINT_DARK)
    c.rect(108, 49, 128, 60, glass)
    c.rect(134, 62, 140, 66, lamp)
    c.rect(16, 72, 142, 75, bumper)
    for x in (36, 84, 120):
        c.disc(x, 78, 9, tyre)
        c.disc(x, 78, 4, hub)
    return c


def draw_house():
    """A house with a red roof and a grey path, in Windows palette indices."""
    path_dark, path, path_light = 0x20, 0x21, 0x28  # greys 64, 74 and 84
    wall, wall_shade, brick, door, window = 0x26, 0x25, 0xA2, 0x6E, 0xA1
    c = Canvas(SKY)
    c.disc(24, 18, 10, SUN)
    for x, y in ((110, 12), (120, 8), (130, 12)):
        c.disc(x, y, 7, CLOUD)
    c.rect(0, 72, WIDTH, HEIGHT, GRASS)
    for x in range(0, WIDTH, 6):
        c.rect(x, 72 + (x * 7) % 20, x + 2, 74 + (x * 7) % 20, GRASS_DARK)
    c.rect(104, 22, 114, 44, brick)
    c.rect(44, 44, 116, 76, wall)
    c.rect(44, 72, 116, 76, wall_shade)
    c.gable(36, 124, 46, 18, PAINT, PAINT_DARK)
    c.rect(72, 54, 88, 76, door)
    c.rect(84, 64, 86, 66, SUN)
    for x in (52, 96):
        c.rect(x - 1, 51, x + 13, 65, CLOUD)
        c.rect(x, 52, x + 12, 64, window)
        c.rect(x + 5, 52, x + 7, 64, CLOUD)
    for step, y in enumerate(range(76, HEIGHT, 4)):
        grey = (path_light, path, path_dark)[step % 3]
        c.rect(70 - step * 3, y, 90 + step * 3, y + 4, grey)
    return c


def encode_rows(rows):
    """Run-length encodes each scan line on its own, runs of at most 63."""
    data = bytearray()
    for row in rows:
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 63 and row[x + run] == row[x]:
                run += 1
            if run == 1 and row[x] < 0xC0:
                data.append(row[x])
            else:
                data += bytes((0xC0 | run, row[x]))
            x += run
    return bytes(data)


def pcx_file(canvas, colors):
    """The whole file: header, encoded pixels, marker 0x0C and palette."""
    header = struct.pack(
        "<BBBBHHHHHH48sBBHHHH54s",
        0x0A, 5, 1, 8,              # manufacturer, version, RLE, 8 bits per pixel
        0, 0, WIDTH - 1, HEIGHT - 1,
        72, 72,                     # resolution in dots per inch
        bytes(48), 0,
        1, WIDTH, 1,                # one plane, bytes per line, colour palette
        0, 0, bytes(54))
    palette = bytes(component for color in colors for component in color)
    return header + encode_rows(canvas.rows) + b"\x0c" + palette


def sample_files():
    """Returns {file name: bytes} of every sample image."""
    palettes = read_palettes()
    return {
        "truck.pcx": pcx_file(draw_truck(), palettes["dos"][0]),
        "house.pcx": pcx_file(draw_house(), palettes["win"][0]),
    }


def main(arguments):
    check = arguments == ["--check"]
    if arguments and not check:
        print(__doc__.strip())
        return 2
    stale = []
    for name, content in sample_files().items():
        path = EXAMPLES_DIR / name
        if check:
            if not path.is_file() or path.read_bytes() != content:
                stale.append(name)
        else:
            path.write_bytes(content)
            print(f"wrote {path} ({len(content)} bytes)")
    if stale:
        print("out of date, run examples/make_samples.py: " + " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
