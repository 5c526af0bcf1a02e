// The studio page: the option file editor, the image tray, the console, the
// tables and the grid of every image under every table. Every run of the
// program happens in the engine worker; this thread only sends the option
// text and the images and draws what comes back.
'use strict';

// The frame of a thumbnail in the grid, in CSS pixels (.cell .frame).
const kThumbnailFrame = { width: 156, height: 112 };
// An error line of the program, after the dots of its progress where it
// stops a line of them; the message follows.
const kErrorLine = /^\.*Error: (.*)$/;
const kZoomLevels = [0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16];

const $ = (id) => document.getElementById(id);
const worker = new Worker('worker.js');
const pending = new Map();
let nextId = 1;

const studio = {
  optionName: 'example.txt',
  edited: false,       // the option text differs from the file or example it was loaded from
  goodResult: null,    // the last run that wrote files, shown greyed out while runs write nothing
  images: [],          // [{name, bytes}] in the order of the command line
  imageInfo: new Map(), // name -> {error, thumbnail}
  converted: new Map(), // PCX name -> the name of the picture it was converted from
  runTimer: 0,
  running: false,
  rerun: false,
  checking: 0,       // the id of the last run asked for while its findings are still to come
  editedAt: 0,
  result: null,
  findings: [], // the checker's findings of the last run
  marks: [],
  palettes: null, // the program's built-in palettes, by kind, from the worker
  // Read by the tests and the benchmark.
  runs: 0,
  last: null,
};
window.tintbrookStudio = studio;

function request(message, transfer) {
  message.id = nextId++;
  worker.postMessage(message, transfer || []);
  return new Promise((resolve, reject) => pending.set(message.id, { resolve, reject }));
}

worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'ready') {
    studio.palettes = message.palettes;
    if (document.body.dataset.state === 'loading') {
      setStatus('ready', 'Engine ready.');
    }
    return;
  }
  if (message.type === 'images' || message.type === 'error' && message.request === 'images') {
    onImages(message);
  }
  if (message.type === 'check') {
    drawing.then(() => onCheck(message));
    return;
  }
  const waiting = pending.get(message.id);
  if (waiting) {
    pending.delete(message.id);
    if (message.type === 'error') {
      waiting.reject(new Error(message.text));
    } else {
      waiting.resolve(message);
    }
  } else if (message.type === 'error') {
    studio.checking = 0;
    setStatus('failed', 'The engine could not start: ' + message.text);
  }
};
worker.onerror = (event) => setStatus('failed', 'The engine could not start: ' + (event.message || 'worker error'));

function setStatus(state, text) {
  document.body.dataset.state = state;
  $('status').textContent = text;
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) {
    node.className = className;
  }
  if (text !== undefined) {
    node.textContent = text;
  }
  return node;
}

function hex(value) {
  return value.toString(16).toUpperCase().padStart(2, '0');
}

// 1234567 as "1,234,567" (as toLocaleString('en') writes it, without the
// tens of milliseconds its first call takes to load the locale's data).
function groupedDigits(count) {
  return String(count).replace(/\B(?=(\d{3})+$)/g, ',');
}

function rgbOf(palette, index) {
  return [palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]];
}

function cssColor(rgb) {
  return '#' + rgb.map((part) => part.toString(16).padStart(2, '0')).join('');
}

// ---- Editor ---------------------------------------------------------------

const editor = $('option-text');

function lineHeight() {
  return parseFloat(getComputedStyle(editor).lineHeight);
}

const kSeverityRank = { note: 1, warning: 2, error: 3 };

// The marks of each marked line, {line: {severity, text}}: the most severe
// one's severity and every text, one a line.
function marksByLine() {
  const lines = new Map();
  for (const mark of studio.marks) {
    const seen = lines.get(mark.line);
    if (!seen) {
      lines.set(mark.line, { severity: mark.severity, text: mark.severity + ': ' + mark.text });
      continue;
    }
    if (kSeverityRank[mark.severity] > kSeverityRank[seen.severity]) {
      seen.severity = mark.severity;
    }
    seen.text += '\n' + mark.severity + ': ' + mark.text;
  }
  return lines;
}

