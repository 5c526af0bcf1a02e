// The studio in Debian's Chromium, headless, served on 127.0.0.1, used as a
// person would: type an option file, drop and pick images, look at the
// pixels (an uncompressed image's too), break the file, download the zip,
// use the keyboard, go offline.
// Everything it shows is compared with what the native program prints and
// writes for the same option file and images. Screenshots go to
// TINTBROOK_SCREENSHOT_DIR (default build-web/screenshots; docs/ for the
// README's pictures).
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const test = require('node:test');

const playwright = require('playwright-core');
const { unzipSync } = require('fflate');
const { kSourceDir, kSiteDir, kNativeChecker, kNativeConverter, exampleInputs, uncompressedPcx, runNative } = require('./support');
const { serveSite, launchChromium } = require('./site-server');

const kScreenshotDir = path.resolve(kSourceDir, process.env.TINTBROOK_SCREENSHOT_DIR || 'build-web/screenshots');
const kInputs = exampleInputs();
const kNotPcx = Buffer.from('A text file, not an image.\n'.repeat(60));
// Typed into the editor: two tables over the truck and the house.
const kTyped = '[color]\nname = Paint\npalette = dos\nindex = 0xB5 0xB7 0xB8\n\n' +
               '[replace]\nname = Fleet\npalette = dos\nfrom = Paint 0xBE\nto = 0x92 0x94 0x96 0xB8\nto = 0x40 0x42 0x43 190\n';
// Two tables of the Windows palette, which the bundled images are in, that
// move values on both sides of 0xC0.
const kWindowsSwaps = '[replace]\nname = Swap\npalette = win\nfrom = 0xC8 0x20 0xE5\nto = 0x30 0xF0 0x05\nto = 0xC1 0xC2 0xC3\n';
// A colour used before it is defined, in a section followed by another.
const kBroken = '[replace]\nname = Fleet\nfrom = Nowhere\nto = 1\n\n[color]\nname = Late\nindex = 3\n';

// The pixels of an uncompressed PCX file, read here from its bytes (Pillow
// reads every file as runs): {width, height, rgba}, the RGBA bytes in base64.
function uncompressedPixels(bytes) {
  assert.strictEqual(bytes[2], 0, 'an uncompressed file');
  const width = bytes.readUInt16LE(8) - bytes.readUInt16LE(4) + 1;
  const height = bytes.readUInt16LE(10) - bytes.readUInt16LE(6) + 1;
  const lineBytes = bytes.readUInt16LE(66);
  const palette = bytes.subarray(bytes.length - 768);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const index = bytes[128 + y * lineBytes + x];
      palette.copy(rgba, (y * width + x) * 4, index * 3, index * 3 + 3);
      rgba[(y * width + x) * 4 + 3] = 255;
    }
  }
  return { width: width, height: height, rgba: rgba.toString('base64') };
}

// A truecolour PNG, written by Pillow, of colours mostly off both palettes.
function truecolourPng(width, height) {
  return childProcess.execFileSync('/usr/bin/python3', ['-c', `
import io, sys
from PIL import Image
image = Image.new('RGB', (${width}, ${height}))
image.putdata([((x * 11 + y * 5) % 256, (x * x + 3 * y) % 256, (200 - 4 * x + y * y) % 256)
               for y in range(${height}) for x in range(${width})])
out = io.BytesIO()
image.save(out, 'PNG')
sys.stdout.buffer.write(out.getvalue())
`]);
}

// What the viewer's canvas shows: {width, height, rgba}.
function viewerPixels(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#viewer-canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < rgba.length; i += 8192) {
      binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 8192));
    }
    return { width: canvas.width, height: canvas.height, rgba: btoa(binary) };
  });
}

