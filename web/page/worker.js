// The studio's engine thread: holds one instance of the program's
// WebAssembly module and the images, runs each job on it, decodes the images
// and what the run wrote for display with the module's own reader, and keeps
// the written files for downloads, so that the page's own thread never waits
// for a run.
'use strict';

// The program's module is fetched and compiled from the worker's first
// moment, while the scripts below load: compiling it is most of the wait
// before the first run. The checker's and the zip writer's come after the
// program's instance, as nothing waits for them.
const programModule = compileModule('tintbrook.wasm');
importScripts('site.js', 'tintbrook.js', 'job.js', 'studio-text.js');

function compileModule(name) {
  return WebAssembly.compileStreaming(fetch(name))
    .catch(() => fetch(name).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
}

// The checker's exit status when it could not check at all.
const kCheckCannotRun = 2;
// The bundled images, run under the tables when no image is loaded, to learn
// each table's palette from the image written with it.
const kProbeImages = ['truck.pcx', 'house.pcx'];

const state = {
  session: null,
  checker: null,
  images: [],        // [{name, bytes, error}]
  probes: null,      // {name: bytes}
  written: new Map(), // name -> {name, bytes}: the files of the last run that wrote any
  cells: new Map(),  // "image/table" -> written file name
  option: null,      // {name, bytes}: the option file of the last run
};

async function startSession(factory, moduleOptions) {
  return new TintbrookJob.EngineSession(factory, moduleOptions).start();
}

// A fresh instance of the program, on its module compiled above.
function startProgram() {
  return startSession(createTintbrook, {
    instantiateWasm: (imports, receive) => {
      programModule.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => self.postMessage({ type: 'error', request: 'start', text: String(error && error.message || error) }));
      return {};
    },
  });
}

function startChecker() {
  if (typeof createTintbrookCheck === 'undefined') {
    importScripts('tintbrook-check.js');
  }
  return startSession(createTintbrookCheck);
}

let starting = null;

// The program's instance; the checker's starts after it, and only its
// findings wait for it.
function ready() {
  starting = starting || (async () => {
    state.session = await startProgram();
    state.checker = startChecker();
  })();
  return starting;
}

// Runs a job; after an abort the instance is replaced by a fresh one.
async function runJob(args, inputs) {
  await ready();
  const job = state.session.run(args, inputs);
  if (job.failure) {
    state.session = await startProgram();
  }
  return job;
}

// The palette of a decoded image as 256 RGBA words, in the byte order of
// an ImageData's pixels.
function rgbaWords(palette) {
  const words = new Uint32Array(256);
  const bytes = new Uint8Array(words.buffer);
  for (let index = 0; index < 256; ++index) {
    bytes[index * 4] = palette[index * 3];
    bytes[index * 4 + 1] = palette[index * 3 + 1];
    bytes[index * 4 + 2] = palette[index * 3 + 2];
    bytes[index * 4 + 3] = 255;
  }
  return words;
}

// RGBA bytes of a decoded image, for an ImageData.
function toRgba(image) {
  const rgba = new Uint8ClampedArray(image.indices.length * 4);
  const pixels = new Uint32Array(rgba.buffer);
  const colours = rgbaWords(image.palette);
  const indices = image.indices;
  for (let i = 0; i < indices.length; ++i) {
    pixels[i] = colours[indices[i]];
  }
  return rgba;
}

async function bitmapOf(image) {
  return createImageBitmap(new ImageData(toRgba(image), image.width, image.height));
}

// Pictures go to the page on a few sheets, each a BMP file holding many
// pictures side by side, by blob address. A picture of its own costs per
// picture: an address made is a wait on the browser, an image decoded a
// task on the page's thread, and a canvas a compositor layer, which every
// frame that changes it pays for. A sheet costs only for its pixels, and
// the browser decodes it off the page's thread.
// The addresses of the sheets sent with the last two results that wrote
// files (and with the last two lists of images) are kept; older ones are
// released, as the page shows newer ones by then.
const sheetUrls = { result: [[], []], images: [[], []] };

