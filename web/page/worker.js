// The studio's engine thread: holds one instance of the program's
// WebAssembly module and the images, runs each job on it, decodes what the
// run wrote for display and keeps the written files for downloads, so that
// the page's own thread never waits for a run.
'use strict';

importScripts('site.js', 'tintbrook.js', 'job.js', 'pcx-view.js', 'studio-text.js', 'vendor/fflate.js');

const kThumbnailSide = 256;
// The bundled images, run under the tables when no image is loaded, to learn
// each table's palette from the image written with it.
const kProbeImages = ['truck.pcx', 'house.pcx'];

const state = {
  session: null,
  checker: null,
  images: [],        // [{name, bytes, error}]
  probes: null,      // {name: bytes}
  written: [],       // [{name, bytes}] of the last run
  cells: new Map(),  // "image/table" -> written file name
};

async function startSession(factory) {
  return new TintbrookJob.EngineSession(factory).start();
}

let starting = null;

function ready() {
  starting = starting || (async () => {
    state.session = await startSession(createTintbrook);
    if (self.TintbrookSite.checker) {
      importScripts('tintbrook-check.js');
      state.checker = await startSession(createTintbrookCheck);
    }
  })();
  return starting;
}

// Runs a job; after an abort the instance is replaced by a fresh one.
async function runJob(args, inputs) {
  await ready();
  const job = state.session.run(args, inputs);
  if (job.failure) {
    state.session = await startSession(createTintbrook);
  }
  return job;
}

async function bitmapOf(image) {
  return createImageBitmap(new ImageData(TintbrookPcx.toRgba(image), image.width, image.height));
}

// A thumbnail of the PCX in `bytes`: {bitmap, width, height, step} or null.
async function thumbnailOf(bytes) {
  const image = TintbrookPcx.decode(bytes, TintbrookPcx.stepToFit(bytes, kThumbnailSide));
  if (!image) {
    return null;
  }
  return { bitmap: await bitmapOf(image), width: image.width, height: image.height, step: image.step };
}

function bitmapsOf(list) {
  return list.filter((item) => item && item.bitmap).map((item) => item.bitmap);
}

function errorLines(lines) {
  return lines.filter((line) => line.startsWith('Error: ')).join('\n');
}

// The program's own verdict on one image: its error lines when run alone.
async function checkImage(image) {
  const job = await runJob(['-c', 'empty.txt', '-a', image.name],
                           { 'empty.txt': new Uint8Array(0), [image.name]: image.bytes });
  return errorLines(job.lines) || job.failure;
}

async function setImages(message) {
  const list = [];
  state.images = [];
  for (const image of message.images) {
    const bytes = new Uint8Array(image.bytes);
    const error = await checkImage({ name: image.name, bytes: bytes });
    state.images.push({ name: image.name, bytes: bytes, error: error });
    list.push({ name: image.name, error: error, size: bytes.length,
                thumbnail: error ? null : await thumbnailOf(bytes) });
  }
  self.postMessage({ type: 'images', id: message.id, list: list }, bitmapsOf(list.map((item) => item.thumbnail)));
}

async function probeImages() {
  if (!state.probes) {
    state.probes = {};
    for (const name of kProbeImages) {
      const response = await fetch('examples/' + name);
      state.probes['studio-probe-' + name] = new Uint8Array(await response.arrayBuffer());
    }
  }
  return state.probes;
}

function outputName(imageName, table) {
  return imageName.slice(0, -'.pcx'.length) + '_' + table + '.pcx';
}

function findWritten(files, name) {
  return files.find((file) => file.name === name);
}

// Each table's palette, taken from the first image written with it.
function tablePalettes(files, imageNames, tableCount) {
  const palettes = [];
  for (let table = 0; table < tableCount; ++table) {
    const written = imageNames.map((name) => findWritten(files, outputName(name, table))).find(Boolean);
    palettes.push(written ? Array.from(TintbrookPcx.readPalette(written.bytes)) : null);
  }
  return palettes;
}

async function probePalettes(optionName, optionBytes, tableCount) {
  const probes = await probeImages();
  const args = ['-c', optionName];
  Object.keys(probes).forEach((name) => args.push('-a', name));
  const job = await runJob(args, Object.assign({ [optionName]: optionBytes }, probes));
  return tablePalettes(job.files, Object.keys(probes), tableCount);
}

