"""Decodes PCX files with Pillow, a decoder independent of the studio's, for
the browser test: prints {path: {width, height, indices, rgba}} as JSON, the
pixel bytes in base64."""
import base64
import json
import sys

from PIL import Image


def decode(path):
    with Image.open(path) as image:
        return {
            "width": image.width,
            "height": image.height,
            "indices": base64.b64encode(image.tobytes()).decode(),
            "rgba": base64.b64encode(image.convert("RGBA").tobytes()).decode(),
        }


json.dump({path: decode(path) for path in sys.argv[1:]}, sys.stdout)