function releaseOlderSheets(kind) {
  sheetUrls[kind].shift().forEach((url) => URL.revokeObjectURL(url));
  sheetUrls[kind].push([]);
}

// Pictures of palette indices ({indices, palette, width, height}: the
// thumbnails) share a sheet with those of the same palette, an 8-bit BMP of
// the indices as they are and that palette; the others ({rgba, width,
// height}: the strips) a 24-bit one. The browser decodes an 8-bit BMP about
// twice as fast as a 24-bit one, and a 32-bit one slower still.
const kBmpHeaderBytes = 54;
const kPaletteColours = 256;

function bmpFile(width, height, bitsPerPixel) {
  const lineBytes = (width * bitsPerPixel / 8 + 3) & ~3;
  const pixelsAt = kBmpHeaderBytes + (bitsPerPixel === 8 ? kPaletteColours * 4 : 0);
  const bytes = new Uint8Array(pixelsAt + lineBytes * height);
  const view = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4D]);
  view.setUint32(2, bytes.length, true);
  view.setUint32(10, pixelsAt, true);
  view.setUint32(14, kBmpHeaderBytes - 14, true);
  view.setInt32(18, width, true);
  view.setInt32(22, -height, true);  // top line first
  view.setUint16(26, 1, true);
  view.setUint16(28, bitsPerPixel, true);
  view.setUint32(34, lineBytes * height, true);
  view.setUint32(46, bitsPerPixel === 8 ? kPaletteColours : 0, true);
  return { bytes: bytes, lineBytes: lineBytes, pixelsAt: pixelsAt };
}

// An 8-bit sheet of pictures in `palette` (768 bytes), on index
// `background`, at their places.
function indexedSheet(width, height, palette, placed, background) {
  const file = bmpFile(width, height, 8);
  for (let index = 0; index < kPaletteColours; ++index) {
    file.bytes[kBmpHeaderBytes + index * 4] = palette[index * 3 + 2];
    file.bytes[kBmpHeaderBytes + index * 4 + 1] = palette[index * 3 + 1];
    file.bytes[kBmpHeaderBytes + index * 4 + 2] = palette[index * 3];
  }
  file.bytes.fill(background, file.pixelsAt);
  for (const [picture, place] of placed) {
    for (let line = 0; line < picture.height; ++line) {
      file.bytes.set(picture.indices.subarray(line * picture.width, (line + 1) * picture.width),
                     file.pixelsAt + (place.y + line) * file.lineBytes + place.x);
    }
  }
  return file.bytes;
}

// A 24-bit sheet of RGBA pictures at their places, on white.
function rgbSheet(width, height, placed) {
  const file = bmpFile(width, height, 24);
  file.bytes.fill(255, file.pixelsAt);
  for (const [picture, place] of placed) {
    for (let line = 0; line < picture.height; ++line) {
      let out = file.pixelsAt + (place.y + line) * file.lineBytes + place.x * 3;
      for (let i = line * picture.width * 4, stop = i + picture.width * 4; i < stop; i += 4) {
        file.bytes[out++] = picture.rgba[i + 2];
        file.bytes[out++] = picture.rgba[i + 1];
        file.bytes[out++] = picture.rgba[i];
      }
    }
  }
  return file.bytes;
}

const kSheetWidth = 2048;