function updateGutter() {
  const count = editor.value.split('\n').length;
  const lines = $('gutter-lines');
  while (lines.childElementCount < count) {
    lines.appendChild(element('div', '', String(lines.childElementCount + 1)));
  }
  while (lines.childElementCount > count) {
    lines.lastChild.remove();
  }
  const marked = marksByLine();
  Array.from(lines.children).forEach((node, i) => {
    const mark = marked.get(i + 1);
    node.className = mark ? 'mark-' + mark.severity : '';
    node.title = mark ? mark.text : '';
  });
  syncScroll();
  showCaretFinding();
}

function drawMarks() {
  const layer = $('marks');
  layer.replaceChildren();
  const height = lineHeight();
  for (const [line, mark] of marksByLine()) {
    const bar = element('div', 'mark-' + mark.severity);
    bar.style.top = (line - 1) * height + 'px';
    bar.title = mark.text;
    layer.appendChild(bar);
  }
  updateGutter();
}

function caretLine() {
  return editor.value.slice(0, editor.selectionStart).split('\n').length;
}

// What the marks say about the line of the caret, under the editor, so that
// a keyboard user reads them where they type.
function showCaretFinding() {
  const line = caretLine();
  const mark = marksByLine().get(line);
  const box = $('caret-finding');
  const text = mark ? 'Line ' + line + ': ' + mark.text.replace(/\n/g, ' · ') : '';
  if (box.textContent !== text) {
    box.textContent = text;
    box.title = mark ? mark.text : '';
    box.className = 'caret-finding' + (mark ? ' mark-' + mark.severity : '');
  }
}

function syncScroll() {
  const offset = 'translateY(' + -editor.scrollTop + 'px)';
  $('gutter-lines').style.transform = offset;
  for (const bar of $('marks').children) {
    bar.style.transform = offset;
  }
}

function goToLine(line) {
  const lines = editor.value.split('\n');
  const start = lines.slice(0, line - 1).reduce((sum, text) => sum + text.length + 1, 0);
  editor.focus();
  editor.setSelectionRange(start, start + (lines[line - 1] || '').length);
  editor.scrollTop = Math.max(0, (line - 3) * lineHeight());
  syncScroll();
  showCaretFinding();
}

function showOptionName(name) {
  studio.optionName = name;
  $('option-name').textContent = name;
}

// Puts a new option file in the editor as one edit of its own, so that
// Ctrl+Z brings the text before it back. Over edited text it asks first;
// false when the user said no.
function setOptionFile(name, text) {
  if (studio.edited && editor.value !== text &&
      !confirm('Replace the edited option file ' + studio.optionName + ' with ' + name + '?\n' +
               '(Ctrl+Z in the editor brings the edited text back.)')) {
    return false;
  }
  showOptionName(name);
  editHistory.replace(text);
  editor.focus();
  editor.scrollTop = 0;
  studio.edited = false;
  studio.marks = [];
  drawMarks();
  scheduleRun(0);
  return true;
}

// A key starts a run at once when none is running; keys typed during a run
// make one run after it, of the text as it is then.
function onEdited() {
  studio.editedAt = performance.now();
  studio.edited = true;
  clearTimeout(studio.runTimer);
  startRun();
  updateGutter();
}

const editHistory = new TintbrookEditHistory(editor, onEdited);
editor.addEventListener('input', onEdited);
editor.addEventListener('scroll', syncScroll);
// The line under the editor follows the caret, however it moved.
document.addEventListener('selectionchange', () => {
  if (document.activeElement === editor) {
    showCaretFinding();
  }
});
editor.addEventListener('focus', showCaretFinding);
editor.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    scheduleRun(0);
  }
});

// ---- Runs -----------------------------------------------------------------

// The drawing of the last run's pictures. Its findings, which may come
// meanwhile, wait for it: the pictures come first.
let drawing = Promise.resolve();

function scheduleRun(delay) {
  clearTimeout(studio.runTimer);
  studio.runTimer = setTimeout(startRun, delay);
}

