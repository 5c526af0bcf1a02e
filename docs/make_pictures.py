#!/usr/bin/python3
"""Makes the pictures of docs/ from the program itself.

- palette-dos.png, palette-win.png: the built-in palettes as 16 x 16 swatch
  grids with their indices, special indices marked; the colours are read
  from src/palette/PaletteData.cpp.
- truck.png, truck_0.png, truck_1.png, house.png, house_0.png, house_1.png:
  the sample images before and after recolouring. The main example of
  examples/ is run with the built program in a temporary folder and its
  PCX files are decoded by Pillow.

    /usr/bin/python3 docs/make_pictures.py [path of the built tintbrook]

The program defaults to build/tintbrook. Needs Debian's python3-pil.
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

DOCS_DIR = pathlib.Path(__file__).resolve().parent
ROOT_DIR = DOCS_DIR.parent
EXAMPLES_DIR = ROOT_DIR / "examples"
sys.dont_write_bytecode = True  # keep examples/ free of __pycache__
sys.path.insert(0, str(EXAMPLES_DIR))
from make_samples import read_palettes  # noqa: E402  (the one palette reader)

MAIN_EXAMPLE = ["-c", "example.txt", "-a", "truck.pcx", "-a", "house.pcx"]
PICTURES_OF_EXAMPLE = ["truck", "truck_0", "truck_1", "house", "house_0", "house_1"]
IMAGE_SCALE = 2

CELL_WIDTH, CELL_HEIGHT = 46, 34
LEFT_MARGIN, TOP_MARGIN, BOTTOM_MARGIN = 50, 58, 56
MARK_SIZE = 12
TITLES = {
    "dos": "DOS palette (palette = dos)",
    "win": "Windows palette (palette = win)",
}


def font(size):
    try:
        return ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", size)
    except OSError:
        return ImageFont.load_default()


def ink_for(color):
    """Black on light colours, white on dark ones."""
    red, green, blue = color
    return (0, 0, 0) if 0.299 * red + 0.587 * green + 0.114 * blue > 128 else (255, 255, 255)


def draw_cell(draw, x, y, index, color, special, small):
    draw.rectangle([x, y, x + CELL_WIDTH - 1, y + CELL_HEIGHT - 1], fill=color)
    ink = ink_for(color)
    if special:
        right = x + CELL_WIDTH - 1
        draw.polygon([(right - MARK_SIZE, y), (right, y), (right, y + MARK_SIZE)], fill=ink)
    draw.text((x + 4, y + 3), f"{index:02X}", fill=ink, font=small)
    draw.text((x + 4, y + 18), f"{index}", fill=ink, font=small)


def palette_picture(word, colors, specials):
    width = LEFT_MARGIN + 16 * CELL_WIDTH + 10
    height = TOP_MARGIN + 16 * CELL_HEIGHT + BOTTOM_MARGIN
    picture = Image.new("RGB", (width, height), (255, 255, 255))
    draw = ImageDraw.Draw(picture)
    small, large = font(12), font(16)
    draw.text((LEFT_MARGIN, 8), TITLES[word], fill=(0, 0, 0), font=large)
    for column in range(16):
        draw.text((LEFT_MARGIN + column * CELL_WIDTH + 12, TOP_MARGIN - 18),
                  f"+{column:X}", fill=(0, 0, 0), font=small)
    for row in range(16):
        y = TOP_MARGIN + row * CELL_HEIGHT
        draw.text((6, y + 10), f"0x{row * 16:02X}", fill=(0, 0, 0), font=small)
        for column in range(16):
            index = row * 16 + column
            draw_cell(draw, LEFT_MARGIN + column * CELL_WIDTH, y, index, colors[index],
                      index in specials, small)
    legend_y = TOP_MARGIN + 16 * CELL_HEIGHT + 12
    draw.polygon([(LEFT_MARGIN, legend_y), (LEFT_MARGIN + MARK_SIZE, legend_y),
                  (LEFT_MARGIN + MARK_SIZE, legend_y + MARK_SIZE)], fill=(0, 0, 0))
    draw.text((LEFT_MARGIN + MARK_SIZE + 8, legend_y - 2),
              f"special index ({len(specials)} in all): Tintbrook warns when a [color] section uses one.",
              fill=(0, 0, 0), font=small)
    draw.text((LEFT_MARGIN, legend_y + 18), "Each cell shows its index in hexadecimal, then in decimal.",
              fill=(0, 0, 0), font=small)
    return picture


def run_main_example(program, folder):
    for source in EXAMPLES_DIR.iterdir():
        if source.name in ("example.txt", "truck.pcx", "house.pcx"):
            shutil.copy(source, folder / source.name)
    result = subprocess.run([str(program)] + MAIN_EXAMPLE, cwd=folder,
                            capture_output=True, text=True, check=True)
    if "Error: " in result.stdout:
        raise RuntimeError("the main example failed:\n" + result.stdout)


def image_picture(pcx_path):
    image = Image.open(pcx_path).convert("RGB")
    return image.resize((image.width * IMAGE_SCALE, image.height * IMAGE_SCALE), Image.NEAREST)


def main(arguments):
    program = pathlib.Path(arguments[0] if arguments else ROOT_DIR / "build" / "tintbrook").resolve()
    for word, (colors, specials) in read_palettes().items():
        target = DOCS_DIR / f"palette-{word}.png"
        palette_picture(word, colors, specials).save(target)
        print(f"wrote {target}")
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        run_main_example(program, folder)
        for name in PICTURES_OF_EXAMPLE:
            target = DOCS_DIR / f"{name}.png"
            image_picture(folder / f"{name}.pcx").save(target)
            print(f"wrote {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
