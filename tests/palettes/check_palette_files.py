#!/usr/bin/python3
"""Reads the generated palette files back and compares each with the
program's palette data (src/palette/PaletteData.cpp).

Usage: check_palette_files.py PALETTE_FOLDER PALETTE_DATA_CPP PROGRAM [EMULATOR...]

Readers: Pillow's GIMP palette reader for the .gpl files and its PCX
decoder for the swatch images, netpbm's pnmtoplainpnm for the .ppm maps.
Debian has no independent reader of JASC .pal or Adobe .act files; those
are parsed here from their published layout. The program itself must load
each swatch image: recoloured by a table that changes nothing, it comes out
byte for byte as it went in. The EMULATOR words, when given, run the
program (qemu-user for an ARM64 build).
"""
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "pil"))
from check_decode import read_palettes  # noqa: E402

from PIL import GimpPaletteFile, Image  # noqa: E402

FAILURES = []


def expect(condition, message):
    if not condition:
        FAILURES.append(message)


def flat(palette):
    return bytes(component for entry in palette for component in entry)


def read_gpl(path):
    with open(path, "rb") as file:
        data, rawmode = GimpPaletteFile.GimpPaletteFile(file).getpalette()
    expect(rawmode == "RGB", f"{path.name}: raw mode {rawmode}")
    return bytes(data)


def read_ppm(path):
    plain = subprocess.run(["pnmtoplainpnm", str(path)], check=True, capture_output=True).stdout.split()
    expect(plain[:4] == [b"P3", b"256", b"1", b"255"], f"{path.name}: header {plain[:4]}")
    return bytes(int(number) for number in plain[4:])


def read_jasc(path):
    text = path.read_bytes()
    expect(text.endswith(b"\r\n"), f"{path.name}: lines do not end in CR LF")
    lines = text.decode("ascii").split("\r\n")[:-1]
    expect(lines[:3] == ["JASC-PAL", "0100", "256"], f"{path.name}: header {lines[:3]}")
    return bytes(int(number) for line in lines[3:] for number in line.split())


def read_act(path):
    data = path.read_bytes()
    expect(len(data) == 768, f"{path.name}: {len(data)} bytes, not 768")
    return data


def check_swatch(path, palette, command):
    with Image.open(path) as image:
        expect(image.format == "PCX" and image.mode == "P", f"{path.name}: {image.format} {image.mode}")
        expect(image.size == (128, 128), f"{path.name}: size {image.size}")
        expect(bytes(image.getpalette()[:768]) == flat(palette), f"{path.name}: palette differs")
        pixels = image.load()
        wrong = [(x, y) for y in range(128) for x in range(128) if pixels[x, y] != (y // 8) * 16 + x // 8]
        expect(not wrong, f"{path.name}: {len(wrong)} pixels not in their swatch, first {wrong[:1]}")
    kind = path.name.split("-")[0]
    with tempfile.TemporaryDirectory() as folder:
        copy = Path(folder) / "swatch.pcx"
        copy.write_bytes(path.read_bytes())
        (Path(folder) / "same.txt").write_text(f"[replace]\nfrom = 1\nto = 1\npalette = {kind}\n")
        run = subprocess.run(command + ["-c", "same.txt", "-a", "swatch.pcx"], cwd=folder, capture_output=True,
                             text=True)
        output = Path(folder) / "swatch_0.pcx"
        expect("Error" not in run.stdout, f"{path.name}: the program says {run.stdout!r}")
        expect(output.exists() and output.read_bytes() == path.read_bytes(),
               f"{path.name}: the program's unchanged copy differs")


def main(arguments):
    folder, palette_data, program = Path(arguments[0]), arguments[1], str(Path(arguments[2]).resolve())
    command = arguments[3:] + [program]
    palettes = read_palettes(palette_data)
    readers = {".gpl": read_gpl, ".ppm": read_ppm, ".pal": read_jasc, ".act": read_act}
    for kind, palette in palettes.items():
        for extension, reader in readers.items():
            path = folder / (kind + extension)
            expect(reader(path) == flat(palette), f"{path.name}: colours differ from the palette data")
        check_swatch(folder / f"{kind}-swatch.pcx", palette, command)
    expect(palettes["dos"] != palettes["win"], "the two palettes read the same")
    for failure in FAILURES:
        print("FAILED:", failure)
    if FAILURES:
        return 1
    print(f"{len(palettes) * 5} palette files read back")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
