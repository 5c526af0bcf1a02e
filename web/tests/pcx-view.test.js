// The page's display decoder (the browser test compares its pictures of
// real images with Pillow's decoding): padded lines and runs that go on into
// the next line, which Pillow refuses, and its sampled decode (the
// thumbnails of large images) against the full one.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir } = require('./support');
const pcx = require(path.join(kSiteDir, 'pcx-view.js'));

// 7 x 5 pixels in lines of 8 bytes (one byte of padding), runs that go on
// into the next line, a single value of 0xC0 and above as a run of one.
function paddedImage() {
  const data = [0xC9, 0x21, 0x05, 0xC1, 0xC7, 0xC3, 0xF0, 0xC8, 0x33, 0x07, 0x08, 0x09, 0xCF, 0x44];
  const header = Buffer.alloc(128);
  header.set([0x0A, 5, 1, 8]);
  header.writeUInt16LE(6, 8);
  header.writeUInt16LE(4, 10);
  header[65] = 1;
  header.writeUInt16LE(8, 66);
  const palette = Buffer.alloc(768);
  for (let i = 0; i < 768; ++i) {
    palette[i] = (i * 7) % 256;
  }
  return Buffer.concat([header, Buffer.from(data), Buffer.from([0x0C]), palette]);
}

test('the full decode skips the padding and carries runs over line ends', () => {
  const image = pcx.decode(paddedImage(), 1);
  assert.deepStrictEqual([image.width, image.height], [7, 5]);
  assert.deepStrictEqual(Array.from(image.indices), [
    0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21,
    0x21, 0x05, 0xC7, 0xF0, 0xF0, 0xF0, 0x33,
    0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x07,
    0x09, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
  ]);
  assert.deepStrictEqual(Array.from(image.palette.subarray(0, 6)), [0, 7, 14, 21, 28, 35]);
});

test('a sampled decode takes every step-th pixel of every step-th line', () => {
  const images = [paddedImage(), fs.readFileSync(path.join(kSiteDir, 'examples/truck.pcx'))];
  for (const bytes of images) {
    const full = pcx.decode(bytes, 1);
    for (const step of [2, 3, 5, 16]) {
      const sampled = pcx.decode(bytes, step);
      assert.deepStrictEqual([sampled.width, sampled.height], [Math.ceil(full.width / step), Math.ceil(full.height / step)]);
      const expected = [];
      for (let y = 0; y < full.height; y += step) {
        for (let x = 0; x < full.width; x += step) {
          expected.push(full.indices[y * full.width + x]);
        }
      }
      assert.deepStrictEqual(Array.from(sampled.indices), expected, 'step ' + step);
    }
  }
});