function decodeWithPillow(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tintbrook-pil-'));
  try {
    for (const [name, bytes] of Object.entries(files)) {
      fs.writeFileSync(path.join(dir, name), bytes);
    }
    const names = Object.keys(files);
    const json = childProcess.execFileSync('/usr/bin/python3', [path.join(__dirname, 'decode_pcx.py'),
      ...names.map((name) => path.join(dir, name))], { encoding: 'utf8', maxBuffer: 1 << 28 });
    const decoded = JSON.parse(json);
    return Object.fromEntries(names.map((name) => [name, decoded[path.join(dir, name)]]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function waitForRunOf(page, text) {
  await page.waitForFunction((expected) => {
    const studio = window.tintbrookStudio;
    return studio.last && studio.last.optionText === expected && !studio.running && !studio.checking &&
           document.querySelector('#option-text').value === expected;
  }, text);
}

async function typeOptionFile(page, text) {
  await page.click('#option-text');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(text);
  await waitForRunOf(page, text);
}

async function dropFiles(page, selector, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const file of list) {
      data.items.add(new File([Uint8Array.from(atob(file.base64), (c) => c.charCodeAt(0))], file.name));
    }
    return data;
  }, files.map(([name, bytes]) => ({ name, base64: bytes.toString('base64') })));
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
}

// What the page draws in the pictures under `selector`: {caption: {width,
// height, rgba}}, each cut from the picture sheet that it shows.
function drawnPictures(page, selector) {
  return page.evaluate(async (pictures) => {
    const sheets = new Map();
    const load = (url) => {
      if (!sheets.has(url)) {
        const image = new Image();
        image.src = url;
        sheets.set(url, image.decode().then(() => image));
      }
      return sheets.get(url);
    };
    const drawn = {};
    for (const cell of document.querySelectorAll(pictures)) {
      const picture = cell.querySelector('.picture');
      const caption = cell.querySelector('.caption, .table-name').textContent;
      if (!picture) {
        drawn[caption] = null;
        continue;
      }
      const { sheet, x, y, width, height } = picture.dataset;
      const canvas = document.createElement('canvas');
      canvas.width = Number(width);
      canvas.height = Number(height);
      canvas.getContext('2d').drawImage(await load(sheet), -Number(x), -Number(y));
      const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < rgba.length; i += 8192) {
        binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 8192));
      }
      drawn[caption] = { width: canvas.width, height: canvas.height, rgba: btoa(binary) };
    }
    return drawn;
  }, selector);
}

// The colour before and after of each changed index, as the strip of each
// table shows them: {table name: [[from RGB, to RGB], ...]}.
async function stripColours(page) {
  const colours = {};
  for (const [name, strip] of Object.entries(await drawnPictures(page, '#tables .table-row'))) {
    const rgba = Buffer.from(strip.rgba, 'base64');
    const at = (x, y) => Array.from(rgba.subarray((y * strip.width + x) * 4, (y * strip.width + x) * 4 + 3));
    colours[name] = [];
    for (let x = 0; x < strip.width; x += 5) {
      colours[name].push([at(x, 0), at(x, 5)]);
    }
  }
  return colours;
}

// The same, from the table file and the palettes of the images the program
// wrote: output image K carries table K's palette.
function expectedStripColours(tableFile, outputsByTable) {
  const colours = {};
  tableFile.toString().split('\r\n').filter((line) => line.startsWith('-1 * 257 ')).forEach((line, table) => {
    const entries = line.trim().split(' ').slice(4).map((word) => parseInt(word, 16));
    const palette = outputsByTable[table].subarray(outputsByTable[table].length - 768);
    const rgb = (index) => Array.from(palette.subarray(index * 3, index * 3 + 3));
    colours[table] = entries.map((to, from) => [from, to]).filter(([from, to]) => from !== to)
      .map(([from, to]) => [rgb(from), rgb(to)]);
  });
  return colours;
}

function consoleText(page) {
  return page.$$eval('#console > div', (lines) => lines.map((line) => line.textContent + '\n').join(''));
}

