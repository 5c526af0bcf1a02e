// The studio's benchmark of a kept session and of editing a real-sized
// image, in headless Chromium with the site served on 127.0.0.1:
//
// - restoring a session: a first visit keeps 10 images (six of 320 x 200,
//   four of 640 x 480, made up by pcx_art.js) and an option file; each
//   later visit, a new tab of the same browser profile, is timed from
//   navigation until the page is restored: the kept run done and drawn
//   (the page's own drawn time), then every picture of the grid decoded
//   and one more frame; the checker's findings, which follow the pictures,
//   are timed apart. Done for the bundled example and for an option file
//   of 16 tables, each with its steps in order (document, the kept work
//   read, the engine ready, the images read by the worker, the run's
//   result back, drawn, the findings back and shown) and the worker's part
//   of the run;
// - an edit of a 640 x 480 image under 16 tables: a key pressed in the
//   editor, from the key's event until the new results are drawn (all the
//   page's handling of the key included), median and 90th percentile, with
//   the medians of the run alone and of the worker's part of it.
//
//   node bench/web/session_bench.js SITE-DIR [--runs N] [--keys N]
'use strict';

const path = require('path');

const webDir = path.join(__dirname, '../../web');
const playwright = require(path.join(webDir, 'node_modules/playwright-core'));
const { serveSite, launchChromium } = require(path.join(webDir, 'tests/site-server'));
const { scenePcx, kRoofReds } = require('./pcx_art');

const [siteDir] = process.argv.slice(2);
const flag = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const kRuns = flag('--runs', 7);
const kKeys = Math.max(21, flag('--keys', 41));
const kViewport = { width: 1400, height: 960 };

// Sixteen tables: the example's reds, and a dark blue, each to a set of
// the palette's hue ramps.
function sixteenTables() {
  const sources = kRoofReds.concat([0x01]);
  const lines = ['[replace]', 'name = Sixteen', 'palette = dos', 'from = ' + sources.map(hex).join(' ')];
  for (let t = 0; t < 16; ++t) {
    lines.push('to = ' + sources.map((_, i) => hex(0x20 + ((t * 3 + i * 5) % 72))).join(' '));
  }
  return lines.join('\n') + '\n';
}

function hex(value) {
  return '0x' + value.toString(16).toUpperCase().padStart(2, '0');
}

function sessionImages(palette) {
  const images = [];
  for (let i = 0; i < 10; ++i) {
    const [width, height] = i % 5 < 3 ? [320, 200] : [640, 480];
    images.push({ name: `scene${i}.pcx`, bytes: scenePcx(width, height, 1000 + i, palette) });
  }
  return images;
}

function sorted(values) {
  return values.slice().sort((a, b) => a - b);
}

function median(values) {
  return sorted(values)[Math.floor(values.length / 2)];
}

// The nearest-rank percentile: the smallest value at or above `share` of
// the values.
function percentile(values, share) {
  return sorted(values)[Math.ceil(share * values.length) - 1];
}

// Before the page's own scripts: the times (ms since navigation) when the
// kept work was read, when the worker first sent each kind of message, and
// when the page was restored (see the top).
function watchRestore() {
  window.benchTimes = {};
  const mark = (name) => {
    window.benchTimes[name] = window.benchTimes[name] || performance.now();
  };
  let store;
  Object.defineProperty(window, 'TintbrookStore', {
    configurable: true,
    get: () => store,
    set: (value) => {
      const load = value.load;
      store = Object.assign({}, value, { load: () => load().then((kept) => (mark('kept work read'), kept)) });
    },
  });
  const PageWorker = window.Worker;
  window.Worker = function (url) {
    const worker = new PageWorker(url);
    worker.addEventListener('message', (event) => mark('worker: ' + event.data.type));
    return worker;
  };
  const sheets = () => Array.from(new Set(Array.from(document.querySelectorAll('#grid .picture'), (node) => node.dataset.sheet)));
  const check = async () => {
    const studio = window.tintbrookStudio;
    if (!studio || studio.runs < 1 || studio.running) {
      requestAnimationFrame(check);
      return;
    }
    await Promise.all(sheets().map((url) => {
      const image = new Image();
      image.src = url;
      return image.decode().catch(() => {});
    }));
    await new Promise(requestAnimationFrame);
    mark('restored');
  };
  requestAnimationFrame(check);
}

async function waitIdle(page, runs) {
  await page.waitForFunction((n) => window.tintbrookStudio.runs >= n && !window.tintbrookStudio.running &&
                             !window.tintbrookStudio.checking, runs, { timeout: 120000 });
}

async function runCount(page) {
  return page.evaluate(() => window.tintbrookStudio.runs);
}

async function setOptionText(page, text) {
  await page.evaluate((value) => {
    const editor = document.getElementById('option-text');
    editor.value = value;
    editor.dispatchEvent(new Event('input'));
  }, text);
  await page.waitForFunction((expected) => window.tintbrookStudio.last.optionText === expected &&
                             !window.tintbrookStudio.running && !window.tintbrookStudio.checking, text,
                             { timeout: 120000 });
}

// Puts `images` in place of those in the tray, in one drop, and waits for
// their run.
async function setImages(page, images) {
  await page.click('#clear-images');
  await waitIdle(page, (await runCount(page)) + 1);
  const runs = await runCount(page);
  await page.evaluate((list) => {
    const data = new DataTransfer();
    for (const image of list) {
      data.items.add(new File([Uint8Array.from(atob(image.base64), (c) => c.charCodeAt(0))], image.name));
    }
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  }, images.map((image) => ({ name: image.name, base64: image.bytes.toString('base64') })));
  await waitIdle(page, runs + 1);
}

