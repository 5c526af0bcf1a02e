#!/usr/bin/python3
"""Writes the seed corpora of the converter's fuzz targets into fuzz/corpus/:
small pictures made with Pillow in each input format's variants, each
without the signature that its target puts in front of every input (TGA
has none). The PCX target takes the PCX seeds of make_seeds.py (fuzz/run.sh).
"""
import io
import pathlib

from PIL import Image

HERE = pathlib.Path(__file__).resolve().parent
SIGNATURES = {"png": b"\x89PNG\r\n\x1a\n", "bmp": b"BM", "gif": b"GIF8", "tga": b""}


def pictures():
    rgb = Image.new("RGB", (5, 3))
    rgb.putdata([(i * 40 % 256, i * 90 % 256, 255 - i * 17) for i in range(15)])
    rgba = rgb.convert("RGBA")
    rgba.putpixel((0, 0), (1, 2, 3, 0))
    yield "png", "rgb", rgb, {}
    yield "png", "rgba", rgba, {}
    yield "png", "grey", rgb.convert("L"), {}
    yield "png", "grey16", rgb.convert("L").convert("I").point(lambda v: v * 257).convert("I;16"), {}
    yield "png", "indexed", rgb.convert("P", palette=Image.ADAPTIVE, colors=6), {}
    yield "png", "interlaced", rgb, {"interlace": 1}
    yield "bmp", "rgb", rgb, {}
    yield "bmp", "indexed", rgb.convert("P", palette=Image.ADAPTIVE, colors=6), {}
    yield "gif", "indexed", rgb.convert("P", palette=Image.ADAPTIVE, colors=6), {}
    yield "gif", "transparent", rgb.convert("P", palette=Image.ADAPTIVE, colors=6), {"transparency": 0}
    yield "tga", "rgb", rgb, {}
    yield "tga", "rle", rgba, {"compression": "tga_rle"}
    yield "tga", "grey", rgb.convert("L"), {}


def main():
    for fmt, name, image, options in pictures():
        buffer = io.BytesIO()
        image.save(buffer, format=fmt.upper() if fmt != "tga" else "TGA", **options)
        data = buffer.getvalue()
        signature = SIGNATURES[fmt]
        assert data.startswith(signature), (fmt, name)
        folder = HERE / "corpus" / f"fuzz_convert_{fmt}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{name}.{fmt}").write_bytes(data[len(signature):])


if __name__ == "__main__":
    main()
