// The recolouring kernels of the WebAssembly modules, chosen by
// TINTBROOK_KERNEL in the module's environment: the SIMD kernel that the
// modules run by default, and the portable one, write what the native
// program writes, on a dithered image whose tables move values across 0xC0
// both ways; the checker's --version names the kernel that runs.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir, exampleInputs, runNative } = require('./support');
const { EngineSession } = require(path.join(kSiteDir, 'job.js'));

const kOptions = '[replace]\nfrom = 0x05 0xC8 0x10 0xC1 0x80\nto = 0xD0 0x10 0xC9 0x05 0x81\npalette = dos\n' +
  '[replace]\nfrom = 0xC3 0xE0\nto = 0xC4 0x20\npalette = dos\n';

// A 400 x 10 image of single pixels and short runs of every value, with the
// header and palette block (the DOS palette) of an example image.
function ditheredPcx() {
  const sample = exampleInputs()['truck.pcx'];
  const header = Buffer.from(sample.subarray(0, 128));
  header.writeUInt16LE(0, 4);
  header.writeUInt16LE(0, 6);
  header.writeUInt16LE(399, 8);
  header.writeUInt16LE(9, 10);
  header.writeUInt16LE(400, 66);
  const data = [];
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 16;
  for (let pixels = 0; pixels < 4000;) {
    const count = Math.min(1 + next() % 3, 4000 - pixels);
    const value = next() & 0xFF;
    if (count === 1 && value < 0xC0) {
      data.push(value);
    } else {
      data.push(0xC0 + count, value);
    }
    pixels += count;
  }
  return Buffer.concat([header, Buffer.from(data), sample.subarray(sample.length - 769)]);
}

function load(file, kernel) {
  const factory = require(path.join(kSiteDir, file + '.js'));
  const wasmBinary = fs.readFileSync(path.join(kSiteDir, file + '.wasm'));
  const preRun = kernel === null ? [] : [(module) => { module.ENV.TINTBROOK_KERNEL = kernel; }];
  return new EngineSession(factory, { wasmBinary: wasmBinary, preRun: preRun }).start();
}

test('every kernel of the module writes what the native program writes', async (t) => {
  const inputs = { 'opt.ini': Buffer.from(kOptions), 'dither.pcx': ditheredPcx() };
  const args = ['-c', 'opt.ini', '-a', 'dither.pcx'];
  const native = runNative(args, inputs);
  assert.ok('dither_1.pcx' in native.files);
  for (const kernel of [null, 'portable', 'nonsense']) {
    await t.test('TINTBROOK_KERNEL ' + (kernel === null ? 'unset' : kernel), async () => {
      const web = (await load('tintbrook', kernel)).run(args, inputs);
      assert.strictEqual(web.failure, null);
      assert.strictEqual(web.lines.map((line) => line + '\n').join(''), native.stdout);
      const files = Object.fromEntries(web.files.map((file) => [file.name, Buffer.from(file.bytes)]));
      assert.deepStrictEqual(Object.keys(files).sort(), Object.keys(native.files).sort());
      for (const [name, bytes] of Object.entries(native.files)) {
        assert.ok(bytes.equals(files[name]), name + ' differs from the native program\'s');
      }
    });
  }
});

test('the checker\'s --version names the kernel that runs', async () => {
  const cases = [[null, 'simd128'], ['portable', 'portable'], ['avx2', 'simd128'], ['nonsense', 'simd128']];
  for (const [kernel, runs] of cases) {
    const result = (await load('tintbrook-check', kernel)).run(['--version'], {});
    assert.strictEqual(result.status, 0);
    assert.match(result.outLines.join('\n'), new RegExp('^tintbrook-check [0-9.]+\\nkernel: ' + runs + '$'));
  }
});