async function startRun() {
  if (studio.running) {
    studio.rerun = true;
    return;
  }
  studio.running = true;
  studio.rerun = false;
  const startedAt = performance.now();
  const editedAt = studio.editedAt || startedAt;
  const optionText = editor.value;
  const message = { type: 'run', optionName: studio.optionName, optionText };
  const running = request(message);
  studio.checking = message.id;
  keep(TintbrookStore.saveOption(studio.optionName, optionText, studio.edited, editHistory.keptSteps()));
  setStatus('running', 'Running…');
  try {
    const result = await running;
    // Drawn means the new pictures decoded and on screen. They go on the
    // page once their sheets are decoded: the style, layout and paint of a
    // new grid would hold back the loading of its sheets, and the browser
    // would decode a sheet that it paints undecoded once more for its tiles.
    drawing = Promise.all(resultSheets(result).map(decodeSheet))
      .then(() => showResult(result))
      .then(picturesDecoded)
      .then(() => new Promise(requestAnimationFrame));
    await drawing;
    const drawnAt = performance.now();
    studio.runs += 1;
    studio.last = { optionText, editedAt, startedAt, drawnAt, engineMs: result.engineMs, checkMs: result.checkMs,
                    workerMs: result.workerMs, id: result.id, checkedAt: result.checkedAt || null };
    const errors = result.lines.some((line) => kErrorLine.test(line));
    setStatus(result.failure ? 'failed' : errors || result.written.length === 0 ? 'errors' : 'ready',
              statusText(result, errors, drawnAt - startedAt));
  } catch (error) {
    studio.checking = 0;
    setStatus('failed', 'The run failed: ' + error.message);
  }
  studio.running = false;
  document.body.dataset.runs = String(studio.runs);
  if (studio.rerun) {
    startRun();
  }
}

function statusText(result, errors, ms) {
  if (result.failure) {
    return 'The engine stopped (' + result.failure + '); it was restarted. Edit to run again.';
  }
  const written = result.written.length;
  if (written === 0) {
    const why = result.lines.find((line) => kErrorLine.test(line));
    return 'Nothing written' + (why ? ': ' + kErrorLine.exec(why)[1] : '.') +
           (studio.goodResult ? ' The pictures greyed out are of the last run that wrote files.' : '');
  }
  const summary = result.tables.length + ' table(s), ' + written + ' file(s) written, ' + Math.round(ms) + ' ms';
  return (errors ? 'The run reported errors (see the console): ' : 'Done: ') + summary;
}

// The run's result comes in two messages: the program's, drawn at once,
// and the checker's findings after it (onCheck).
function showResult(result) {
  studio.result = result;
  // Where the program wrote nothing, the page shows nothing new: the last
  // run that wrote files stays, greyed out.
  const wrote = result.written.length > 0;
  result.shown = wrote || !studio.goodResult;
  if (result.shown) {
    showGrid(result);
  }
  showConsole(result);
  if (wrote) {
    studio.goodResult = result;
  }
  for (const box of [$('tables'), $('grid')]) {
    box.classList.toggle('stale', !wrote && studio.goodResult !== null);
    box.inert = !wrote && studio.goodResult !== null;
  }
  $('table-file-name').textContent = result.tableFile || 'tables';
  $('download-tables').disabled = !result.tableFile;
  $('download-zip').disabled = !wrote;
}

// The checker's findings of the run shown: the marks, the console again
// (its parsing error leads to the marked cause), the findings, and the
// tables with the pixels that each recolours.
function onCheck(message) {
  if (studio.checking === message.id) {
    studio.checking = 0;
  }
  const result = studio.result;
  if (!result || result.id !== message.id) {
    return;
  }
  Object.assign(result, { checkLines: message.checkLines, checkProblem: message.checkProblem, checkMs: message.checkMs });
  studio.findings = TintbrookText.readFindings(result.checkLines);
  studio.marks = TintbrookText.lineMarks(result.lines, studio.findings, studio.optionName);
  showConsole(result);
  drawMarks();
  showFindings(studio.findings, result.checkProblem);
  if (result.shown) {
    showTables(result.tables, recolouredByTable(result));
  }
  result.checkedAt = performance.now();
  if (studio.last && studio.last.id === message.id) {
    Object.assign(studio.last, { checkMs: message.checkMs, checkedAt: result.checkedAt });
  }
}

function showConsole(result) {
  const box = $('console');
  box.replaceChildren();
  const addLine = (text, className) => {
    const line = element('div', className);
    const parsing = /^Error: Parsing error at line (\d+)$/.exec(text);
    if (parsing) {
      const mark = studio.marks.find((candidate) => candidate.programLine === Number(parsing[1]));
      const cause = mark ? mark.line : Number(parsing[1]);
      const jump = element('button', '', text);
      jump.type = 'button';
      jump.title = 'Show its cause, line ' + cause + ', in the editor';
      jump.addEventListener('click', () => goToLine(cause));
      line.appendChild(jump);
    } else {
      line.textContent = text;
    }
    box.appendChild(line);
  };
  for (const text of result.lines) {
    addLine(text, kErrorLine.test(text) ? 'line-error' : text.startsWith('Warning: ') ? 'line-warning' : '');
  }
  if (result.failure) {
    addLine('(The engine stopped: ' + result.failure + ')', 'line-error');
  }
}

