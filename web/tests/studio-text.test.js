// Which editor lines the page marks, from the program's console lines and
// from the checker's findings (FILE:LINE: error|warning: TEXT), and the
// tables it reads from a table file.
'use strict';

const assert = require('assert');
const path = require('path');
const test = require('node:test');

const { kSiteDir } = require('./support');
const text = require(path.join(kSiteDir, 'studio-text.js'));

test('lines marked for the option file example.txt', () => {
  const cases = [
    { lines: ['Error: color Red not found.', 'Error: Parsing error at line 7'], marks: [[7, 'error']] },
    { check: ['example.txt:3: error: color Red not found.', 'example.txt:3: note: why'], marks: [[3, 'error'], [3, 'note']] },
    { check: ['examples/example.txt:12: warning: unknown key "nmae"'], marks: [[12, 'warning']] },
    { check: ['other.txt:3: error: elsewhere', 'example.txt: error: no line', 'example.txt:0: error: none'], marks: [] },
    { check: ['Plan: 1 table in recolor.txt, 0 images, 0 output images', '1 error, 0 warnings.'], marks: [] },
    { lines: ['Error: Parsing error at line 7 ', 'Warning: Parsing error at line 2'], marks: [] },
    { lines: ['Error: Parsing error at line 2'], check: ['example.txt:5: warning: tab'], marks: [[2, 'error'], [5, 'warning']] },
    // A parsing error is marked at its cause: the checker's error with the
    // program's reason, else the checker's first error.
    { lines: ['....Error: color Red not found.', '', 'Error: Parsing error at line 7'],
      check: ['example.txt:2: error: other', 'example.txt:3: error: color Red not found.', 'example.txt:8: error: stops here'],
      marks: [[3, 'error'], [2, 'error'], [3, 'error'], [8, 'error']] },
    { lines: ['Error: Parsing error at line 7'], check: ['other.txt:1: error: x', 'example.txt:4: error: y'],
      marks: [[4, 'error'], [4, 'error']] },
  ];
  for (const { lines = [], check = [], marks } of cases) {
    assert.deepStrictEqual(text.lineMarks(lines, text.readFindings(check), 'example.txt').map((mark) => [mark.line, mark.severity]),
                           marks, lines.concat(check).join(' | '));
  }
});

test('findings read from the checker\'s lines, with and without a line', () => {
  const findings = text.readFindings([
    'a b.txt:8: warning: unknown key "palete" in a [replace] section: x: y',
    'truck.pcx: error: not a pcx file.',
    'command line: warning: "b.pcx" has no option of its own',
    '',
    '  truck.pcx (dos palette) -> truck_0.pcx',
    'No findings.',
  ]);
  assert.deepStrictEqual(findings, [
    { file: 'a b.txt', line: 8, severity: 'warning', text: 'unknown key "palete" in a [replace] section: x: y' },
    { file: 'truck.pcx', line: 0, severity: 'error', text: 'not a pcx file.' },
    { file: 'command line', line: 0, severity: 'warning', text: '"b.pcx" has no option of its own' },
  ]);
});

test('the pixels each output recolours, from the checker\'s plan', () => {
  const counts = text.readRecoloured([
    'Plan: 2 tables in recolor.txt, 2 images, 4 output images',
    '  table 0: "Repaint" ([replace] line 9), dos palette: Paint -> 0x92 (0xB5->0x92)',
    '  truck.pcx (dos palette, 15360 pixels):',
    '    truck_0.pcx: 4105 pixels recoloured',
    '    my (old) house_1.pcx (dos palette): 1 pixel recoloured, replaces an existing file',
    '    a: b_0.pcx (win palette): 0 pixels recoloured',
    '  house.pcx (win palette, 15360 pixels): no output',
  ]);
  assert.deepStrictEqual(Array.from(counts), [['truck_0.pcx', 4105], ['my (old) house_1.pcx', 1], ['a: b_0.pcx', 0]]);
});

test('tables read from a table file, and the indices they change', () => {
  const identity = Array.from({ length: 256 }, (_, i) => i);
  const record = (entries) => '-1 * 257 00 ' + entries.map((e) => e.toString(16).toUpperCase().padStart(2, '0') + ' ').join('');
  const changed = identity.slice();
  changed[0xB5] = 0x92;
  changed[0x10] = 0x11;
  const file = ['// Replace: Door(0)', '// from : 0x6E ', record(changed), '', record(identity), ''].join('\r\n');
  const tables = text.readTables(file);
  assert.deepStrictEqual(tables.map((table) => table.comments), [['Replace: Door(0)', 'from : 0x6E '], []]);
  assert.deepStrictEqual(tables.map((table) => text.changedPairs(table.entries)), [[[0x10, 0x11], [0xB5, 0x92]], []]);
});
