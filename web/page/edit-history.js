// The editor's own undo and redo. The browser's history of a text area
// forgets, or mixes up, every change made by the page itself (an example
// opened, a file dropped, an index put in), so the page keeps the history:
// the text and selection before each step. Typing in one run, or deleting
// in one run, makes one step.
(function (root) {
  'use strict';

  // The undo and redo steps kept across visits, each way: at most this
  // many, the latest, and no more text than kKeptCharacters in all (each
  // run writes them to the store, beside the option text).
  const kKeptSteps = 100;
  const kKeptCharacters = 1 << 18;

  function latestSteps(steps) {
    const kept = [];
    let characters = 0;
    for (let at = steps.length - 1; at >= 0 && kept.length < kKeptSteps; --at) {
      characters += steps[at].text.length;
      if (characters > kKeptCharacters) {
        break;
      }
      kept.unshift(steps[at]);
    }
    return kept;
  }

  class EditHistory {
    /// Keeps the history of the text area `editor`. `onChange` is called
    /// after an undo or redo has put another text in it.
    constructor(editor, onChange) {
      this.editor = editor;
      this.onChange = onChange;
      this.undoSteps = [];
      this.redoSteps = [];
      this.lastKind = null;   // the kind of the last typed step, while the next may join it
      this.lastCaret = -1;
      editor.addEventListener('beforeinput', (event) => this.beforeInput(event));
      editor.addEventListener('input', () => {
        this.lastCaret = editor.selectionStart;
      });
      editor.addEventListener('keydown', (event) => this.keyDown(event));
    }

    snapshot() {
      const { value, selectionStart, selectionEnd } = this.editor;
      return { text: value, start: selectionStart, end: selectionEnd };
    }

    push() {
      this.undoSteps.push(this.snapshot());
      this.redoSteps = [];
    }

    beforeInput(event) {
      if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
        event.preventDefault();
        this.step(event.inputType === 'historyUndo');
        return;
      }
      const kind = event.inputType.startsWith('delete') ? 'delete' : event.inputType === 'insertText' ? 'type' : null;
      const { selectionStart, selectionEnd } = this.editor;
      const joins = kind !== null && kind === this.lastKind && selectionStart === selectionEnd &&
                    selectionStart === this.lastCaret && event.data !== ' ';
      if (!joins) {
        this.push();
      }
      this.lastKind = kind;
    }

    keyDown(event) {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) {
        return;
      }
      const key = event.key.toLowerCase();
      if (key === 'z' || key === 'y') {
        event.preventDefault();
        this.step(key === 'z' && !event.shiftKey);
      }
    }

    /// Puts `text` in the editor as one step, caret at its start.
    replace(text) {
      this.push();
      this.lastKind = null;
      this.editor.value = text;
      this.editor.setSelectionRange(0, 0);
    }

    /// Puts `text` in place of the editor's selection, as one step, the
    /// caret after it.
    insert(text) {
      this.push();
      this.lastKind = null;
      const { selectionStart, selectionEnd } = this.editor;
      this.editor.setRangeText(text, selectionStart, selectionEnd, 'end');
    }

    /// The steps, as the store keeps them: {undo, redo}, the latest of
    /// each (see kKeptSteps).
    keptSteps() {
      return { undo: latestSteps(this.undoSteps), redo: latestSteps(this.redoSteps) };
    }

    /// Takes back the steps kept by keptSteps (on an earlier visit); anything
    /// else is ignored.
    restore(kept) {
      const valid = (steps) => Array.isArray(steps) && steps.every((step) => step && typeof step.text === 'string' &&
        Number.isInteger(step.start) && Number.isInteger(step.end));
      if (kept && valid(kept.undo) && valid(kept.redo)) {
        this.undoSteps = kept.undo.slice();
        this.redoSteps = kept.redo.slice();
        this.lastKind = null;
      }
    }

    step(undo) {
      const from = undo ? this.undoSteps : this.redoSteps;
      const to = undo ? this.redoSteps : this.undoSteps;
      if (from.length === 0) {
        return;
      }
      to.push(this.snapshot());
      const state = from.pop();
      this.editor.value = state.text;
      this.editor.setSelectionRange(state.start, state.end);
      this.lastKind = null;
      this.onChange();
    }
  }

  root.TintbrookEditHistory = EditHistory;
})(this);