// The checker's findings, in its order (a note after the finding it
// explains); those at a line of the option file go there when chosen.
// `problem` says why the checker could not check, or is null.
function showFindings(findings, problem) {
  const list = $('findings');
  list.replaceChildren();
  if (problem) {
    list.appendChild(element('li', 'finding-error', 'The checker could not check: ' + problem));
  }
  const counts = { error: 0, warning: 0, note: 0 };
  for (const finding of findings) {
    counts[finding.severity] += 1;
    const item = element('li', 'finding-' + finding.severity);
    const where = finding.line ? 'line ' + finding.line : finding.file;
    const text = where + ': ' + finding.severity + ': ' + finding.text;
    if (finding.line && finding.file === studio.optionName) {
      const jump = element('button', '', text);
      jump.type = 'button';
      jump.addEventListener('click', () => goToLine(finding.line));
      item.appendChild(jump);
    } else {
      item.textContent = text;
    }
    list.appendChild(item);
  }
  if (findings.length === 0 && !problem) {
    list.appendChild(element('li', 'empty', 'No findings.'));
  }
  $('findings-count').textContent = counts.error + ' error(s), ' + counts.warning + ' warning(s)';
}

function tableTitle(table, index) {
  const head = table.comments.find((text) => text.startsWith('Replace: '));
  return 'Table ' + index + (head ? ' · ' + head.slice('Replace: '.length) : '');
}

function swatch(palette, index) {
  const node = element('span', 'swatch');
  const rgb = rgbOf(palette, index);
  node.style.background = cssColor(rgb);
  return node;
}

// The worker draws each table's swatches as a small picture, shown here
// three times its size.
const kStripZoom = 3;

// A picture from the worker: a place on one of its sheets ({sheet: {url,
// width, height}, x, y, width, height}), shown `zoom` times its size.
function pictureNode(place, zoom) {
  const node = element('span', 'picture');
  setPicture(node, place, zoom);
  return node;
}

// The sheets put on the page since the last run drawn, each decoding.
let decodingSheets = new Map();

// Starts decoding the sheet at `url`, unless it is decoding; resolves when
// it is decoded.
function decodeSheet(url) {
  if (!decodingSheets.has(url)) {
    const image = new Image();
    image.src = url;
    decodingSheets.set(url, image.decode().catch(() => {}));
  }
  return decodingSheets.get(url);
}

// The addresses of the sheets that `result`'s pictures lie on.
function resultSheets(result) {
  const places = result.cells.map((cell) => cell.thumbnail).concat(result.tables.map((table) => table.strip));
  return Array.from(new Set(places.filter(Boolean).map((place) => place.sheet.url)));
}

// Shows the picture at `place` in `node`, in place of what it showed.
function setPicture(node, place, zoom) {
  const url = place.sheet.url;
  decodeSheet(url);
  Object.assign(node.style, {
    width: place.width * zoom + 'px', height: place.height * zoom + 'px', backgroundImage: 'url("' + url + '")',
    backgroundSize: place.sheet.width * zoom + 'px ' + place.sheet.height * zoom + 'px',
    backgroundPosition: -place.x * zoom + 'px ' + -place.y * zoom + 'px',
  });
  Object.assign(node.dataset, { sheet: url, x: place.x, y: place.y, width: place.width, height: place.height });
}

// Resolves when every sheet put on the page so far is decoded.
function picturesDecoded() {
  const waiting = Array.from(decodingSheets.values());
  decodingSheets = new Map();
  return Promise.all(waiting);
}

function pairText(table) {
  return table.pairs.map(([from, to]) => hex(from) + '→' + hex(to)).join(' ');
}

// For each table, the images and how many of their pixels it recolours, as
// the checker's plan counts them: [[{image, count}]].
function recolouredByTable(result) {
  const counts = TintbrookText.readRecoloured(result.checkLines);
  return result.tables.map((_, table) => result.cells.filter((cell) => cell.table === table && counts.has(cell.name))
    .map((cell) => ({ image: cell.image, count: counts.get(cell.name) })));
}

