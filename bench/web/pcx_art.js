// Made-up 8-bit game art for the studio's benchmarks, as PCX files: a
// street scene of the DOS palette with a dithered sky, tiled ground, houses
// whose roofs are the example's reds (0xB5 0xB7 0xB8), lit windows and
// shaded balls. The same seed gives the same bytes.
'use strict';

// The three reds the bundled example recolours.
const kRoofReds = [0xB5, 0xB7, 0xB8];
const kBayer = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];

function makeRandom(seed) {
  let state = seed >>> 0;
  // A whole number from 0 to n - 1 (n rounded down, at least 1).
  return (n) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return (state >>> 8) % Math.max(1, Math.floor(n));
  };
}

function fillRect(pixels, width, height, [x0, y0, x1, y1], colourAt) {
  for (let y = Math.max(0, y0); y < Math.min(height, y1); ++y) {
    for (let x = Math.max(0, x0); x < Math.min(width, x1); ++x) {
      pixels[y * width + x] = colourAt(x, y);
    }
  }
}

// The sky in the grey ramp (0x10 to 0x1F), ordered-dithered between its
// steps, so that its runs stay short as in hand-dithered art.
function drawSky(pixels, width, horizon) {
  fillRect(pixels, width, horizon, [0, 0, width, horizon], (x, y) => {
    const level = 15 * (1 - y / horizon);
    const step = Math.floor(level);
    return 0x10 + step + (level - step > kBayer[(y & 3) * 4 + (x & 3)] / 16 ? 1 : 0) * (step < 15 ? 1 : 0);
  });
}

function drawGround(pixels, width, height, horizon, random) {
  fillRect(pixels, width, height, [0, horizon, width, height], (x, y) => {
    const tile = ((x >> 3) + (y >> 3)) & 1 ? 0x06 : 0x72;
    return random(23) === 0 ? 0x74 : tile;
  });
}

function drawHouse(pixels, width, height, horizon, random) {
  const w = 24 + random(width / 6);
  const h = 20 + random(horizon / 2);
  const left = random(width - w);
  const bottom = horizon + random(Math.max(1, (height - horizon) / 3));
  const top = bottom - h;
  fillRect(pixels, width, height, [left, top, left + w, bottom], (x, y) => (x === left || x === left + w - 1 ? 0x08 : 0x43));
  for (let row = 0; row < w / 2; ++row) {
    const y = top - row;
    fillRect(pixels, width, height, [left + row, y - 1, left + w - row, y], (x) =>
      kRoofReds[Math.min(2, Math.floor(3 * (x - left - row) / Math.max(1, w - 2 * row)))]);
  }
  for (let wy = top + 4; wy + 6 < bottom; wy += 10) {
    for (let wx = left + 4; wx + 5 < left + w; wx += 9) {
      fillRect(pixels, width, height, [wx, wy, wx + 5, wy + 6], () => (random(3) ? 0x2C : 0x0E));
    }
  }
}

// A ball shaded across one of the palette's hue ramps (0x20 to 0x67).
function drawBall(pixels, width, height, random) {
  const r = 4 + random(Math.max(5, width / 24));
  const cx = random(width);
  const cy = random(height);
  const ramp = 0x20 + random(3) * 24 + random(8);
  fillRect(pixels, width, height, [cx - r, cy - r, cx + r, cy + r], (x, y) => {
    const d = Math.hypot(x - cx, y - cy);
    if (d >= r) {
      return pixels[y * width + x];
    }
    return d > r - 1 ? 0x00 : ramp + 24 * Math.min(2, Math.floor(3 * (x - cx + r) / (2 * r)));
  });
}

/// The scene of `seed` at `width` x `height` (width even), as the bytes of
/// an 8-bit PCX file with `palette` (768 bytes) after its pixels.
function scenePcx(width, height, seed, palette) {
  const random = makeRandom(seed);
  const pixels = new Uint8Array(width * height);
  const horizon = Math.floor(height * 0.55);
  drawSky(pixels, width, horizon);
  drawGround(pixels, width, height, horizon, random);
  for (let i = 0; i < 3 + width / 80; ++i) {
    drawHouse(pixels, width, height, horizon, random);
  }
  for (let i = 0; i < width / 16; ++i) {
    drawBall(pixels, width, height, random);
  }
  return encodePcx(pixels, width, height, palette);
}

/// `pixels` (one byte each, rows top to bottom) run-length encoded as an
/// 8-bit PCX file of one plane, with `palette` at its end.
function encodePcx(pixels, width, height, palette) {
  const bytes = [];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width;) {
      const value = pixels[y * width + x];
      let count = 1;
      while (x + count < width && count < 63 && pixels[y * width + x + count] === value) {
        ++count;
      }
      if (count > 1 || value >= 0xC0) {
        bytes.push(0xC0 | count);
      }
      bytes.push(value);
      x += count;
    }
  }
  const header = new Uint8Array(128);
  const view = new DataView(header.buffer);
  header.set([0x0A, 5, 1, 8]);
  view.setUint16(8, width - 1, true);
  view.setUint16(10, height - 1, true);
  view.setUint16(12, 72, true);
  view.setUint16(14, 72, true);
  header[65] = 1;
  view.setUint16(66, width, true);
  view.setUint16(68, 1, true);
  return Buffer.concat([header, Buffer.from(bytes), Buffer.from([0x0C]), Buffer.from(palette)]);
}

module.exports = { scenePcx, encodePcx, kRoofReds };