test('the studio shows and writes what the program writes', { timeout: 180000 }, async (t) => {
  fs.mkdirSync(kScreenshotDir, { recursive: true });
  const site = await serveSite(kSiteDir);
  const browser = await launchChromium(playwright);
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const context = await browser.newContext({ viewport: { width: 1400, height: 960 }, acceptDownloads: true });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(site.url);
  await page.waitForFunction(() => window.tintbrookStudio.runs > 0);

  await t.test('at first it runs the bundled example on the bundled images', async () => {
    const editorText = await page.inputValue('#option-text');
    assert.strictEqual(editorText, kInputs['example.txt'].toString());
    const native = runNative(['-c', 'example.txt', '-a', 'truck.pcx', '-a', 'house.pcx'], kInputs);
    assert.strictEqual(await consoleText(page), native.stdout);
    // Each thumbnail is whole within its frame.
    const overhangs = await page.$$eval('#grid .cell .frame', (frames) => frames.map((frame) => {
      const outer = frame.getBoundingClientRect();
      const inner = frame.querySelector('.picture').getBoundingClientRect();
      return Math.max(outer.left - inner.left, inner.right - outer.right, outer.top - inner.top, inner.bottom - outer.bottom);
    }));
    assert.ok(overhangs.length > 0 && overhangs.every((overhang) => overhang <= 0.01), 'cut by the frame: ' + overhangs);
    await page.screenshot({ path: path.join(kScreenshotDir, 'studio.png') });
  });

  const images = [['house.pcx', kInputs['house.pcx']], ['notes.pcx', kNotPcx]];
  await t.test('an image the program cannot load: nothing written, the last good run greyed out', async () => {
    await page.click('#clear-images');
    await page.waitForFunction(() => document.querySelectorAll('#image-list li').length === 0);
    await dropFiles(page, '#drop-zone', images);
    await page.setInputFiles('#image-input', { name: 'truck.pcx', mimeType: 'image/x-pcx', buffer: kInputs['truck.pcx'] });
    await page.waitForFunction(() => document.querySelectorAll('#image-list li').length === 3);
    await typeOptionFile(page, kTyped);

    const rejected = await page.textContent('#image-list li.rejected');
    assert.match(rejected, /^notes\.pcxError: not a pcx file\. The program stops at it/);
    const inputs = Object.assign({}, kInputs, { 'example.txt': Buffer.from(kTyped), 'notes.pcx': kNotPcx });
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'notes.pcx', '-a', 'truck.pcx'], inputs);
    assert.deepStrictEqual(Object.keys(native.files), []);
    assert.strictEqual(await consoleText(page), native.stdout);
    assert.match(await page.textContent('#status'), /^Nothing written: not a pcx file\./);
    assert.ok(await page.$eval('#grid', (grid) => grid.classList.contains('stale') && grid.inert));
    assert.ok(await page.$eval('#download-zip', (button) => button.disabled));
  });

  await t.test('typed option file, dropped and picked images: the pixels are the program\'s', async () => {
    await page.click('button[aria-label="Remove notes.pcx"]');
    await page.waitForFunction(() => document.querySelectorAll('#image-list li').length === 2 &&
                               !window.tintbrookStudio.running && !window.tintbrookStudio.checking &&
                               window.tintbrookStudio.result.written.length > 0);
    assert.ok(await page.$eval('#grid', (grid) => !grid.classList.contains('stale')));
    const inputs = Object.assign({}, kInputs, { 'example.txt': Buffer.from(kTyped) });
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'truck.pcx'], inputs);
    assert.strictEqual(await consoleText(page), native.stdout);

    const expected = decodeWithPillow(Object.assign({
      'house.pcx (before)': kInputs['house.pcx'], 'truck.pcx (before)': kInputs['truck.pcx'],
    }, Object.fromEntries(Object.entries(native.files).filter(([name]) => name.endsWith('.pcx')))));
    const drawn = await drawnPictures(page, '#grid .cell');
    assert.deepStrictEqual(Object.keys(drawn).sort(), Object.keys(expected).sort());
    for (const [name, image] of Object.entries(expected)) {
      assert.deepStrictEqual([drawn[name].width, drawn[name].height], [image.width, image.height], name);
      assert.ok(drawn[name].rgba === image.rgba, name + ': the drawn pixels differ from the program\'s file');
    }
    // Each table's row counts the pixels it recolours in each image, as the
    // checker's plan does.
    const plan = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'truck.pcx'], inputs, kNativeChecker).stdout;
    const planned = (output) => Number(new RegExp('^    ' + output + '(?: \\(\\w+ palette\\))?: (\\d+) pixels? recoloured', 'm')
      .exec(plan)[1]).toLocaleString('en');
    assert.deepStrictEqual(await page.$$eval('#tables .table-row .counts', (rows) => rows.map((row) => row.textContent)),
      [0, 1].map((table) => `house.pcx ${planned(`house_${table}.pcx`)} px · truck.pcx ${planned(`truck_${table}.pcx`)} px`));
    const strips = Object.values(await stripColours(page));
    assert.deepStrictEqual(strips, Object.values(expectedStripColours(native.files['recolor.txt'],
      [native.files['truck_0.pcx'], native.files['truck_1.pcx']])));
  });

  await t.test('the downloaded zip holds the program\'s files, byte for byte', async () => {
    const inputs = Object.assign({}, kInputs, { 'example.txt': Buffer.from(kTyped) });
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'truck.pcx'], inputs);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
    const zipped = unzipSync(fs.readFileSync(await download.path()));
    const expected = Object.assign({ 'example.txt': Buffer.from(kTyped) }, native.files);
    assert.deepStrictEqual(Object.keys(zipped).sort(), Object.keys(expected).sort());
    for (const [name, bytes] of Object.entries(expected)) {
      assert.ok(bytes.equals(Buffer.from(zipped[name])), name + ' differs');
    }
    const [tables] = await Promise.all([page.waitForEvent('download'), page.click('#download-tables')]);
    assert.strictEqual(tables.suggestedFilename(), 'recolor.txt');
    assert.ok(fs.readFileSync(await tables.path()).equals(native.files['recolor.txt']));
    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#save-option')]);
    assert.strictEqual(saved.suggestedFilename(), 'example.txt');
    assert.ok(fs.readFileSync(await saved.path()).equals(Buffer.from(kTyped)));
  });

  await t.test('the viewer: keyboard, zoom, the pixel under the pointer, before and after', async () => {
    const expected = decodeWithPillow({ 'house_1.pcx': runNative(
      ['-c', 'example.txt', '-a', 'house.pcx'], Object.assign({}, kInputs, { 'example.txt': Buffer.from(kTyped) })).files['house_1.pcx'] });
    // The caret at the end of the [color] section's index line.
    const caret = kTyped.indexOf('\n', kTyped.indexOf('index = '));
    await page.evaluate((at) => document.querySelector('#option-text').setSelectionRange(at, at), caret);
    await page.focus('#grid .cell[data-image="house.pcx"][data-table="1"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#viewer[open]');
    const zoom = parseFloat(await page.textContent('#zoom-level'));
    const box = await page.locator('#viewer-canvas').boundingBox();
    const [x, y] = [120, 30];
    await page.mouse.move(box.x + (x + 0.5) * zoom, box.y + (y + 0.5) * zoom);
    const index = Buffer.from(expected['house_1.pcx'].indices, 'base64')[y * expected['house_1.pcx'].width + x];
    assert.match(await page.textContent('#pixel-info'), new RegExp(`^x ${x}, y ${y}: index ${index} \\(0x`));
    // A click on the pixel, then on a colour of the palette, puts their
    // indices at the caret; pointing at a colour tells its index in the
    // other palette.
    const name = (value) => '0x' + value.toString(16).toUpperCase().padStart(2, '0');
    await page.mouse.click(box.x + (x + 0.5) * zoom, box.y + (y + 0.5) * zoom);
    await page.hover('.palette-cell[data-index="200"]');
    assert.match(await page.textContent('#palette-info'), /^0xC8 \(200\)(, special)?; in the (win|dos) palette: (0x[0-9A-F]{2}|none)$/);
    await page.click('.palette-cell[data-index="200"]');
    const inserted = kTyped.slice(0, caret) + ' ' + name(index) + ' 0xC8' + kTyped.slice(caret);
    await waitForRunOf(page, inserted);
    await page.screenshot({ path: path.join(kScreenshotDir, 'studio-viewer.png') });
    assert.strictEqual(await page.textContent('#viewer-title'), 'house_1.pcx');
    await page.keyboard.press('b');
    assert.strictEqual(await page.textContent('#viewer-title'), 'house.pcx');
    await page.keyboard.press('+');
    assert.ok(parseFloat(await page.textContent('#zoom-level')) > zoom);
    await page.keyboard.press('Escape');
    assert.strictEqual(await page.$('#viewer[open]'), null);
    // Each insertion is an edit of its own.
    await page.focus('#option-text');
    await page.keyboard.press('Control+Z');
    await page.keyboard.press('Control+Z');
    await waitForRunOf(page, kTyped);
  });

  await t.test('an uncompressed image is drawn, before and after, as the program writes it', async () => {
    // Many pixels are 0xC0 or more, which would start runs in an encoded
    // image.
    const plain = uncompressedPcx(45, 19, kInputs['house.pcx'], (x, y) => (0xB5 + 7 * x + 31 * y) % 256);
    const fresh = await context.newPage();
    fresh.on('pageerror', (error) => pageErrors.push(error.message));
    await fresh.goto(site.url);
    await fresh.waitForFunction(() => window.tintbrookStudio.runs > 0);
    for (const name of ['truck.pcx', 'house.pcx']) {
      await fresh.click(`button[aria-label="Remove ${name}"]`);
    }
    await typeOptionFile(fresh, kWindowsSwaps);
    await dropFiles(fresh, '#drop-zone', [['plain.pcx', plain]]);
    await fresh.waitForFunction(() => document.querySelectorAll('#grid .cell[data-image="plain.pcx"]').length === 3 &&
                                !window.tintbrookStudio.running && !window.tintbrookStudio.checking);

    const native = runNative(['-c', 'example.txt', '-a', 'plain.pcx'],
                             Object.assign({}, kInputs, { 'example.txt': Buffer.from(kWindowsSwaps), 'plain.pcx': plain }));
    const outputs = ['plain_0.pcx', 'plain_1.pcx'];
    outputs.forEach((name) => assert.ok(!native.files[name].equals(plain), name + ' is recoloured'));
    const expected = Object.fromEntries(outputs.map((name) => [name, uncompressedPixels(native.files[name])]));
    expected['plain.pcx (before)'] = uncompressedPixels(plain);
    assert.deepStrictEqual(await drawnPictures(fresh, '#grid .cell'), expected);

    for (const [table, name] of outputs.entries()) {
      await fresh.focus(`#grid .cell[data-image="plain.pcx"][data-table="${table}"]`);
      await fresh.keyboard.press('Enter');
      await fresh.waitForSelector('#viewer[open]');
      assert.deepStrictEqual(await viewerPixels(fresh), expected[name], name + ' in the viewer');
      await fresh.keyboard.press('b');
      assert.deepStrictEqual(await viewerPixels(fresh), expected['plain.pcx (before)'], 'plain.pcx in the viewer');
      await fresh.keyboard.press('Escape');
    }
    await fresh.close();
  });

  await t.test('an edit that changes nothing moves nothing on the page', async () => {
    await page.evaluate(() => {
      window.layoutShifts = [];
      new PerformanceObserver((list) => window.layoutShifts.push(...list.getEntries().map((entry) => entry.value)))
        .observe({ type: 'layout-shift' });
    });
    await page.click('#option-text');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('# unchanged\n');
    await waitForRunOf(page, kTyped + '# unchanged\n');
    await page.waitForTimeout(200);
    assert.deepStrictEqual(await page.evaluate(() => window.layoutShifts), []);
  });

  await t.test('a broken option file marks the cause of the program\'s parsing error, and the checker\'s lines', async () => {
    await typeOptionFile(page, kBroken);
    const inputs = Object.assign({}, kInputs, { 'example.txt': Buffer.from(kBroken) });
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'truck.pcx'], inputs);
    const [parsing, line] = /Error: Parsing error at line (\d+)/.exec(native.stdout);
    const checked = runNative(['example.txt'], inputs, kNativeChecker).stdout;
    const checkerLines = [...checked.matchAll(/^example\.txt:(\d+): error: /gm)].map((match) => Number(match[1]));
    // The cause: the checker's error with the program's reason.
    const reason = /Error: (.*)\n/.exec(native.stdout)[1];
    const cause = Number(new RegExp('^example\\.txt:(\\d+): error: ' + reason.replace(/[.]/g, '\\.') + '$', 'm').exec(checked)[1]);
    assert.ok(!checkerLines.includes(Number(line)) && kBroken.split('\n')[cause - 1].includes('Nowhere'));
    assert.strictEqual(await consoleText(page), native.stdout);
    const marked = await page.$$eval('#gutter-lines .mark-error', (nodes) => nodes.map((node) => [Number(node.textContent), node.title]));
    assert.deepStrictEqual(marked.map(([at]) => at), checkerLines);
    assert.ok(marked.find(([at]) => at === cause)[1].includes(parsing + ' (caused here)'));
    assert.strictEqual(await page.$$eval('#marks .mark-error', (nodes) => nodes.length), marked.length);
    assert.match(await page.textContent('#status'), /^Nothing written: /);
    // The console's line leads to the cause; a finding clicked, to its own
    // line, and the line under the editor follows.
    await page.click('#console button');
    assert.match(await page.textContent('#caret-finding'), new RegExp('^Line ' + cause + ': '));
    const last = checkerLines[checkerLines.length - 1];
    await page.click(`#findings button:text-matches("^line ${last}: ")`);
    assert.match(await page.textContent('#caret-finding'), new RegExp('^Line ' + last + ': error: '));
    await page.screenshot({ path: path.join(kScreenshotDir, 'studio-error.png') });
  });

  await t.test('a slip the program passes over: the checker\'s finding at its line', async () => {
    // The bundled example with its [replace] key misspelt.
    const slipped = kInputs['example.txt'].toString().replace('palette = dos\nfrom', 'palete = dos\nfrom');
    assert.notStrictEqual(slipped, kInputs['example.txt'].toString());
    await typeOptionFile(page, slipped);
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx', '-a', 'truck.pcx'],
                             Object.assign({}, kInputs, { 'example.txt': Buffer.from(slipped) }), kNativeChecker);
    const findings = native.stdout.split('\n').filter((line) => /^(example\.txt:\d+|notes\.pcx): (error|warning|note): /.test(line));
    const [, line, warning] = /^example\.txt:(\d+): warning: (.*)$/.exec(findings.find((text) => text.includes('palete')));
    assert.strictEqual(slipped.split('\n')[line - 1], 'palete = dos');

    // The misspelt palette also leaves the section in the Windows palette,
    // which the checker flags at the section's head: every finding of the
    // option file is marked at its line.
    const lineFindings = findings.map((text) => /^example\.txt:(\d+): (error|warning|note): (.*)$/.exec(text))
      .filter((match) => match).map(([, at, severity, text]) => [Number(at), 'mark-' + severity, severity + ': ' + text]);
    assert.ok(lineFindings.some(([at, , title]) => at === Number(line) && title === 'warning: ' + warning));
    const marked = await page.$$eval('#gutter-lines > div', (nodes) => nodes.map((node, i) => [i + 1, node.className, node.title])
      .filter(([, className]) => className));
    assert.deepStrictEqual(marked, lineFindings);
    assert.deepStrictEqual(await page.$$eval('#findings li', (items) => items.map((item) => item.textContent)),
      findings.map((text) => text.replace(/^example\.txt:(\d+): /, 'line $1: ')));
    // The first finding is reached by keyboard: Tab to it, Enter puts the
    // caret on its line and shows its text under the editor.
    const [firstLine, , firstTitle] = lineFindings[0];
    await page.focus('#option-text');
    await page.keyboard.press('Tab');
    assert.strictEqual(await page.evaluate(() => document.activeElement.closest('#findings') !== null), true);
    await page.keyboard.press('Enter');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'option-text');
    assert.strictEqual(await page.textContent('#caret-finding'), 'Line ' + firstLine + ': ' + firstTitle);
    await page.screenshot({ path: path.join(kScreenshotDir, 'studio-check.png') });
  });

  await t.test('with no image loaded, the tables still show their colours', async () => {
    await typeOptionFile(page, kInputs['cross-palette.txt'].toString());
    await page.click('#clear-images');
    await page.waitForFunction(() => document.querySelectorAll('#image-list li').length === 0 &&
                               !window.tintbrookStudio.running && !window.tintbrookStudio.checking &&
                               document.querySelector('#grid .empty'));
    const native = runNative(['-c', 'example.txt', '-a', 'house.pcx'],
                             Object.assign({}, kInputs, { 'example.txt': kInputs['cross-palette.txt'] }));
    assert.deepStrictEqual(Object.values(await stripColours(page)),
                           Object.values(expectedStripColours(native.files['recolor.txt'], [native.files['house_0.pcx']])));
  });

  await t.test('readable at 200 % zoom: one column, nothing wider than the window', async () => {
    const zoomed = await browser.newPage({ viewport: { width: 640, height: 900 }, deviceScaleFactor: 2 });
    await zoomed.goto(site.url);
    await zoomed.waitForFunction(() => window.tintbrookStudio.runs > 0);
    assert.ok(await zoomed.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
    await zoomed.screenshot({ path: path.join(kScreenshotDir, 'studio-200.png') });
    await zoomed.close();
  });

  await t.test('once loaded, it works offline, on the work it kept', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.tintbrookStudio.runs > 0);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    assert.strictEqual(await page.inputValue('#option-text'), kInputs['cross-palette.txt'].toString());
    const native = runNative(['-c', 'example.txt'], Object.assign({}, kInputs, { 'example.txt': kInputs['cross-palette.txt'] }));
    assert.strictEqual(await consoleText(page), native.stdout);
    await context.setOffline(false);
  });

  await t.test('the work kept: a reload restores the text and the images; an example over edited text asks first; ' +
               'a dropped PNG converted', async () => {
    const own = await browser.newContext({ viewport: { width: 1400, height: 960 }, acceptDownloads: true });
    const visit = await own.newPage();
    visit.on('pageerror', (error) => pageErrors.push(error.message));
    await visit.goto(site.url);
    await visit.waitForFunction(() => window.tintbrookStudio.runs > 0);
    const plain = uncompressedPcx(9, 5, kInputs['house.pcx'], (x, y) => x + y);
    await dropFiles(visit, '#drop-zone', [['plain.pcx', plain]]);
    await visit.waitForFunction(() => document.querySelectorAll('#image-list li').length === 3);
    await typeOptionFile(visit, kTyped);
    const imageNames = () => visit.$$eval('#image-list li > span:first-child', (spans) => spans.map((span) => span.textContent));

    await visit.reload();
    await visit.waitForFunction((text) => window.tintbrookStudio.last && window.tintbrookStudio.last.optionText === text, kTyped);
    assert.deepStrictEqual(await imageNames(), ['truck.pcx', 'house.pcx', 'plain.pcx']);
    const native = runNative(['-c', 'example.txt', '-a', 'truck.pcx', '-a', 'house.pcx', '-a', 'plain.pcx'],
                             Object.assign({}, kInputs, { 'example.txt': Buffer.from(kTyped), 'plain.pcx': plain }));
    assert.strictEqual(await consoleText(visit), native.stdout);
    // The edits undo and redo across the reload.
    await visit.focus('#option-text');
    await visit.keyboard.press('Control+Z');
    const undone = await visit.inputValue('#option-text');
    assert.ok(undone !== kTyped && kTyped.startsWith(undone), 'not the text before the last edit: ' + undone);
    await visit.keyboard.press('Control+Shift+Z');
    await waitForRunOf(visit, kTyped);

    // The restored text counts as edited: an example asks first; no keeps
    // the text, yes replaces it as one edit, which Ctrl+Z takes back.
    const chooseExample = async (name) => {
      const [dialog] = await Promise.all([visit.waitForEvent('dialog'), visit.selectOption('#example-select', name)]);
      assert.match(dialog.message(), /^Replace the edited option file example\.txt with replace\.txt\?/);
      return dialog;
    };
    await (await chooseExample('replace.txt')).dismiss();
    assert.strictEqual(await visit.inputValue('#option-text'), kTyped);
    await (await chooseExample('replace.txt')).accept();
    await waitForRunOf(visit, kInputs['replace.txt'].toString());
    assert.strictEqual(await visit.textContent('#option-name'), 'replace.txt');
    await visit.keyboard.press('Control+Z');
    await waitForRunOf(visit, kTyped);
    await visit.keyboard.press('Control+Shift+Z');
    await waitForRunOf(visit, kInputs['replace.txt'].toString());

    // A dropped PNG: converted into the chosen palette as the native
    // converter converts it, reported, run, and offered for download.
    const png = truecolourPng(23, 11);
    const converted = runNative(['-p', 'win', 'art.png', 'art.pcx'], { 'art.png': png }, kNativeConverter);
    assert.strictEqual(converted.status, 0);
    await visit.selectOption('#convert-palette', 'win');
    await dropFiles(visit, '#drop-zone', [['art.png', png]]);
    await visit.waitForFunction(() => document.querySelectorAll('#image-list li').length === 4 &&
                                !window.tintbrookStudio.running && !window.tintbrookStudio.checking &&
                                document.querySelectorAll('#grid .cell[data-image="art.pcx"]').length > 0);
    assert.deepStrictEqual(await imageNames(), ['truck.pcx', 'house.pcx', 'plain.pcx', 'art.pcx']);
    assert.strictEqual(await visit.textContent('#convert-report') + '\n', converted.stdout + converted.stderr);
    const [download] = await Promise.all([visit.waitForEvent('download'),
                                          visit.click('button[aria-label^="Download art.pcx, converted from art.png"]')]);
    assert.strictEqual(download.suggestedFilename(), 'art.pcx');
    assert.ok(fs.readFileSync(await download.path()).equals(converted.files['art.pcx']), 'not the native converter\'s PCX');
    await own.close();
  });

  assert.deepStrictEqual(pageErrors, []);
});
