// The studio's benchmark, in headless Chromium with the site served on
// 127.0.0.1 (see run.sh). Prints one table of medians (and for an edit the 90th
// percentile of its keys) against the targets:
//
// - first load: a fresh browser context (no cache, no service worker) from
//   navigation until the first run's results are drawn;
// - an edit of the bundled example: a key typed into the editor until the
//   new results are drawn (all the page's handling of the key included), and
//   the run alone (request to drawn);
// - a 640 x 480 sprite, generated here, under W1's 64 tables: request to
//   drawn;
// - W1's 4000 x 4000 image under its 64 tables: from handing the image to
//   the page until drawn, and the longest the page's main thread was busy
//   at a time meanwhile (long tasks of 50 ms or more, and the longest gap
//   between two animation frames).
//
// For the edit and for W1 it also gives the time of the checker's run in the
// worker (a part of the time to redrawn), and it states the sizes of the
// program's and the checker's modules.
//
//   node bench/web/studio_bench.js SITE-DIR WORK-DIR [--runs N]
'use strict';

const fs = require('fs');
const path = require('path');

const webDir = path.join(__dirname, '../../web');
const playwright = require(path.join(webDir, 'node_modules/playwright-core'));
const { serveSite, launchChromium } = require(path.join(webDir, 'tests/site-server'));
const { encodePcx } = require('./pcx_art');

const [siteDir, workDir] = process.argv.slice(2);
const runsFlag = process.argv.indexOf('--runs');
const kRuns = runsFlag > 0 ? Number(process.argv[runsFlag + 1]) : 7;

function median(values) {
  return percentile(values, 50);
}

// The nearest-rank percentile: the smallest value that at least `rank` per
// cent of the values do not exceed.
function percentile(values, rank) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.max(Math.ceil(sorted.length * rank / 100) - 1, 0)];
}

// A DOS-palette sprite sheet of 640 x 480: shapes in the 16-colour ramps at
// 0x10 and above on a flat background, shaded by position, with single-pixel
// outlines; the same bytes every time.
function spritePcx(palette) {
  const width = 640;
  const height = 480;
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const pixels = new Uint8Array(width * height);
  for (let shape = 0; shape < 120; ++shape) {
    const ramp = 16 * (1 + random(15));
    const cx = random(width);
    const cy = random(height);
    const r = 8 + random(40);
    for (let y = Math.max(0, cy - r); y < Math.min(height, cy + r); ++y) {
      for (let x = Math.max(0, cx - r); x < Math.min(width, cx + r); ++x) {
        const d = Math.hypot(x - cx, y - cy);
        if (d < r) {
          pixels[y * width + x] = d > r - 1 ? ramp : ramp + Math.min(15, Math.floor(16 * (x - cx + r) / (2 * r)));
        }
      }
    }
  }
  return encodePcx(pixels, width, height, palette);
}

async function openStudio(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 960 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.tintbrookStudio.runs > 0);
  return { context, page };
}

async function runCount(page) {
  return page.evaluate(() => window.tintbrookStudio.runs);
}

async function waitForRuns(page, count) {
  await page.waitForFunction((n) => window.tintbrookStudio.runs >= n && !window.tintbrookStudio.running &&
                             !window.tintbrookStudio.checking, count, { timeout: 300000 });
  return page.evaluate(() => window.tintbrookStudio.last);
}

async function setOptionText(page, text) {
  const runs = await runCount(page);
  await page.evaluate((value) => {
    const editor = document.getElementById('option-text');
    editor.value = value;
    editor.dispatchEvent(new Event('input'));
  }, text);
  await page.waitForFunction((expected) => window.tintbrookStudio.last.optionText === expected &&
                             !window.tintbrookStudio.running && !window.tintbrookStudio.checking, text, { timeout: 300000 });
  return runs;
}

// Drops the file at `url` on the page, as a person would. (Handing a large
// file over through the driver's file dialog blocks the page's thread for
// itself, for about a second per 5 MB.)
async function fetchFile(page, url, name) {
  await page.evaluate(async ([address, fileName]) => {
    window.benchFile = new File([await (await fetch(address)).arrayBuffer()], fileName);
  }, [url, name]);
}

async function dropFile(page) {
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(window.benchFile);
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  });
}

async function setOnlyImage(page, url, name, beforeDrop) {
  await fetchFile(page, url, name);
  for (const bundled of ['truck.pcx', 'house.pcx']) {
    await page.click(`button[aria-label="Remove ${bundled}"]`);
  }
  // The run of no image at all done, so that the next run counted is the
  // dropped image's.
  await page.waitForFunction(() => {
    const studio = window.tintbrookStudio;
    return studio.images.length === 0 && studio.result && studio.result.cells.length === 0 && !studio.running &&
           !studio.checking;
  }, null, { timeout: 300000 });
  const runs = await runCount(page);
  if (beforeDrop) {
    await beforeDrop();
  }
  await dropFile(page);
  return waitForRuns(page, runs + 1);
}

// Re-runs the job `times` times; returns per run the time from request to
// redrawn, the program's time in the worker and the worker's whole time.
async function rerunTimes(page, times) {
  const values = [];
  const engine = [];
  const worker = [];
  for (let i = 0; i < times; ++i) {
    const runs = await runCount(page);
    await page.evaluate(() => scheduleRun(0));
    const last = await waitForRuns(page, runs + 1);
    values.push(last.drawnAt - last.startedAt);
    engine.push(last.engineMs);
    worker.push(last.workerMs);
  }
  return { values, engine, worker };
}