// The places of `pictures` on one sheet, left to right in lines, in order:
// {width, height, places}.
function layOut(pictures) {
  const needed = pictures.reduce((sum, picture) => sum + picture.width + 1, -1);
  const widest = Math.max(...pictures.map((picture) => picture.width));
  // No wider than the pictures need, in lines about as long (one picture's
  // width of slack lets the last one of a line fit): little of the sheet is
  // left white, for the page to decode for nothing.
  const lines = Math.ceil(needed / kSheetWidth);
  const width = Math.max(widest, lines === 1 ? needed : Math.min(kSheetWidth, Math.ceil(needed / lines) + widest));
  let x = 0;
  let y = 0;
  let lineHeight = 0;
  const places = pictures.map((picture) => {
    if (x + picture.width > width) {
      x = 0;
      y += lineHeight + 1;
      lineHeight = 0;
    }
    const place = { x: x, y: y, width: picture.width, height: picture.height };
    x += picture.width + 1;
    lineHeight = Math.max(lineHeight, picture.height);
    return place;
  });
  return { width: width, height: y + lineHeight, places: places };
}

// The index of white in `palette`, or -1.
function whiteIndex(palette) {
  for (let index = 0; index < kPaletteColours; ++index) {
    if (palette[index * 3] === 255 && palette[index * 3 + 1] === 255 && palette[index * 3 + 2] === 255) {
      return index;
    }
  }
  return -1;
}

function paletteKey(palette) {
  return String.fromCharCode.apply(null, palette);
}

/// Puts `pictures` (of indices or of RGBA, see above; or null) on sheets of
/// `kind`. Returns one place per picture, {sheet: {url, width, height}, x,
/// y, width, height}, or null for a missing one.
function sheetOf(kind, pictures) {
  const groups = new Map();
  pictures.forEach((picture, i) => {
    if (picture) {
      const key = picture.indices ? paletteKey(picture.palette) : 'rgb';
      if (!groups.has(key)) {
        groups.set(key, []);
      }
      groups.get(key).push(i);
    }
  });
  const places = pictures.map(() => null);
  for (const [key, members] of groups) {
    const shown = members.map((i) => pictures[i]);
    const layout = layOut(shown);
    const placed = shown.map((picture, at) => [picture, layout.places[at]]);
    // The sheet's background: white, or where the palette has no white, its
    // first index.
    const bytes = key === 'rgb' ? rgbSheet(layout.width, layout.height, placed)
      : indexedSheet(layout.width, layout.height, shown[0].palette, placed, Math.max(0, whiteIndex(shown[0].palette)));
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' }));
    sheetUrls[kind][1].push(url);
    const sheet = { url: url, width: layout.width, height: layout.height };
    members.forEach((i, at) => {
      places[i] = Object.assign(layout.places[at], { sheet: sheet });
    });
  }
  return places;
}

// The thumbnail frame of the page, in CSS pixels, as the page last said.
let thumbnailFrame = { width: 156, height: 112 };

// The longest side to decode an image of about `width` × `height` pixels
// at, for its thumbnail: the coarsest grid of every step-th pixel that still
// fills the frame at one pixel per CSS pixel, so the page never enlarges a
// thumbnail that it could have shown sharper, nor shrinks one far.
function thumbnailSide(width, height) {
  const step = Math.max(1, Math.floor(Math.max(width / thumbnailFrame.width, height / thumbnailFrame.height)));
  return Math.ceil(Math.max(width, height) / step);
}

// An image's thumbnail side, learned from a first, coarse decode of the
// image (`bytes`): its size to within a step, near enough to choose the
// thumbnail's. Null where the program does not decode the file.
const kProbeSide = 64;

function learnThumbnailSide(bytes) {
  const probe = state.session.decode(bytes, kProbeSide);
  return probe && thumbnailSide(probe.width * probe.step, probe.height * probe.step);
}

// The PCX in `bytes` decoded at the longest side `side`, or null.
function decodeThumbnail(bytes, side) {
  return state.session.decode(bytes, side);
}

// The picture of a thumbnail decoded by decodeThumbnail: {indices, palette,
// width, height, step}, or null.
function thumbnailPicture(image) {
  return image && { indices: image.indices, palette: image.palette, width: image.width, height: image.height,
                    step: image.step };
}

