// The WebAssembly module of the site under Node, run through the same job
// runner as the page's worker, against the native program: every README
// example and the bad inputs of the command line, the option file and the
// images must print the same console text and write the same files, byte
// for byte. All jobs run on one instance, as on the page.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { kSiteDir, readmeExamples, exampleInputs, runNative } = require('./support');
const { EngineSession } = require(path.join(kSiteDir, 'job.js'));

// A section error followed by another section.
const kBrokenOptions = '[color]\nname = Red\nindex = 300\n\n[replace]\nfrom = 1\nto = 2\n';

const kBadInputs = [
  { what: 'unknown option', args: ['--bogus'] },
  { what: 'option without its value', args: ['-a', 'truck.pcx', '-c'] },
  { what: 'help among other options', args: ['-c', 'example.txt', '-h'] },
  { what: 'no option file given', args: ['-a', 'truck.pcx'] },
  { what: 'missing option file', args: ['-c', 'missing.txt', '-a', 'truck.pcx'] },
  { what: 'section error before another section', args: ['-c', 'broken.txt', '-a', 'truck.pcx'] },
  { what: 'image that is no PCX, and an upper-case name', args: ['-c', 'example.txt', '-a', 'notes.pcx', '-a', 'truck.PCX', '-a', 'house.pcx'] },
];

function inputsFor() {
  const inputs = exampleInputs();
  inputs['broken.txt'] = Buffer.from(kBrokenOptions);
  inputs['notes.pcx'] = Buffer.from('not an image\n'.repeat(100));
  inputs['truck.PCX'] = inputs['truck.pcx'];
  return inputs;
}

function loadSession() {
  const factory = require(path.join(kSiteDir, 'tintbrook.js'));
  const wasmBinary = fs.readFileSync(path.join(kSiteDir, 'tintbrook.wasm'));
  return new EngineSession(factory, { wasmBinary: wasmBinary }).start();
}

function assertSameAsNative(session, args, inputs) {
  const native = runNative(args, inputs);
  const web = session.run(args, inputs);
  assert.strictEqual(web.failure, null);
  assert.strictEqual(web.lines.map((line) => line + '\n').join(''), native.stdout);
  const webFiles = Object.fromEntries(web.files.map((file) => [file.name, Buffer.from(file.bytes)]));
  assert.deepStrictEqual(Object.keys(webFiles).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) {
    assert.ok(bytes.equals(webFiles[name]), name + ' differs from the native program\'s');
  }
  return web;
}

test('the module writes what the native program writes', async (t) => {
  const session = await loadSession();
  const inputs = inputsFor();
  const examples = readmeExamples();
  assert.ok(examples.length >= 8, 'the README lists the examples');

  let first = null;
  for (const example of examples) {
    await t.test('README example ' + example.optionFile, () => {
      const web = assertSameAsNative(session, example.args, inputs);
      assert.ok(web.files.some((file) => file.name === example.tableFile));
      first = first || { args: example.args, web: web };
    });
  }
  for (const bad of kBadInputs) {
    await t.test(bad.what, () => assertSameAsNative(session, bad.args, inputs));
  }
  await t.test('a later run of the same job on the same instance', () => {
    const again = session.run(first.args, inputs);
    assert.deepStrictEqual(again.lines, first.web.lines);
    assert.deepStrictEqual(again.files, first.web.files);
  });
});