function showTables(tables, recoloured) {
  const box = $('tables');
  box.replaceChildren();
  if (tables.length === 0) {
    box.appendChild(element('p', 'empty', 'No tables.'));
  }
  tables.forEach((table, index) => {
    const row = element('div', 'table-row');
    row.appendChild(element('span', 'table-name', tableTitle(table, index)));
    if (table.pairs.length === 0) {
      row.appendChild(element('span', 'empty', 'changes nothing'));
    } else {
      const strip = pictureNode(table.strip, kStripZoom);
      strip.setAttribute('role', 'img');
      strip.setAttribute('aria-label', tableTitle(table, index) + ' changes ' + pairText(table) +
                                       (table.paletteKnown ? '' : ' (palette unknown)'));
      strip.title = pairText(table);
      row.append(strip, element('span', 'pairs', pairText(table)));
    }
    if (recoloured[index].length) {
      const text = recoloured[index].map((item) => item.image + ' ' + groupedDigits(item.count) + ' px').join(' · ');
      const counts = element('span', 'counts', text);
      counts.title = 'Pixels recoloured by ' + tableTitle(table, index) + ': ' + text;
      row.appendChild(counts);
    }
    box.appendChild(row);
  });
}

// The whole thumbnail in its frame: shrunk to fit, or enlarged a whole
// number of times, so that its pixels stay square.
function thumbnailZoom(thumbnail) {
  const fit = Math.min(kThumbnailFrame.width / thumbnail.width, kThumbnailFrame.height / thumbnail.height);
  return fit < 1 ? fit : Math.floor(fit);
}

function thumbnailNode(thumbnail) {
  return pictureNode(thumbnail, thumbnailZoom(thumbnail));
}

// A cell of the grid, empty; setCell fills it.
function makeCell(imageName, table) {
  const cell = element('button', 'cell');
  cell.type = 'button';
  cell.dataset.image = imageName;
  cell.dataset.table = String(table);
  cell.append(element('div', 'frame'), element('span', 'caption'));
  cell.addEventListener('click', () => openViewer(imageName, table));
  return cell;
}

// Shows in `cell` the thumbnail `picture` (a place on a sheet of the
// worker, or a picture already made), or `missingText` where there is none;
// a picture already there takes the new one in place.
function setCell(cell, caption, picture, missingText) {
  const frame = cell.firstChild;
  const shown = frame.firstChild;
  if (picture instanceof HTMLElement) {
    if (shown !== picture) {
      frame.replaceChildren(picture);
    }
  } else if (picture && shown && shown.classList.contains('picture')) {
    setPicture(shown, picture, thumbnailZoom(picture));
  } else if (picture) {
    frame.replaceChildren(thumbnailNode(picture));
  } else if (!shown || shown.textContent !== missingText) {
    frame.replaceChildren(element('span', 'missing', missingText));
  }
  cell.disabled = !picture;
  if (cell.lastChild.textContent !== caption) {
    cell.lastChild.textContent = caption;
  }
  const label = caption + (picture ? '' : ': ' + missingText);
  if (cell.getAttribute('aria-label') !== label) {
    cell.setAttribute('aria-label', label);
  }
}

function missingReason(result, name) {
  const line = result.lines.find((text) => text.includes(' ' + name + ':'));
  return line ? line.replace(/^Error: /, '') : 'not written';
}

// The grid's cells, "image/table" (table -1 for the image itself) -> cell,
// and the order they are laid out in: a run of the same images under as
// many tables puts its pictures into the cells already there.
const grid = { cells: new Map(), shape: '' };

function gridCell(imageName, table) {
  const key = imageName + '/' + table;
  let cell = grid.cells.get(key);
  if (!cell) {
    cell = makeCell(imageName, table);
    grid.cells.set(key, cell);
  }
  return cell;
}

function showGrid(result) {
  const box = $('grid');
  const usable = studio.images.filter((image) => studio.imageInfo.has(image.name) && !studio.imageInfo.get(image.name).error);
  if (result.written.length === 0 && studio.images.length > 0) {
    box.replaceChildren(element('p', 'empty', 'Nothing written: see the console.'));
    grid.shape = '';
    return;
  }
  const rows = usable.map((image) => ({ name: image.name, cells: result.cells.filter((cell) => cell.image === image.name) }));
  const shape = JSON.stringify(rows.map((row) => [row.name, row.cells.map((cell) => cell.table)]));
  for (const row of rows) {
    setCell(gridCell(row.name, -1), row.name + ' (before)', studio.imageInfo.get(row.name).picture);
    for (const cell of row.cells) {
      setCell(gridCell(row.name, cell.table), cell.name, cell.thumbnail, missingReason(result, cell.name));
    }
  }
  if (shape === grid.shape) {
    return;
  }
  grid.shape = shape;
  const kept = new Map();
  const nodes = rows.map((row) => {
    const node = element('div', 'grid-row');
    node.setAttribute('role', 'group');
    node.setAttribute('aria-label', row.name);
    for (const table of [-1].concat(row.cells.map((cell) => cell.table))) {
      const key = row.name + '/' + table;
      kept.set(key, grid.cells.get(key));
      node.appendChild(grid.cells.get(key));
    }
    return node;
  });
  grid.cells = kept;
  if (usable.length === 0) {
    nodes.push(element('p', 'empty', 'No image to apply the tables to: add images above.'));
  }
  box.replaceChildren(...nodes);
}

