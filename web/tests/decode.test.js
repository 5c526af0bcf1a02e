// The decode call of the program's module, through the job runner that the
// page's worker uses: the bundled images as Pillow decodes them, at full
// size and as thumbnails; an uncompressed image large enough to grow the
// module's memory during the call; files the program does not load; and the
// program's built-in palettes, which the page's palette panel shows.
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir, exampleInputs, uncompressedPcx } = require('./support');
const { EngineSession } = require(path.join(kSiteDir, 'job.js'));

function loadSession() {
  const factory = require(path.join(kSiteDir, 'tintbrook.js'));
  const wasmBinary = fs.readFileSync(path.join(kSiteDir, 'tintbrook.wasm'));
  return new EngineSession(factory, { wasmBinary: wasmBinary }).start();
}

function pillowIndices(file) {
  const json = childProcess.execFileSync('/usr/bin/python3', [path.join(__dirname, 'decode_pcx.py'), file],
                                         { encoding: 'utf8' });
  return Buffer.from(JSON.parse(json)[file].indices, 'base64');
}

test('the module decodes images with the program\'s reader', async (t) => {
  const session = await loadSession();
  const inputs = exampleInputs();

  await t.test('the bundled images, as Pillow decodes them, and their thumbnails', () => {
    for (const name of ['truck.pcx', 'house.pcx']) {
      const bytes = inputs[name];
      const full = session.decode(bytes, 0);
      assert.deepStrictEqual([full.width, full.height, full.step], [160, 96, 1], name);
      assert.ok(Buffer.from(full.indices).equals(pillowIndices(path.join(__dirname, '../../examples', name))), name);
      assert.ok(Buffer.from(full.palette).equals(bytes.subarray(bytes.length - 768)), name);
      const thumbnail = session.decode(bytes, 50);
      assert.deepStrictEqual([thumbnail.width, thumbnail.height, thumbnail.step], [40, 24, 4], name);
      assert.strictEqual(thumbnail.indices[41], full.indices[4 * 160 + 4], name);
    }
  });

  await t.test('an uncompressed image that grows the memory during the call', () => {
    const [width, height] = [4099, 4001];
    const pixelAt = (x, y) => (x + 3 * y) % 256;
    const image = session.decode(uncompressedPcx(width, height, inputs['house.pcx'], pixelAt), 0);
    assert.deepStrictEqual([image.width, image.height], [width, height]);
    for (const [x, y] of [[0, 0], [4098, 0], [0, 1], [1234, 2345], [4098, 4000]]) {
      assert.strictEqual(image.indices[y * width + x], pixelAt(x, y), `pixel ${x}, ${y}`);
    }
    assert.strictEqual(session.decode(inputs['truck.pcx'], 0).indices.length, 160 * 96);
  });

  await t.test('the built-in palettes: colours, special indices, the same colour in the other', () => {
    const house = inputs['house.pcx'];
    assert.strictEqual(session.decode(house, 1).paletteKind, 0);
    const [win, dos] = [session.palette(0), session.palette(1)];
    assert.deepStrictEqual([win.name, win.otherKind, dos.name, dos.otherKind], ['win', 1, 'dos', 0]);
    assert.ok(Buffer.from(win.colours).equals(house.subarray(house.length - 768)));
    assert.deepStrictEqual([win, dos].map((palette) => palette.special.reduce((sum, flag) => sum + flag, 0)), [47, 41]);
    for (const [from, to] of [[win, dos], [dos, win]]) {
      const rgb = (palette, index) => Array.from(palette.colours.subarray(index * 3, index * 3 + 3));
      from.other.forEach((index, at) => {
        if (index >= 0) {
          assert.deepStrictEqual(rgb(to, index), rgb(from, at), from.name + ' ' + at);
        } else {
          assert.ok(!to.other.some((_, candidate) => String(rgb(to, candidate)) === String(rgb(from, at))), from.name + ' ' + at);
        }
      });
      assert.ok(from.other.some((index) => index >= 0) && from.other.some((index) => index < 0), from.name);
    }
  });

  await t.test('files the program does not load give null', () => {
    const house = inputs['house.pcx'];
    const otherPalette = Buffer.from(house);
    otherPalette[otherPalette.length - 1] ^= 1;
    for (const bytes of [new Uint8Array(0), Buffer.from('not an image\n'.repeat(100)), otherPalette]) {
      assert.strictEqual(session.decode(bytes, 0), null);
    }
  });
});
