#!/usr/bin/python3
"""Runs tintbrook-convert on pictures made here and checks what it writes
with readers of its own: Pillow, netpbm and ImageMagick.

Usage: check_convert.py CONVERT PALETTE_DATA_CPP [EMULATOR...]

The EMULATOR words, when given, run the program (Wine for a Windows build).

- Every pixel of a truecolour picture, in both palettes, with and without
  --allow-special, and in CIELAB, against a brute-force nearest-colour
  search written here; the report's counts against the search's.
- The same picture as grey PNG, BMP, GIF and TGA where those hold it.
- Round trips: the PCX output (encoded and uncompressed) read by Pillow,
  netpbm and ImageMagick, the PNG made from it read by the three, and that
  PNG converted back into the same PCX bytes.
- The command line: exit status, the message, and the files written.
"""
import math
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

IMAGEMAGICK = "/usr/bin/convert"
FAILURES = []


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


def read_palette_data(path):
    """The two palettes as lists of (r, g, b) and their special index sets."""
    text = Path(path).read_text()

    def numbers(name):
        body = re.search(name + r'\s*=((?:\s*"[^"]*")+)\s*;', text).group(1)
        return [int(token, 16) for token in "".join(re.findall(r'"([^"]*)"', body)).split()]

    palettes, specials = {}, {}
    for kind, stem in (("dos", "Dos"), ("win", "Win")):
        values = numbers(f"k{stem}PaletteText")
        palettes[kind] = [tuple(values[3 * i:3 * i + 3]) for i in range(256)]
        specials[kind] = set(numbers(f"k{stem}SpecialText"))
    return palettes, specials


def to_lab(color):
    def linear(c):
        v = c / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    def curve(t):
        return math.cbrt(t) if t > 216.0 / 24389.0 else (24389.0 / 27.0 * t + 16.0) / 116.0

    r, g, b = (linear(c) for c in color)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883
    fx, fy, fz = curve(x), curve(y), curve(z)
    return (116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz))


LAB_PALETTES = {}


def reference(color, palette, special, allow_special, lab=False):
    """The colour's own index, else the nearest allowed one, the lowest of equals."""
    if color in palette:
        return palette.index(color)
    point = to_lab(color) if lab else color
    targets = LAB_PALETTES.setdefault(id(palette), [to_lab(e) for e in palette]) if lab else palette
    best = None
    for i, target in enumerate(targets):
        if i in special and not allow_special:
            continue
        distance = sum((p - q) ** 2 for p, q in zip(point, target))
        if best is None or distance < best[0]:
            best = (distance, i)
    return best[1]


