#!/usr/bin/python3
"""Pillow's way into the palette, for the benchmark: the picture quantized
onto the swatch image's palette without dithering, saved as PCX.

Usage: pillow_quantize.py SWATCH.pcx PICTURE OUT.pcx
"""
import sys

from PIL import Image

palette = Image.open(sys.argv[1])
picture = Image.open(sys.argv[2]).convert("RGB")
picture.quantize(palette=palette, dither=Image.Dither.NONE).save(sys.argv[3])
