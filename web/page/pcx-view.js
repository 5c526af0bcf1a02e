// Decodes the pixels of an 8-bit PCX file for display: the page draws what
// the program wrote, so this reads the written bytes and nothing else. Only
// what drawing needs is read (size, run stream, palette); whether a file is
// a PCX the program accepts is the program's to say.
(function (root) {
  'use strict';

  const kHeaderSize = 128;
  const kPaletteSize = 768;

  function word(bytes, offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
  }

  /// The size of the image in `bytes`: {width, height, lineBytes}, or null
  /// when the file is too short to hold a header and a palette.
  function readSize(bytes) {
    if (bytes.length < kHeaderSize + 1 + kPaletteSize) {
      return null;
    }
    const width = word(bytes, 8) - word(bytes, 4) + 1;
    const height = word(bytes, 10) - word(bytes, 6) + 1;
    const lineBytes = word(bytes, 66) * Math.max(1, bytes[65]);
    if (width <= 0 || height <= 0 || lineBytes < width) {
      return null;
    }
    return { width: width, height: height, lineBytes: lineBytes };
  }

  /// The 768 palette bytes (red, green, blue per index) at the end of `bytes`.
  function readPalette(bytes) {
    return bytes.subarray(bytes.length - kPaletteSize);
  }

  /// Decodes the image in `bytes`, taking every `step`-th pixel of every
  /// `step`-th line. Returns {width, height, indices, palette, step} with
  /// width and height of the decoded grid, or null when the file cannot be
  /// drawn. Pixels the run stream does not reach stay index 0.
  function decode(bytes, step) {
    const size = readSize(bytes);
    if (!size) {
      return null;
    }
    step = Math.max(1, step || 1);
    const width = Math.ceil(size.width / step);
    const height = Math.ceil(size.height / step);
    const indices = new Uint8Array(width * height);
    const lineBytes = size.lineBytes;
    const end = bytes.length - kPaletteSize - 1;
    const lines = size.height;
    let line = 0;
    let column = 0;
    let sampled = true;
    let row = 0;
    for (let at = kHeaderSize; at < end && line < lines;) {
      let count = 1;
      let value = bytes[at++];
      if (value >= 0xC0) {
        if (at >= end) {
          break;
        }
        count = value & 0x3F;
        value = bytes[at++];
      }
      // Most runs lie within one line that is not sampled.
      if (!sampled && column + count < lineBytes) {
        column += count;
        continue;
      }
      // A run may go on into the next lines.
      while (count > 0 && line < lines) {
        const span = Math.min(count, lineBytes - column);
        if (step === 1) {
          indices.fill(value, row + column, row + Math.min(column + span, size.width));
        } else if (sampled) {
          const stop = Math.min(column + span, size.width);
          for (let x = Math.ceil(column / step) * step; x < stop; x += step) {
            indices[row + x / step] = value;
          }
        }
        column += span;
        count -= span;
        if (column === lineBytes) {
          column = 0;
          ++line;
          sampled = line % step === 0;
          row = (line / step) * width;
        }
      }
    }
    return { width: width, height: height, indices: indices, palette: readPalette(bytes), step: step };
  }

  /// The smallest step that brings the longer side of the image in `bytes`
  /// to at most `limit` pixels (1 for an image that fits).
  function stepToFit(bytes, limit) {
    const size = readSize(bytes);
    return size ? Math.max(1, Math.ceil(Math.max(size.width, size.height) / limit)) : 1;
  }

  /// RGBA bytes of a decoded image, for an ImageData.
  function toRgba(image) {
    const rgba = new Uint8ClampedArray(image.indices.length * 4);
    const palette = image.palette;
    for (let i = 0, o = 0; i < image.indices.length; ++i, o += 4) {
      const p = image.indices[i] * 3;
      rgba[o] = palette[p];
      rgba[o + 1] = palette[p + 1];
      rgba[o + 2] = palette[p + 2];
      rgba[o + 3] = 255;
    }
    return rgba;
  }

  const api = { readSize: readSize, readPalette: readPalette, decode: decode, stepToFit: stepToFit, toRgba: toRgba };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.TintbrookPcx = api;
  }
})(this);