// ---- Images ---------------------------------------------------------------

// Says under the images when the browser did not keep the work.
async function keep(saving) {
  const kept = await saving;
  $('keep-note').textContent = kept ? '' : 'The browser did not keep this work (its storage is full or not allowed ' +
    'here): save the option file, and keep your images, before you leave.';
}

// Hands `images` to the worker and runs. A restore (`restoring`) keeps
// nothing: the images come from the store.
async function setImages(images, restoring) {
  studio.images = images;
  if (!restoring) {
    keep(TintbrookStore.saveImages(images));
  }
  await request({ type: 'images', frame: kThumbnailFrame,
                  images: images.map((image) => ({ name: image.name, bytes: image.bytes })) });
  scheduleRun(0);
}

function onImages(message) {
  studio.imageInfo = new Map((message.list || []).map((item) => [item.name, item]));
  // The picture of each image, made once, for its cell in the grid.
  for (const item of studio.imageInfo.values()) {
    item.picture = item.thumbnail && thumbnailNode(item.thumbnail);
  }
  const list = $('image-list');
  list.replaceChildren();
  studio.images.forEach((image, position) => {
    const info = studio.imageInfo.get(image.name) || {};
    const item = element('li', info.error ? 'rejected' : '');
    item.appendChild(element('span', '', image.name));
    if (studio.converted.has(image.name)) {
      const save = element('button', '', '⤓');
      save.type = 'button';
      save.setAttribute('aria-label', 'Download ' + image.name + ', converted from ' + studio.converted.get(image.name));
      save.title = save.getAttribute('aria-label');
      save.addEventListener('click', () => saveBytes(image.bytes, image.name));
      item.appendChild(save);
    }
    if (info.error) {
      item.appendChild(element('span', 'reason', info.error.replace(/\n/g, ' ') + ' The program stops at it: remove it to run.'));
    }
    const remove = element('button', '', '×');
    remove.type = 'button';
    remove.setAttribute('aria-label', 'Remove ' + image.name);
    remove.addEventListener('click', () => {
      setImages(studio.images.filter((_, i) => i !== position));
      $('pick-images').focus();
    });
    item.appendChild(remove);
    list.appendChild(item);
  });
}

const kPicture = /\.(png|bmp|gif|tga)$/i;

// A picture converted into the chosen palette by the converter's module:
// {name, bytes} of the PCX it wrote, or null; its report goes under the
// image list.
async function convertPicture(name, bytes) {
  const palette = $('convert-palette').value;
  const answer = await request({ type: 'convert', name, bytes, palette });
  const report = answer.lines.join('\n') + (answer.failure ? '\n(The converter stopped: ' + answer.failure + ')' : '');
  $('convert-report').textContent = report;
  if (!answer.pcx) {
    return null;
  }
  studio.converted.set(answer.pcx.name, name);
  return { name: answer.pcx.name, bytes: answer.pcx.bytes.buffer };
}

async function addFiles(files) {
  const images = studio.images.slice();
  for (const file of files) {
    let bytes = await file.arrayBuffer();
    let name = file.name;
    if (/\.txt$/i.test(file.name) && files.length === 1) {
      setOptionFile(file.name, new TextDecoder().decode(bytes));
      return;
    }
    if (/\.txt$/i.test(file.name)) {
      continue;
    }
    if (kPicture.test(file.name)) {
      const converted = await convertPicture(file.name, bytes);
      if (!converted) {
        continue;
      }
      ({ name, bytes } = converted);
    }
    const same = images.findIndex((image) => image.name === name);
    if (same >= 0) {
      images[same] = { name, bytes };
    } else {
      images.push({ name, bytes });
    }
  }
  await setImages(images);
}

