// Reading the program's texts for the page: which editor lines the console
// and the checker point at, and the tables of a written table file. These
// read what the program printed or wrote; they decide nothing about an
// option file themselves.
(function (root) {
  'use strict';

  const kParsingError = /^Error: Parsing error at line (\d+)$/;
  // An error of the program, after the dots of its progress where it stops
  // a line of them.
  const kProgramError = /^\.*Error: (.*)$/;
  // A checker finding: FILE:LINE: SEVERITY: TEXT, or FILE: SEVERITY: TEXT
  // for an image or the command line.
  const kFinding = /^(.+?)(?::(\d+))?: (error|warning|note): (.*)$/;
  const kRecordStart = '-1 * 257 ';
  // A line of the checker's plan: an output image and the pixels that its
  // table changes in it.
  const kRecoloured = /^    (.+?)(?: \((?:dos|win) palette\))?: (\d+) pixels? recoloured(?:, .*)?$/;

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  /// The findings among the checker's lines `lines` (its plan and summary
  /// are left out): [{file, line, severity, text}], line 0 where the finding
  /// names no line.
  function readFindings(lines) {
    const findings = [];
    for (const text of lines) {
      const finding = kFinding.exec(text);
      if (finding) {
        findings.push({ file: finding[1], line: Number(finding[2] || 0), severity: finding[3], text: finding[4] });
      }
    }
    return findings;
  }

  /// The line that caused the program's "Parsing error at line N", which
  /// counts lines its own way: the checker's finding of the option file
  /// with the text of the program's error before it (`reason`), else the
  /// checker's first error there, else N itself.
  function causeLine(programLine, reason, ownFindings) {
    const errors = ownFindings.filter((finding) => finding.severity === 'error' && finding.line >= 1);
    const same = errors.find((finding) => finding.text === reason);
    return (same || errors[0] || { line: programLine }).line;
  }

  /// The editor lines that the program's console lines `lines` and the
  /// checker's `findings` point at, for the option file named `optionName`:
  /// [{line, severity, text}], line numbers from 1. The mark of a parsing
  /// error sits at its cause and also holds the program's own line number
  /// (`programLine`).
  function lineMarks(lines, findings, optionName) {
    const own = findings.filter((finding) => baseName(finding.file) === baseName(optionName));
    const marks = [];
    let reason = null;
    for (const text of lines) {
      const parsing = kParsingError.exec(text);
      if (parsing) {
        const programLine = Number(parsing[1]);
        marks.push({ line: causeLine(programLine, reason, own), severity: 'error', text: text + ' (caused here)',
                     programLine: programLine });
      } else if (kProgramError.test(text)) {
        reason = kProgramError.exec(text)[1];
      }
    }
    for (const finding of own) {
      marks.push({ line: finding.line, severity: finding.severity, text: finding.text });
    }
    return marks.filter((mark) => mark.line >= 1);
  }

  /// How many pixels each output image of the checker's plan in `lines`
  /// has recoloured: a Map from the output's name to the count.
  function readRecoloured(lines) {
    const counts = new Map();
    for (const text of lines) {
      const line = kRecoloured.exec(text);
      if (line) {
        counts.set(line[1], Number(line[2]));
      }
    }
    return counts;
  }

  /// The tables of a table file's text: [{comments, entries}], entries being
  /// the 256 new indices of the record line.
  function readTables(text) {
    const tables = [];
    let comments = [];
    for (const line of text.split('\r\n')) {
      if (line.startsWith('// ')) {
        comments.push(line.slice(3));
      } else if (line.startsWith(kRecordStart)) {
        const words = line.slice(kRecordStart.length).trim().split(' ');
        tables.push({ comments: comments, entries: words.slice(1, 257).map((word) => parseInt(word, 16)) });
        comments = [];
      }
    }
    return tables;
  }

  /// The [from, to] index pairs that `entries` change.
  function changedPairs(entries) {
    const pairs = [];
    entries.forEach((to, from) => {
      if (to !== from) {
        pairs.push([from, to]);
      }
    });
    return pairs;
  }

  const api = { readFindings: readFindings, lineMarks: lineMarks, readRecoloured: readRecoloured, readTables: readTables,
                changedPairs: changedPairs };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.TintbrookText = api;
  }
})(this);
