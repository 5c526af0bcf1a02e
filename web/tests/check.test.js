// The checker's WebAssembly module of the site under Node, run through the
// page's job runner, against the native tintbrook-check: on the README's
// examples and on option files with the slips it exists to find, it must
// print the same lines on the same streams and end with the same exit
// status. All checks run on one instance, as on the page.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir, kNativeChecker, readmeExamples, exampleInputs, runNative } = require('./support');
const { EngineSession } = require(path.join(kSiteDir, 'job.js'));

const kSlips = {
  // The guide's two slips: a misspelt head, and a misspelt key.
  'slips.txt': '[colour]\nname = Roof\nindex = 0x20 33\n\n[replace]\nfrom = Roof\nto = 80 81\npalete = dos\n',
  // A palette word that [replace] does not read, a tab, a key given twice.
  'words.txt': '[color]\nname = Red\npalette = dos\nindex = 0xB5\n\n[replace]\nname = R\npalette = DOS\n' +
               'from = Red\nto = 1\t2\nto = 3\nname = S\n',
  // A byte-order mark, CR LF lines, a line before the first head, an unused colour.
  'bom.txt': '\ufeffname = loose\r\n[color]\r\nname = Spare\r\nindex = 7\r\n',
  // An error of the program's own check, then a section after it.
  'broken.txt': '[color]\nname = Red\nindex = 300\n\n[replace]\nfrom = Red\nto = 2\n',
};

const kCases = [
  { what: 'two slips, images as plain words', args: ['slips.txt', 'truck.pcx'] },
  { what: 'palette word, tab, key twice', args: ['-c', 'words.txt', '-a', 'truck.pcx'] },
  { what: 'byte-order mark and a stray line', args: ['bom.txt'] },
  { what: 'the program\'s own error, and the sections after it', args: ['broken.txt', 'house.pcx'] },
  { what: 'an image that is no PCX, and words without -a', args: ['-c', 'example.txt', '-a', 'notes.pcx', 'truck.pcx', 'house.pcx'] },
  { what: 'a missing option file', args: ['missing.txt'] },
  { what: 'an unknown option', args: ['--bogus', 'example.txt'] },
  { what: 'no option file', args: ['-a', 'truck.pcx'] },
  { what: 'help', args: ['-h'] },
];

function inputsFor() {
  const inputs = exampleInputs();
  for (const [name, text] of Object.entries(kSlips)) {
    inputs[name] = Buffer.from(text);
  }
  inputs['notes.pcx'] = Buffer.from('not an image\n'.repeat(100));
  return inputs;
}

function loadChecker() {
  const factory = require(path.join(kSiteDir, 'tintbrook-check.js'));
  const wasmBinary = fs.readFileSync(path.join(kSiteDir, 'tintbrook-check.wasm'));
  return new EngineSession(factory, { wasmBinary: wasmBinary }).start();
}

const text = (lines) => lines.map((line) => line + '\n').join('');

function assertSameAsNative(checker, args, inputs) {
  const native = runNative(args, inputs, kNativeChecker);
  const web = checker.run(args, inputs);
  assert.strictEqual(web.failure, null);
  assert.strictEqual(text(web.outLines), native.stdout);
  assert.strictEqual(text(web.errLines), native.stderr);
  assert.strictEqual(web.status, native.status);
  assert.deepStrictEqual(web.files, []);
  assert.deepStrictEqual(native.files, {});
  return { native, web };
}

test('the checker module prints what the native checker prints', async (t) => {
  const checker = await loadChecker();
  const inputs = inputsFor();
  for (const example of readmeExamples()) {
    await t.test('README example ' + example.optionFile + ', no findings', () => {
      const { web } = assertSameAsNative(checker, example.args, inputs);
      assert.strictEqual(web.status, 0);
    });
  }
  const statuses = [];
  for (const slip of kCases) {
    await t.test(slip.what, () => statuses.push(assertSameAsNative(checker, slip.args, inputs).web.status));
  }
  // Each exit status shows up, so that a module that always ends the same
  // way cannot pass.
  assert.deepStrictEqual(Array.from(new Set(statuses)).sort(), [0, 1, 2]);
});