async function firstLoads(browser, url) {
  const values = [];
  for (let i = 0; i < kRuns; ++i) {
    const { context, page } = await openStudio(browser, url);
    values.push(await page.evaluate(() => window.tintbrookStudio.last.drawnAt));
    await context.close();
  }
  return values;
}

async function edits(browser, url) {
  const { context, page } = await openStudio(browser, url);
  const typed = [];
  const run = [];
  const check = [];
  await page.click('#option-text');
  await page.keyboard.press('Control+End');
  for (let i = 0; i < kRuns * 3; ++i) {
    const runs = await runCount(page);
    await page.keyboard.type(i % 2 ? '\n' : '#');
    const last = await waitForRuns(page, runs + 1);
    typed.push(last.drawnAt - last.editedAt);
    run.push(last.drawnAt - last.startedAt);
    check.push(last.checkMs);
  }
  await context.close();
  return { typed, run, check };
}

async function sprite(browser, url, options, spriteUrl) {
  const { context, page } = await openStudio(browser, url);
  await setOptionText(page, options);
  await setOnlyImage(page, spriteUrl, 'sprite.pcx');
  const tables = await page.$$eval('#tables .table-row', (rows) => rows.length);
  const times = await rerunTimes(page, kRuns);
  await context.close();
  return Object.assign(times, { tables });
}

async function bigImage(browser, url, options, imageUrl) {
  const values = [];
  const longest = [];
  const gaps = [];
  const check = [];
  for (let i = 0; i < Math.min(kRuns, 3); ++i) {
    const { context, page } = await openStudio(browser, url);
    await setOptionText(page, options);
    let handedAt = 0;
    const watch = async () => {
      handedAt = await page.evaluate(() => {
        window.benchLongTasks = [];
        new PerformanceObserver((list) => window.benchLongTasks.push(...list.getEntries().map((entry) => entry.duration)))
          .observe({ type: 'longtask' });
        window.benchGap = 0;
        let before = performance.now();
        const frame = (now) => {
          window.benchGap = Math.max(window.benchGap, now - before);
          before = now;
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        return performance.now();
      });
    };
    const last = await setOnlyImage(page, imageUrl, 'w1.pcx', watch);
    values.push(last.drawnAt - handedAt);
    check.push(last.checkMs);
    const watched = await page.evaluate(() => ({ tasks: window.benchLongTasks, gap: window.benchGap }));
    longest.push(Math.max(0, ...watched.tasks));
    gaps.push(watched.gap);
    await context.close();
  }
  return { values, longest, gaps, check };
}

function row(name, value, target, met) {
  console.log(name.padEnd(44) + value.padStart(16) + '  ' + target.padEnd(22) + (met === undefined ? '' : met ? 'met' : 'NOT met'));
}

(async () => {
  fs.writeFileSync(path.join(workDir, 'sprite.pcx'), spritePcx(fs.readFileSync(path.join(workDir, 'dos.pal'))));
  const site = await serveSite(path.resolve(siteDir));
  const work = await serveSite(path.resolve(workDir));
  const browser = await launchChromium(playwright);
  const options = fs.readFileSync(path.join(workDir, 'w1/options.ini'), 'utf8');
  const w1Image = work.url + 'w1/' + fs.readFileSync(path.join(workDir, 'w1/images.txt'), 'utf8').trim();
  try {
    const load = await firstLoads(browser, site.url);
    const edit = await edits(browser, site.url);
    const small = await sprite(browser, site.url, options, work.url + 'sprite.pcx');
    const big = await bigImage(browser, site.url, options, w1Image);
    const ms = (value) => value.toFixed(0) + ' ms';
    console.log('Medians of ' + kRuns + ' runs (W1 of ' + big.values.length + '), headless Chromium ' + browser.version());
    row('First load, fresh context, to results drawn', ms(median(load)), '<= 1000 ms', median(load) <= 1000);
    row('Edit of the example: key to redrawn, median', ms(median(edit.typed)), '');
    row('  90th percentile of ' + edit.typed.length + ' keys', ms(percentile(edit.typed, 90)), '<= 50 ms',
        percentile(edit.typed, 90) <= 50);
    row('  the run alone: request to redrawn', ms(median(edit.run)), '');
    row('  of it the checker, in the worker', ms(median(edit.check)), '');
    row('  slowest key to redrawn of ' + edit.typed.length, ms(Math.max(...edit.typed)), '');
    row(`640x480 sprite, ${small.tables} tables: run to redrawn`, ms(median(small.values)), '<= 100 ms', median(small.values) <= 100);
    row('  slowest of ' + small.values.length, ms(Math.max(...small.values)), '');
    row('  of it the program, in the worker', ms(median(small.engine)), '');
    row('  of it the worker in all', ms(median(small.worker)), '');
    row('4000x4000 (W1), 64 tables: image to redrawn', ms(median(big.values)), '');
    row('  of it the checker, in the worker', ms(median(big.check)), '');
    row('  longest main-thread task meanwhile', ms(Math.max(...big.longest)), '<= 50 ms', Math.max(...big.longest) <= 50);
    row('  longest gap between two frames', ms(Math.max(...big.gaps)), '');
    for (const module of ['tintbrook', 'tintbrook-check']) {
      const wasm = fs.readFileSync(path.join(siteDir, module + '.wasm'));
      const gzipped = require('zlib').gzipSync(wasm, { level: 9 }).length;
      row('Module: ' + module + '.wasm', (wasm.length / 1024).toFixed(0) + ' KiB', (gzipped / 1024).toFixed(0) + ' KiB gzipped');
      row('Module: ' + module + '.js', (fs.statSync(path.join(siteDir, module + '.js')).size / 1024).toFixed(0) + ' KiB', '');
    }
  } finally {
    await browser.close();
    await site.close();
    await work.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