def run(program, folder, args):
    result = subprocess.run(program + args, cwd=folder, capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr.replace("\r\n", "\n")


def test_picture(palettes):
    """A 64 x 64 truecolour picture: every colour of both palettes, the rest random."""
    rng = random.Random(24)
    colors = palettes["dos"] + palettes["win"]
    while len(colors) < 64 * 64:
        colors.append(tuple(rng.randrange(256) for _ in range(3)))
    rng.shuffle(colors)
    image = Image.new("RGB", (64, 64))
    image.putdata(colors)
    return image


def pcx_indices(path):
    with Image.open(path) as image:
        return list(image.getdata()), image.getpalette()[:768]


def check_reference(program, folder, palettes, specials, picture):
    picture.save(folder / "picture.png")
    colors = list(picture.getdata())
    for kind in ("dos", "win"):
        palette = palettes[kind]
        flat_palette = [c for entry in palette for c in entry]
        for extra, allow, lab in (([], False, False), (["--allow-special"], True, False),
                                  (["--metric", "lab"], False, True)):
            out = f"{kind}{''.join(extra)}.pcx"
            status, _, err = run(program, folder, ["-p", kind] + extra + ["picture.png", out])
            if status != 0:
                fail(f"{kind} {extra}: exit {status}: {err}")
                continue
            indices, file_palette = pcx_indices(folder / out)
            if file_palette != flat_palette:
                fail(f"{kind} {extra}: the file's palette is not the {kind} palette")
            cache = {}
            expected = [cache.setdefault(c, reference(c, palette, specials[kind], allow, lab)) for c in colors]
            wrong = [i for i, (got, want) in enumerate(zip(indices, expected)) if got != want]
            if wrong:
                i = wrong[0]
                fail(f"{kind} {extra}: {len(wrong)} pixels off, first {colors[i]} -> {indices[i]}, not {expected[i]}")
            exact = sum(1 for c in colors if c in palette)
            on_special = sum(1 for i in expected if i in specials[kind])
            counts = f"4096 pixels: {exact} exact, {4096 - exact} moved to the nearest colour"
            if counts not in err or f", {on_special} on special indices" not in err:
                fail(f"{kind} {extra}: report {err!r}, want {counts!r} and {on_special} on special indices")
            if not allow and any(i in specials[kind] and colors[n] != palette[i] for n, i in enumerate(indices)):
                fail(f"{kind} {extra}: a moved pixel is on a special index")


def check_other_formats(program, folder, palettes, specials, picture):
    """Grey PNG, BMP, GIF (an indexed picture) and TGA decode as Pillow reads them."""
    grey = picture.convert("L")
    indexed = picture.convert("P", palette=Image.ADAPTIVE, colors=200)
    cases = [("grey.png", grey), ("picture.bmp", picture), ("picture.tga", picture), ("indexed.gif", indexed),
             ("indexed.png", indexed)]
    for name, image in cases:
        image.save(folder / name)
        out = name.replace(".", "_") + ".pcx"
        status, _, err = run(program, folder, ["-p", "win", name, out])
        if status != 0:
            fail(f"{name}: exit {status}: {err}")
            continue
        colors = list(image.convert("RGB").getdata())
        if name == "picture.tga" and list(Image.open(folder / name).convert("RGB").getdata()) != colors:
            fail("Pillow does not read back its own TGA")
        expected = [reference(c, palettes["win"], specials["win"], False) for c in colors]
        indices, _ = pcx_indices(folder / out)
        if indices != expected:
            fail(f"{name}: pixels differ from the reference")


def decoded_rgb(folder, name, encoded=True):
    """The RGB bytes of a file as Pillow, netpbm and ImageMagick read it;
    only ImageMagick reads an uncompressed PCX file (Pillow decodes every
    PCX file as run-length encoded, and netpbm refuses encoding 0)."""
    readers = {}
    if encoded:
        with Image.open(folder / name) as image:
            readers["Pillow"] = image.convert("RGB").tobytes()
        to_pnm = "pcxtoppm" if name.endswith(".pcx") else "pngtopnm"
        ppm = subprocess.run([to_pnm, str(folder / name)], capture_output=True).stdout
        readers["netpbm"] = ppm_pixels(ppm)
    rgb = subprocess.run([IMAGEMAGICK, str(folder / name), "-depth", "8", "rgb:-"], capture_output=True).stdout
    readers["ImageMagick"] = rgb
    return readers


def ppm_pixels(ppm):
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
    return ppm[fields.end():] if fields else b""


def check_round_trips(program, folder, palettes, picture):
    picture.save(folder / "trip.png")
    for kind in ("dos", "win"):
        for extra in ([], ["--uncompressed"]):
            pcx = f"trip-{kind}{''.join(extra)}.pcx"
            png = pcx.replace(".pcx", ".png")
            back = pcx.replace(".pcx", "-back.pcx")
            steps = [["-p", kind] + extra + ["trip.png", pcx], [pcx, png], ["-p", kind] + extra + [png, back]]
            for args in steps:
                status, _, err = run(program, folder, args)
                if status != 0:
                    fail(f"{args}: exit {status}: {err}")
            indices, _ = pcx_indices(folder / (pcx if not extra else f"trip-{kind}.pcx"))
            want = b"".join(bytes(palettes[kind][i]) for i in indices)
            for name in (pcx, png):
                for reader, rgb in decoded_rgb(folder, name, encoded=not (extra and name == pcx)).items():
                    if rgb != want:
                        fail(f"{name}: {reader} reads other colours ({len(rgb)} bytes)")
            with Image.open(folder / png) as image:
                if image.mode != "P" or image.getpalette()[:768] != [c for e in palettes[kind] for c in e]:
                    fail(f"{png}: not an indexed PNG in the {kind} palette")
            if (folder / back).read_bytes() != (folder / pcx).read_bytes():
                fail(f"{back}: the PNG does not convert back to the same PCX file")


def rgba_png(folder, name, pixels, width):
    image = Image.new("RGBA", (width, len(pixels) // width))
    image.putdata(pixels)
    image.save(folder / name)


def check_command_lines(program, folder, palettes):
    dos = palettes["dos"]
    rgba_png(folder, "alpha.png", [dos[16] + (255,), (1, 2, 3, 255), (9, 9, 9, 0), dos[17] + (255,)], 2)
    rgba_png(folder, "exact.png", [dos[16] + (255,), dos[0xE6] + (255,)], 2)
    (folder / "notes.png").write_text("not a picture\n")
    (folder / "notes.pcx").write_text("not a picture\n")
    near = reference((1, 2, 3), dos, set(), True)
    cases = [
        # (arguments, exit status, standard error, {written file: its pixel indices or None})
        (["-p", "dos", "alpha.png", "a.pcx"], 1,
         "alpha.png: error: 1 pixels are transparent (alpha below 128): give --transparent INDEX\n", {}),
        (["-p", "dos", "--exact", "--transparent", "255", "alpha.png", "a.pcx"], 1,
         "alpha.png: error: 1 pixels are not exactly a colour of the dos palette, the first at (1, 0)\n", {}),
        (["-p", "dos", "--exact", "exact.png", "e.pcx"], 0,
         "exact.png -> e.pcx: 2 pixels: 2 exact, 0 moved to the nearest colour, 1 on special indices\n",
         {"e.pcx": [16, 0xE6]}),
        (["-q", "-p", "dos", "--allow-special", "--transparent", "0xFF", "alpha.png", "a.pcx"], 0, "",
         {"a.pcx": [16, near, 255, 17]}),
        (["-q", "-p", "dos", "-o", "out", "exact.png", "notes.png", "notes.pcx"], 1,
         "notes.png: error: not a PNG, BMP, GIF or TGA image that can be read\n"
         "notes.pcx: error: not a pcx file.\n", {"out/exact.pcx": [16, 0xE6]}),
        (["-p", "dos", "missing.png", "m.pcx"], 1, "missing.png: error: cannot read the file\n", {}),
        (["exact.png", "e.pcx"], 2, "tintbrook-convert: --palette dos or --palette win is required", {}),
        (["-p", "dos", "exact.jpg", "e.pcx"], 2, "tintbrook-convert: exact.jpg: the input must end in", {}),
        (["--version"], 0, "", {}),
    ]
    (folder / "out").mkdir()
    for args, want_status, want_err, written in cases:
        before = {p: p.read_bytes() for p in folder.rglob("*") if p.is_file()}
        status, out, err = run(program, folder, args)
        if status != want_status:
            fail(f"{args}: exit {status}, not {want_status}")
        if not (err == want_err or (want_status == 2 and err.startswith(want_err))):
            fail(f"{args}: standard error {err!r}, not {want_err!r}")
        if args == ["--version"] and not re.fullmatch(r"tintbrook-convert \d+\.\d+(\.\d+)?\n", out):
            fail(f"--version printed {out!r}")
        after = {p: p.read_bytes() for p in folder.rglob("*") if p.is_file()}
        new = {str(p.relative_to(folder)) for p in after if before.get(p) != after[p]}
        if new != set(written):
            fail(f"{args}: wrote {sorted(new)}, not {sorted(written)}")
        for name, indices in written.items():
            if pcx_indices(folder / name)[0] != indices:
                fail(f"{args}: {name} holds {pcx_indices(folder / name)[0]}, not {indices}")
            (folder / name).unlink()


def main():
    program = sys.argv[3:] + [sys.argv[1]]
    palettes, specials = read_palette_data(sys.argv[2])
    picture = test_picture(palettes)
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        check_reference(program, folder, palettes, specials, picture)
        check_other_formats(program, folder, palettes, specials, picture)
        check_round_trips(program, folder, palettes, picture)
        check_command_lines(program, folder, palettes)
    if FAILURES:
        sys.exit(f"{len(FAILURES)} checks failed")
    print("tintbrook-convert: every check passed")


if __name__ == "__main__":
    main()
