// The converter's WebAssembly module of the site under Node, run through the
// page's job runner, against the native tintbrook-convert: on the example
// images out of the palette and back, and on truecolour pictures (BMP and
// TGA made here, with colours off the palettes and transparent pixels) into
// both palettes by both metrics, it must print the same lines, end with the
// same exit status and write the same files, byte for byte. All runs share
// one instance, as on the page.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir, kNativeConverter, exampleInputs, runNative } = require('./support');
const { EngineSession } = require(path.join(kSiteDir, 'job.js'));

// A colour per pixel that wanders through the cube, so that most are off
// both palettes; with `alpha`, the first row is transparent.
function pixelColor(x, y) {
  return [(x * 7 + y * 3) % 256, (x * x + 5 * y) % 256, (255 - 2 * x + y * y) & 0xFF];
}

function bmp(width, height) {
  const rowBytes = Math.ceil((width * 3) / 4) * 4;
  const file = Buffer.alloc(54 + rowBytes * height);
  file.write('BM', 0, 'ascii');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(54, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(24, 28);
  file.writeUInt32LE(rowBytes * height, 34);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pixelColor(x, y);
      const at = 54 + (height - 1 - y) * rowBytes + 3 * x;  // bottom-up, BGR
      file[at] = b;
      file[at + 1] = g;
      file[at + 2] = r;
    }
  }
  return file;
}

function tgaWithAlpha(width, height) {
  const file = Buffer.alloc(18 + 4 * width * height);
  file[2] = 2;  // uncompressed truecolour
  file.writeUInt16LE(width, 12);
  file.writeUInt16LE(height, 14);
  file[16] = 32;
  file[17] = 0x28;  // top-down, 8 alpha bits
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pixelColor(x + 3, y);
      const at = 18 + 4 * (y * width + x);
      file[at] = b;
      file[at + 1] = g;
      file[at + 2] = r;
      file[at + 3] = y === 0 ? 40 : 255;
    }
  }
  return file;
}

function inputsFor() {
  const inputs = {};
  for (const [name, bytes] of Object.entries(exampleInputs())) {
    if (name.endsWith('.pcx')) {
      inputs[name] = bytes;
    }
  }
  inputs['art.bmp'] = bmp(61, 37);
  inputs['glass.tga'] = tgaWithAlpha(40, 9);
  inputs['notes.png'] = Buffer.from('not a picture\n');
  return inputs;
}

const kCases = [
  { what: 'an example image out of the palette', args: ['truck.pcx', 'truck.png'] },
  { what: 'a truecolour BMP into the dos palette', args: ['-p', 'dos', 'art.bmp', 'art.pcx'] },
  { what: 'into the win palette, special indices allowed, uncompressed',
    args: ['-p', 'win', '--allow-special', '--uncompressed', 'art.bmp', 'art.pcx'] },
  { what: 'by CIE76', args: ['-p', 'dos', '--metric', 'lab', 'art.bmp', 'art.pcx'] },
  { what: 'a TGA with transparent pixels', args: ['-p', 'win', '--transparent', '0xFF', 'glass.tga', 'glass.pcx'] },
  { what: 'transparent pixels without --transparent', args: ['-p', 'win', 'glass.tga', 'glass.pcx'] },
  { what: 'several inputs into a folder, one of them no picture',
    args: ['-p', 'dos', '-o', '.', 'art.bmp', 'notes.png', 'house.pcx'] },
  { what: '--exact refuses moved pixels', args: ['-p', 'dos', '--exact', 'art.bmp', 'art.pcx'] },
  { what: 'no palette given', args: ['art.bmp', 'art.pcx'] },
];

function loadConverter() {
  const factory = require(path.join(kSiteDir, 'tintbrook-convert.js'));
  const wasmBinary = fs.readFileSync(path.join(kSiteDir, 'tintbrook-convert.wasm'));
  return new EngineSession(factory, { wasmBinary: wasmBinary }).start();
}

const text = (lines) => lines.map((line) => line + '\n').join('');

function assertSameAsNative(converter, args, inputs) {
  const native = runNative(args, inputs, kNativeConverter);
  const web = converter.run(args, inputs);
  assert.strictEqual(web.failure, null);
  assert.strictEqual(text(web.outLines), native.stdout);
  assert.strictEqual(text(web.errLines), native.stderr);
  assert.strictEqual(web.status, native.status);
  const written = {};
  for (const file of web.files) {
    written[file.name] = Buffer.from(file.bytes);
  }
  assert.deepStrictEqual(Object.keys(written).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) {
    assert.ok(bytes.equals(written[name]), name + ' differs from the native file');
  }
  return { native, web };
}

test('the converter module converts as the native converter does', async (t) => {
  const converter = await loadConverter();
  const inputs = inputsFor();
  const statuses = [];
  for (const c of kCases) {
    await t.test(c.what, () => statuses.push(assertSameAsNative(converter, c.args, inputs).web.status));
  }
  // A PNG written by the module goes back into its palette to the file it came from.
  await t.test('the PNG of an example image converts back to the same file', () => {
    const png = converter.run(['truck.pcx', 'truck.png'], inputs).files.find((file) => file.name === 'truck.png');
    const back = converter.run(['-p', 'dos', '--exact', 'truck.png', 'truck.pcx'], { 'truck.png': png.bytes });
    assert.strictEqual(back.status, 0);
    assert.ok(Buffer.from(back.files[0].bytes).equals(inputs['truck.pcx']));
  });
  assert.deepStrictEqual(Array.from(new Set(statuses)).sort(), [0, 1, 2]);
});