$('pick-images').addEventListener('click', () => $('image-input').click());
$('image-input').addEventListener('change', (event) => {
  addFiles(Array.from(event.target.files));
  event.target.value = '';
});
const dropZone = $('drop-zone');
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  dropZone.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) {
    dropZone.classList.remove('dragging');
  }
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dropZone.classList.remove('dragging');
  addFiles(Array.from(event.dataTransfer.files));
});

// ---- Viewer ---------------------------------------------------------------

const viewer = { image: '', table: -1, sides: null, showBefore: false, zoom: 1, cursor: null, name: null };

function viewedSide() {
  return viewer.showBefore || viewer.table < 0 ? viewer.sides.before : viewer.sides.after;
}

function drawViewer() {
  const side = viewedSide();
  const canvas = $('viewer-canvas');
  if (!side) {
    canvas.width = canvas.height = 0;
    return;
  }
  canvas.width = side.width;
  canvas.height = side.height;
  canvas.getContext('2d').drawImage(side.bitmap, 0, 0);
  canvas.style.width = side.width * viewer.zoom + 'px';
  canvas.style.height = side.height * viewer.zoom + 'px';
  $('zoom-level').textContent = viewer.zoom + '×';
  const after = !(viewer.showBefore || viewer.table < 0);
  $('toggle-side').textContent = 'Showing: ' + (after ? 'after' : 'before') + ' (B)';
  $('toggle-side').setAttribute('aria-pressed', String(!after));
  $('viewer-title').textContent = after ? viewer.name : viewer.image;
  showPixel();
  showPalette(side.paletteKind);
}

// Puts `0xNN` for `index` at the editor's caret (after a space where it
// would run into a word), as one edit, and says where.
function insertIndex(index) {
  const before = editor.value.slice(0, editor.selectionStart);
  const text = (before === '' || /\s$/.test(before) ? '' : ' ') + '0x' + hex(index);
  editHistory.insert(text);
  onEdited();
  $('insert-info').textContent = 'Put 0x' + hex(index) + ' at line ' + caretLine() + ' of the option file.';
}

const palettePanel = new TintbrookPalettePanel($('palette-grid'), $('palette-title'), $('palette-info'), insertIndex);

function showPalette(kind) {
  const palettes = studio.palettes;
  if (palettes && palettes[kind]) {
    palettePanel.show(palettes[kind], palettes[palettes[kind].otherKind]);
  }
}

function showPixel() {
  const side = viewedSide();
  const info = $('pixel-info');
  if (!side || !viewer.cursor) {
    info.textContent = 'Point at a pixel, or move with the arrow keys.';
    return;
  }
  const { x, y } = viewer.cursor;
  const index = side.indices[y * side.width + x];
  const rgb = rgbOf(side.palette, index);
  info.replaceChildren(swatch(side.palette, index),
    document.createTextNode(`x ${x}, y ${y}: index ${index} (0x${hex(index)}), ${cssColor(rgb)} = ${rgb.join(' ')}`));
}

function fitZoom(side) {
  const box = $('viewer-box');
  const fit = Math.min((box.clientWidth - 4) / side.width, (box.clientHeight - 4) / side.height);
  return kZoomLevels.filter((level) => level <= fit).pop() || kZoomLevels[0];
}

async function openViewer(image, table) {
  const view = await request({ type: 'view', image, table });
  Object.assign(viewer, { image, table, sides: view, name: view.name, showBefore: false, cursor: null });
  $('download-image').disabled = !view.name;
  if (!$('viewer').open) {
    $('viewer').showModal();
  }
  viewer.zoom = fitZoom(view.before || view.after);
  drawViewer();
  $('viewer-box').focus();
}

function zoomBy(step) {
  const at = kZoomLevels.indexOf(viewer.zoom) + step;
  viewer.zoom = kZoomLevels[Math.max(0, Math.min(kZoomLevels.length - 1, at))];
  drawViewer();
}

function toggleSide() {
  viewer.showBefore = !viewer.showBefore;
  drawViewer();
}

function pixelAt(event) {
  const side = viewedSide();
  return side && { x: Math.min(side.width - 1, Math.max(0, Math.floor(event.offsetX / viewer.zoom))),
                   y: Math.min(side.height - 1, Math.max(0, Math.floor(event.offsetY / viewer.zoom))) };
}

function cursorIndex() {
  const side = viewedSide();
  return side && viewer.cursor ? side.indices[viewer.cursor.y * side.width + viewer.cursor.x] : null;
}

