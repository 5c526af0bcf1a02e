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
    { lines: ['example.txt:3: error: color Red is not defined above'], marks: [[3, 'error']] },
    { lines: ['examples/example.txt:12: warning: key "nmae" is not known'], marks: [[12, 'warning']] },
    { lines: ['other.txt:3: error: elsewhere', 'example.txt: error: no line', 'example.txt:0: error: none'], marks: [] },
    { lines: ['Error: Parsing error at line 7 ', 'Warning: Parsing error at line 2'], marks: [] },
  ];
  for (const { lines, marks } of cases) {
    assert.deepStrictEqual(text.lineMarks(lines, 'example.txt').map((mark) => [mark.line, mark.severity]), marks,
                           lines.join(' | '));
  }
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