// A table's strip of swatches, four pixels square each, the colour before
// above the colour after, one pixel apart; grey where the palette is unknown.
const kSwatchPixels = 4;
// #CCCCCC, opaque, as an RGBA word.
const kUnknownColour = new Uint32Array(new Uint8Array([204, 204, 204, 255]).buffer)[0];

function stripPicture(pairs, palette) {
  const step = kSwatchPixels + 1;
  const width = Math.max(1, pairs.length * step - 1);
  const height = 2 * kSwatchPixels + 1;
  const rgba = new Uint8ClampedArray(width * height * 4).fill(255);
  const pixels = new Uint32Array(rgba.buffer);
  const colours = palette ? rgbaWords(palette) : new Uint32Array(256).fill(kUnknownColour);
  pairs.forEach((pair, column) => {
    pair.forEach((index, row) => {
      for (let y = row * step; y < row * step + kSwatchPixels; ++y) {
        pixels.fill(colours[index], y * width + column * step, y * width + column * step + kSwatchPixels);
      }
    });
  });
  return { rgba: rgba, width: width, height: height };
}

function errorLines(lines) {
  return lines.filter((line) => line.startsWith('Error: ')).join('\n');
}

// The program's own verdict on `images` ([{name, bytes}]): for each its
// error lines when run alone, or null where it loads. One run loads them all;
// only where that one reports errors does each image run alone, to learn
// whose they are.
async function checkImages(images) {
  const verdict = async (list) => {
    const inputs = { 'empty.txt': new Uint8Array(0) };
    const args = ['-c', 'empty.txt'];
    for (const image of list) {
      inputs[image.name] = image.bytes;
      args.push('-a', image.name);
    }
    const job = await runJob(args, inputs);
    return errorLines(job.lines) || job.failure;
  };
  if (images.length === 0 || !await verdict(images)) {
    return images.map(() => null);
  }
  const verdicts = [];
  for (const image of images) {
    verdicts.push(await verdict([image]));
  }
  return verdicts;
}