$('viewer-canvas').addEventListener('click', (event) => {
  viewer.cursor = pixelAt(event);
  if (viewer.cursor) {
    showPixel();
    insertIndex(cursorIndex());
  }
});
$('viewer-canvas').addEventListener('pointermove', (event) => {
  const side = viewedSide();
  if (side) {
    viewer.cursor = { x: Math.min(side.width - 1, Math.max(0, Math.floor(event.offsetX / viewer.zoom))),
                      y: Math.min(side.height - 1, Math.max(0, Math.floor(event.offsetY / viewer.zoom))) };
    showPixel();
  }
});
$('viewer').addEventListener('keydown', (event) => {
  const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const side = viewedSide();
  if (event.target.tagName === 'BUTTON' && (event.key === ' ' || event.key === 'Enter')) {
    return;
  }
  if (event.key === 'b' || event.key === 'B' || event.key === ' ') {
    toggleSide();
  } else if ((event.key === 'i' || event.key === 'I' || event.key === 'Enter') && event.target.id === 'viewer-box' &&
             cursorIndex() !== null) {
    insertIndex(cursorIndex());
  } else if (event.key === '+' || event.key === '=') {
    zoomBy(1);
  } else if (event.key === '-') {
    zoomBy(-1);
  } else if (moves[event.key] && side) {
    const [dx, dy] = moves[event.key];
    const cursor = viewer.cursor || { x: 0, y: 0 };
    viewer.cursor = { x: Math.min(side.width - 1, Math.max(0, cursor.x + dx)),
                      y: Math.min(side.height - 1, Math.max(0, cursor.y + dy)) };
    showPixel();
  } else {
    return;
  }
  event.preventDefault();
});
$('toggle-side').addEventListener('click', toggleSide);
$('zoom-in').addEventListener('click', () => zoomBy(1));
$('zoom-out').addEventListener('click', () => zoomBy(-1));
$('close-viewer').addEventListener('click', () => $('viewer').close());
$('download-image').addEventListener('click', () => viewer.name && download('file', viewer.name));

// ---- Downloads ------------------------------------------------------------

async function download(what, name) {
  const answer = await request({ type: 'download', what, name });
  if (!answer.bytes) {
    setStatus('failed', 'Nothing to download: run the program first.');
    return;
  }
  saveBytes(answer.bytes, answer.name);
}

function saveBytes(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes]));
  const link = $('download-link');
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

$('download-tables').addEventListener('click', () => download('file', studio.result.tableFile));
$('save-option').addEventListener('click', () => saveBytes(new TextEncoder().encode(editor.value), studio.optionName));
$('download-zip').addEventListener('click', () => download('zip', 'tintbrook-outputs.zip'));

// ---- Start ----------------------------------------------------------------

async function fetchBytes(path) {
  const response = await fetch(path);
  if (!response.ok) {
    throw new Error(path + ': ' + response.status);
  }
  return response.arrayBuffer();
}

async function loadExample(name) {
  setOptionFile(name, new TextDecoder().decode(await fetchBytes('examples/' + name)));
}

async function bundledImages() {
  const images = [];
  for (const name of TintbrookSite.images) {
    images.push({ name, bytes: await fetchBytes('examples/' + name) });
  }
  return images;
}

// A first visit opens with the first example on the bundled images; a later
// one with what the browser kept of the last.
async function start() {
  const select = $('example-select');
  select.appendChild(new Option('Open an example…', ''));
  for (const name of TintbrookSite.examples) {
    select.appendChild(new Option(name, name));
  }
  select.addEventListener('change', () => {
    const name = select.value;
    select.value = '';
    if (name) {
      loadExample(name);
    }
  });
  $('clear-images').addEventListener('click', () => setImages([]));
  const kept = await TintbrookStore.load() || {};
  if (kept.option) {
    showOptionName(kept.option.name);
    editor.value = kept.option.text;
    studio.edited = kept.option.edited !== false;
    editHistory.restore(kept.option.history);
  } else {
    showOptionName(TintbrookSite.examples[0]);
    editor.value = new TextDecoder().decode(await fetchBytes('examples/' + TintbrookSite.examples[0]));
  }
  updateGutter();
  if (kept.images) {
    await setImages(kept.images, true);
  } else {
    await setImages(await bundledImages());
  }
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
start().catch((error) => setStatus('failed', 'The page could not load its examples: ' + error.message));