async function runChecker(optionName, optionBytes) {
  if (!state.checker) {
    return [];
  }
  return state.checker.run([optionName], { [optionName]: optionBytes }).lines;
}

async function run(message) {
  const started = performance.now();
  const optionBytes = new TextEncoder().encode(message.optionText);
  const usable = state.images.filter((image) => !image.error);
  const inputs = { [message.optionName]: optionBytes };
  const args = ['-c', message.optionName];
  for (const image of usable) {
    inputs[image.name] = image.bytes;
    args.push('-a', image.name);
  }
  const job = await runJob(args, inputs);
  const engineMs = performance.now() - started;

  const imageNames = usable.map((image) => image.name);
  const outputNames = new Set();
  for (const name of imageNames) {
    for (let table = 0; findWritten(job.files, outputName(name, table)); ++table) {
      outputNames.add(outputName(name, table));
    }
  }
  const tableFile = job.files.find((file) => !outputNames.has(file.name)) || null;
  const tables = tableFile ? TintbrookText.readTables(new TextDecoder().decode(tableFile.bytes)) : [];
  const palettes = imageNames.length ? tablePalettes(job.files, imageNames, tables.length)
                                     : await probePalettes(message.optionName, optionBytes, tables.length);

  state.written = job.files;
  state.cells.clear();
  const cells = [];
  for (const name of imageNames) {
    for (let table = 0; table < tables.length; ++table) {
      const file = findWritten(job.files, outputName(name, table));
      if (file) {
        state.cells.set(name + '/' + table, file.name);
      }
      cells.push({ image: name, table: table, name: outputName(name, table),
                   thumbnail: file ? await thumbnailOf(file.bytes) : null });
    }
  }
  self.postMessage({
    type: 'result', id: message.id, lines: job.lines, failure: job.failure,
    findings: await runChecker(message.optionName, optionBytes),
    tableFile: tableFile && tableFile.name, written: job.files.map((file) => file.name),
    tables: tables.map((table, index) => ({ comments: table.comments, pairs: TintbrookText.changedPairs(table.entries),
                                            palette: palettes[index] })),
    cells: cells, engineMs: engineMs, workerMs: performance.now() - started,
  }, bitmapsOf(cells.map((cell) => cell.thumbnail)));
}

async function fullImage(bytes) {
  const image = bytes && TintbrookPcx.decode(bytes, 1);
  if (!image) {
    return null;
  }
  return { width: image.width, height: image.height, indices: image.indices,
           palette: Array.from(image.palette), bitmap: await bitmapOf(image) };
}

// Both sides of one cell at full size, for the viewer.
async function view(message) {
  const image = state.images.find((candidate) => candidate.name === message.image);
  const name = state.cells.get(message.image + '/' + message.table);
  const written = name && findWritten(state.written, name);
  const before = await fullImage(image && image.bytes);
  const after = message.table < 0 ? before : await fullImage(written && written.bytes);
  const transfer = [before, after].filter((side, i) => side && (i === 0 || side !== before));
  self.postMessage({ type: 'view', id: message.id, before: before, after: after, name: name || null },
                   transfer.map((side) => side.indices.buffer).concat(transfer.map((side) => side.bitmap)));
}

function download(message) {
  let bytes;
  let name = message.name;
  if (message.what === 'zip') {
    const entries = {};
    for (const file of state.written) {
      entries[file.name.replace(/^\/+/, '')] = [file.bytes, { level: 1 }];
    }
    bytes = fflate.zipSync(entries);
  } else {
    const file = findWritten(state.written, message.name);
    bytes = file ? file.bytes.slice() : null;
  }
  self.postMessage({ type: 'download', id: message.id, name: name, bytes: bytes }, bytes ? [bytes.buffer] : []);
}

const handlers = { images: setImages, run: run, view: view, download: download };
let queue = Promise.resolve();

self.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(() => handlers[message.type](message)).catch((error) => {
    self.postMessage({ type: 'error', id: message.id, request: message.type, text: String(error && error.message || error) });
  });
};
ready().then(() => self.postMessage({ type: 'ready' }), (error) =>
  self.postMessage({ type: 'error', request: 'start', text: String(error && error.message || error) }));