async function setImages(message) {
  thumbnailFrame = message.frame || thumbnailFrame;
  releaseOlderSheets('images');
  const list = [];
  const images = message.images.map((image) => ({ name: image.name, bytes: new Uint8Array(image.bytes) }));
  const errors = await checkImages(images);
  state.images = [];
  images.forEach((image, i) => {
    const error = errors[i];
    const side = error ? null : learnThumbnailSide(image.bytes);
    state.images.push({ name: image.name, bytes: image.bytes, error: error, thumbnailSide: side });
    list.push({ name: image.name, error: error, size: image.bytes.length,
                thumbnail: side ? thumbnailPicture(decodeThumbnail(image.bytes, side)) : null });
  });
  const places = sheetOf('images', list.map((item) => item.thumbnail));
  list.forEach((item, i) => {
    item.thumbnail = places[i];
  });
  self.postMessage({ type: 'images', id: message.id, list: list });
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

function byName(files) {
  return new Map(files.map((file) => [file.name, file]));
}

// Each table's palette, taken from the first image written with it, or
// null; `decoded(name, table)` gives that image decoded, or null.
function tablePalettes(imageNames, tableCount, decoded) {
  const palettes = [];
  for (let table = 0; table < tableCount; ++table) {
    const image = imageNames.map((name) => decoded(name, table)).find(Boolean);
    palettes.push(image ? image.palette : null);
  }
  return palettes;
}

async function probePalettes(optionName, optionBytes, tableCount) {
  const probes = await probeImages();
  const args = ['-c', optionName];
  Object.keys(probes).forEach((name) => args.push('-a', name));
  const job = await runJob(args, Object.assign({ [optionName]: optionBytes }, probes));
  const written = byName(job.files);
  // Only the palette is wanted: the smallest grid.
  return tablePalettes(Object.keys(probes), tableCount, (name, table) => {
    const file = written.get(outputName(name, table));
    return file && state.session.decode(file.bytes, 1);
  });
}

// The checker's run on the option file and every loaded image, given as
// the program's command line: {lines, problem}, its console lines and why
// it could not check (an abort, after which the instance is replaced, or
// its own error lines), or null.
async function runChecker(optionName, optionBytes) {
  const args = ['-c', optionName];
  const inputs = { [optionName]: optionBytes };
  for (const image of state.images) {
    inputs[image.name] = image.bytes;
    args.push('-a', image.name);
  }
  const job = (await state.checker).run(args, inputs);
  if (job.failure) {
    state.checker = startChecker();
    return { lines: job.lines, problem: 'it stopped (' + job.failure + ')' };
  }
  return { lines: job.lines, problem: job.status === kCheckCannotRun ? job.errLines.join(' ') : null };
}

async function run(message) {
  const started = performance.now();
  const optionBytes = new TextEncoder().encode(message.optionText);
  // Every image goes to the program, those it cannot load too: it then
  // writes nothing, and the page shows that.
  const usable = state.images;
  state.option = { name: message.optionName, bytes: optionBytes };
  const inputs = { [message.optionName]: optionBytes };
  const args = ['-c', message.optionName];
  for (const image of usable) {
    inputs[image.name] = image.bytes;
    args.push('-a', image.name);
  }
  const job = await runJob(args, inputs);
  const engineMs = performance.now() - started;

  const imageNames = usable.map((image) => image.name);
  const written = byName(job.files);
  const outputNames = new Set();
  for (const name of imageNames) {
    for (let table = 0; written.has(outputName(name, table)); ++table) {
      outputNames.add(outputName(name, table));
    }
  }
  const tableFile = job.files.find((file) => !outputNames.has(file.name)) || null;
  const tables = tableFile ? TintbrookText.readTables(new TextDecoder().decode(tableFile.bytes)) : [];
  // Every written image is decoded once, for its thumbnail and its palette,
  // on the grid of its source's thumbnail.
  const thumbnails = new Map();
  for (const image of usable) {
    for (let table = 0; table < tables.length; ++table) {
      const file = written.get(outputName(image.name, table));
      thumbnails.set(outputName(image.name, table),
                     file ? decodeThumbnail(file.bytes, image.thumbnailSide || learnThumbnailSide(file.bytes)) : null);
    }
  }
  const palettes = imageNames.length
    ? tablePalettes(imageNames, tables.length, (name, table) => thumbnails.get(outputName(name, table)))
    : await probePalettes(message.optionName, optionBytes, tables.length);

  // A run that wrote nothing leaves the last good run's files in place: the
  // page shows its pictures greyed out, and its viewer reads them.
  const wroteAny = job.files.length > 0;
  if (wroteAny) {
    state.written = written;
    state.cells.clear();
    releaseOlderSheets('result');
  }
  const cells = [];
  for (const name of imageNames) {
    for (let table = 0; table < tables.length; ++table) {
      const file = written.get(outputName(name, table));
      if (file && wroteAny) {
        state.cells.set(name + '/' + table, file.name);
      }
      cells.push({ image: name, table: table, name: outputName(name, table),
                   thumbnail: thumbnailPicture(thumbnails.get(outputName(name, table))) });
    }
  }
  const shownTables = tables.map((table, index) => {
    const pairs = TintbrookText.changedPairs(table.entries);
    return { comments: table.comments, pairs: pairs, paletteKnown: palettes[index] !== null,
             strip: pairs.length ? stripPicture(pairs, palettes[index]) : null };
  });
  // One sheet for all pictures of the run.
  const places = sheetOf('result', cells.map((cell) => cell.thumbnail).concat(shownTables.map((table) => table.strip)));
  cells.forEach((cell, i) => {
    cell.thumbnail = places[i];
  });
  shownTables.forEach((table, i) => {
    table.strip = places[cells.length + i];
  });
  const result = {
    type: 'result', id: message.id, lines: job.lines, failure: job.failure,
    tableFile: tableFile && tableFile.name, written: job.files.map((file) => file.name),
    tables: shownTables, cells: cells, engineMs: engineMs,
  };
  // The result goes first, the checker's findings after it in a message
  // of their own: the page draws the pictures meanwhile.
  self.postMessage(Object.assign(result, { workerMs: performance.now() - started }));
  const checkStarted = performance.now();
  const check = await runChecker(message.optionName, optionBytes);
  self.postMessage({ type: 'check', id: message.id, checkLines: check.lines, checkProblem: check.problem,
                     checkMs: performance.now() - checkStarted });
}

async function fullImage(bytes) {
  const image = bytes && state.session.decode(bytes, 0);
  if (!image) {
    return null;
  }
  return { width: image.width, height: image.height, indices: image.indices, paletteKind: image.paletteKind,
           palette: Array.from(image.palette), bitmap: await bitmapOf(image) };
}

// Both sides of one cell at full size, for the viewer.
async function view(message) {
  const image = state.images.find((candidate) => candidate.name === message.image);
  const name = state.cells.get(message.image + '/' + message.table);
  const file = name && state.written.get(name);
  const before = await fullImage(image && image.bytes);
  const after = message.table < 0 ? before : await fullImage(file && file.bytes);
  const transfer = [before, after].filter((side, i) => side && (i === 0 || side !== before));
  self.postMessage({ type: 'view', id: message.id, before: before, after: after, name: name || null },
                   transfer.map((side) => side.indices.buffer).concat(transfer.map((side) => side.bitmap)));
}

function download(message) {
  let bytes;
  let name = message.name;
  if (message.what === 'zip') {
    const entries = {};
    if (state.option) {
      entries[state.option.name.replace(/^\/+/, '')] = [state.option.bytes, { level: 1 }];
    }
    for (const file of state.written.values()) {
      entries[file.name.replace(/^\/+/, '')] = [file.bytes, { level: 1 }];
    }
    if (typeof fflate === 'undefined') {
      importScripts('vendor/fflate.js');
    }
    bytes = fflate.zipSync(entries);
  } else {
    const file = state.written.get(message.name);
    bytes = file ? file.bytes.slice() : null;
  }
  self.postMessage({ type: 'download', id: message.id, name: name, bytes: bytes }, bytes ? [bytes.buffer] : []);
}

// The converter's instance, started at the first picture to convert.
let converter = null;

// A picture (PNG, BMP, GIF, TGA) converted into the palette `message.palette`
// by the converter's module: its report lines, its exit status and the PCX
// it wrote ({name, bytes}), or null.
async function convert(message) {
  if (!converter) {
    importScripts('tintbrook-convert.js');
    converter = startSession(createTintbrookConvert);
  }
  const session = await converter;
  const output = message.name.replace(/\.[^.]*$/, '') + '.pcx';
  const job = session.run(['-p', message.palette, message.name, output],
                          { [message.name]: new Uint8Array(message.bytes) });
  if (job.failure) {
    converter = null;
  }
  const written = job.files.find((file) => file.name === output);
  const pcx = written ? { name: output, bytes: written.bytes.slice() } : null;
  self.postMessage({ type: 'convert', id: message.id, lines: job.outLines.concat(job.errLines), status: job.status,
                     failure: job.failure, pcx: pcx }, pcx ? [pcx.bytes.buffer] : []);
}

const handlers = { images: setImages, run: run, view: view, download: download, convert: convert };
let queue = Promise.resolve();

self.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(() => handlers[message.type](message)).catch((error) => {
    self.postMessage({ type: 'error', id: message.id, request: message.type, text: String(error && error.message || error) });
  });
};
// The page learns the built-in palettes once, for its palette panel.
ready().then(() => self.postMessage({ type: 'ready', palettes: [0, 1].map((kind) => state.session.palette(kind)) }), (error) =>
  self.postMessage({ type: 'error', request: 'start', text: String(error && error.message || error) }));