async function dosPalette(page) {
  await page.waitForFunction(() => window.tintbrookStudio.palettes);
  return Buffer.from(await page.evaluate(() => Array.from(window.tintbrookStudio.palettes.find((p) => p.name === 'dos').colours)));
}

async function openStudio(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await waitIdle(page, 1);
  return page;
}

// The first visit, which leaves `options` and the 10 images kept.
async function keepSession(context, url, options) {
  const page = await openStudio(context, url);
  if (options) {
    await setOptionText(page, options);
  }
  await setImages(page, sessionImages(await dosPalette(page)));
  await page.waitForFunction(() => window.TintbrookStore.load().then((kept) => kept.images.length === 10 &&
                             kept.option.text === document.getElementById('option-text').value));
  await page.close();
}

async function restores(browser, url, options) {
  const context = await browser.newContext({ viewport: kViewport });
  await context.addInitScript(watchRestore);
  await keepSession(context, url, options);
  const visits = [];
  let shape = null;
  for (let i = 0; i < kRuns; ++i) {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.benchTimes.restored && window.tintbrookStudio.last.checkedAt, null,
                               { timeout: 120000 });
    const visit = await page.evaluate(() => {
      const navigation = performance.getEntriesByType('navigation')[0];
      return Object.assign({ 'document loaded': navigation.domContentLoadedEventEnd,
                             'run started': window.tintbrookStudio.last.startedAt,
                             'drawn': window.tintbrookStudio.last.drawnAt,
                             'findings shown': window.tintbrookStudio.last.checkedAt,
                             'run: program': window.tintbrookStudio.last.engineMs,
                             'run: worker': window.tintbrookStudio.last.workerMs }, window.benchTimes);
    });
    shape = await page.evaluate(() => ({
      rows: document.querySelectorAll('#grid .grid-row').length,
      pictures: document.querySelectorAll('#grid .cell .picture').length,
      runs: window.tintbrookStudio.runs,
    }));
    visits.push(visit);
    await page.close();
  }
  await context.close();
  return { visits, shape };
}

async function edits(browser, url) {
  const context = await browser.newContext({ viewport: kViewport });
  const page = await openStudio(context, url);
  await setOptionText(page, sixteenTables());
  await setImages(page, [{ name: 'scene.pcx', bytes: scenePcx(640, 480, 77, await dosPalette(page)) }]);
  const tables = await page.$$eval('#tables .table-row', (rows) => rows.length);
  await page.evaluate(() => {
    window.benchKeyAt = 0;
    document.getElementById('option-text').addEventListener('keydown', (event) => {
      window.benchKeyAt = event.timeStamp;
    });
  });
  await page.click('#option-text');
  await page.keyboard.press('Control+End');
  const typed = [];
  const run = [];
  const worker = [];
  for (let i = 0; i < kKeys; ++i) {
    const runs = await runCount(page);
    await page.keyboard.type(i % 2 ? '\n' : '#');
    await waitIdle(page, runs + 1);
    const { last, keyAt } = await page.evaluate(() => ({ last: window.tintbrookStudio.last, keyAt: window.benchKeyAt }));
    typed.push(last.drawnAt - keyAt);
    run.push(last.drawnAt - last.startedAt);
    worker.push(last.workerMs);
  }
  await context.close();
  return { typed, run, worker, tables };
}

function row(name, value, target, met) {
  console.log(name.padEnd(52) + value.padStart(10) + '  ' + target.padEnd(14) + (met === undefined ? '' : met ? 'met' : 'NOT met'));
}

const ms = (value) => value.toFixed(0) + ' ms';

function restoreRows(name, restore) {
  const restored = restore.visits.map((visit) => visit.restored);
  const drawn = restore.visits.map((visit) => visit.drawn);
  row(`${name}: to restored`, ms(median(restored)), '<= 300 ms', median(restored) <= 300);
  row('  slowest of ' + restored.length, ms(Math.max(...restored)), '');
  row('  the page\'s own drawn time', ms(median(drawn)), '');
  row('  the findings shown', ms(median(restore.visits.map((visit) => visit['findings shown']))), '');
  row(`  (${restore.shape.rows} images, ${restore.shape.pictures} pictures, ${restore.shape.runs} run)`, '', '');
  const steps = Object.keys(restore.visits[0]).filter((step) => !step.startsWith('run: '))
    .map((step) => [step, median(restore.visits.map((visit) => visit[step]))]);
  for (const [step, at] of steps.sort((a, b) => a[1] - b[1])) {
    row('    at ' + step, ms(at), '');
  }
  row('    of the run, the program in the worker', ms(median(restore.visits.map((visit) => visit['run: program']))), '');
  row('    of the run, the worker in all', ms(median(restore.visits.map((visit) => visit['run: worker']))), '');
}

(async () => {
  const site = await serveSite(path.resolve(siteDir));
  const browser = await launchChromium(playwright);
  try {
    const example = await restores(browser, site.url, null);
    const sixteen = await restores(browser, site.url, sixteenTables());
    const edit = await edits(browser, site.url);
    console.log(`Medians of ${kRuns} visits, ${edit.typed.length} keys; headless Chromium ${browser.version()}`);
    restoreRows('Session of 10 images, the example', example);
    restoreRows('Session of 10 images, 16 tables', sixteen);
    row(`640x480 under ${edit.tables} tables: key to redrawn, median`, ms(median(edit.typed)), '');
    row('  90th percentile', ms(percentile(edit.typed, 0.9)), '<= 50 ms', percentile(edit.typed, 0.9) <= 50);
    row('  slowest', ms(Math.max(...edit.typed)), '');
    row('  the run alone: request to redrawn, median', ms(median(edit.run)), '');
    row('  of it the worker, median', ms(median(edit.worker)), '');
  } finally {
    await browser.close();
    await site.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
