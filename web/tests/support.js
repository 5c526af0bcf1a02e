// What the studio's Node and browser tests share: where the built site and
// the native program and checker are, the README's table of examples, the
// example inputs, uncompressed images, and native runs in a scratch folder.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kSourceDir = path.resolve(__dirname, '../..');
const kSiteDir = path.resolve(process.env.TINTBROOK_SITE || path.join(kSourceDir, 'build-web/site'));
const kNativeProgram = path.resolve(process.env.TINTBROOK_EXE || path.join(kSourceDir, 'build/tintbrook'));
const kNativeChecker = path.resolve(process.env.TINTBROOK_CHECK_EXE || path.join(kSourceDir, 'build/tintbrook-check'));
const kNativeConverter = path.resolve(process.env.TINTBROOK_CONVERT_EXE ||
                                      path.join(kSourceDir, 'build/tintbrook-convert'));
const kExamplesDir = path.join(kSourceDir, 'examples');
const kProgramWords = new Set(['tintbrook', './build/tintbrook', '../build/tintbrook']);

function backticked(text) {
  return [...text.matchAll(/`([^`]*)`/g)].map((match) => match[1]);
}

/// The rows of the README's table of examples: {optionFile, args, tableFile}.
function readmeExamples() {
  const readme = fs.readFileSync(path.join(kSourceDir, 'README.md'), 'utf8');
  const rows = [];
  for (const line of readme.split('\n')) {
    if (!/^\| `[^`]+\.txt` \|/.test(line)) {
      continue;
    }
    const cells = line.split('|').slice(1, -1);
    const words = backticked(cells[2])[0].split(/ +/);
    if (!kProgramWords.has(words[0])) {
      throw new Error('not a command of the program: ' + cells[2]);
    }
    rows.push({ optionFile: backticked(cells[0])[0], args: words.slice(1), tableFile: backticked(cells[3])[0] });
  }
  return rows;
}

/// The input files of examples/ ({name: Buffer}): option files and sample
/// images, without what running the examples writes there.
function exampleInputs() {
  const written = new Set(['recolor.txt', 'tables.txt']);
  const inputs = {};
  for (const name of fs.readdirSync(kExamplesDir)) {
    if (/\.(txt|pcx)$/.test(name) && !written.has(name) && !/_[0-9]+\.pcx$/.test(name)) {
      inputs[name] = fs.readFileSync(path.join(kExamplesDir, name));
    }
  }
  return inputs;
}

/// A `width` x `height` PCX file with encoding byte 0, so every byte one
/// pixel, `pixelAt(x, y)` at (x, y), in lines of one byte more (padding
/// 0xC7), with the palette of the PCX file `paletteOf`.
function uncompressedPcx(width, height, paletteOf, pixelAt) {
  const header = Buffer.alloc(128);
  header.set([0x0A, 5, 0, 8]);
  header.writeUInt16LE(width - 1, 8);
  header.writeUInt16LE(height - 1, 10);
  header[65] = 1;
  header.writeUInt16LE(width + 1, 66);
  const data = Buffer.alloc((width + 1) * height, 0xC7);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      data[y * (width + 1) + x] = pixelAt(x, y);
    }
  }
  return Buffer.concat([header, data, paletteOf.subarray(paletteOf.length - 769)]);
}

function listTree(dir, prefix, out) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      listTree(path.join(dir, entry.name), name + '/', out);
    } else {
      out[name] = fs.readFileSync(path.join(dir, entry.name));
    }
  }
  return out;
}

/// Runs the native `program` (the program itself unless given) with `args`
/// in a scratch folder holding `inputs`. Returns {stdout, stderr, status,
/// files}: the console texts, the exit status and the files the run wrote or
/// changed ({name: Buffer}).
function runNative(args, inputs, program = kNativeProgram) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tintbrook-web-'));
  try {
    for (const [name, bytes] of Object.entries(inputs)) {
      fs.writeFileSync(path.join(dir, name), bytes);
    }
    const run = childProcess.spawnSync(program, args, { cwd: dir, encoding: 'utf8' });
    if (run.error || run.signal) {
      throw run.error || new Error(program + ' ended by ' + run.signal);
    }
    const files = {};
    for (const [name, bytes] of Object.entries(listTree(dir, '', {}))) {
      if (!inputs[name] || !inputs[name].equals(bytes)) {
        files[name] = bytes;
      }
    }
    return { stdout: run.stdout, stderr: run.stderr, status: run.status, files: files };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = {
  kSourceDir, kSiteDir, kNativeProgram, kNativeChecker, kNativeConverter, readmeExamples, exampleInputs,
  uncompressedPcx, runNative,
};
