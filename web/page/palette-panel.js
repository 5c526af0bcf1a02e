// The viewer's palette panel: the 256 colours of the palette of the image
// shown, 16 by 16, index 0 at the top left, the special indices marked. A
// click on a colour chooses its index; pointing at it, or focusing it, says
// its index and where the same colour stands in the other palette. The
// grid is one stop of the Tab key; the arrow keys move within it.
(function (root) {
  'use strict';

  function hex(value) {
    return value.toString(16).toUpperCase().padStart(2, '0');
  }

  class PalettePanel {
    /// Fills `grid` with the cells; `title` names the palette; `info` is where the panel says what a
    /// cell holds; `onChoose(index)` is called for a cell chosen.
    constructor(grid, title, info, onChoose) {
      this.title = title;
      this.info = info;
      this.palette = null;
      this.other = null;
      this.cells = [];
      for (let index = 0; index < 256; ++index) {
        const cell = document.createElement('button');
        cell.type = 'button';
        cell.className = 'palette-cell';
        cell.dataset.index = String(index);
        cell.tabIndex = index === 0 ? 0 : -1;
        cell.addEventListener('click', () => onChoose(index));
        cell.addEventListener('pointerenter', () => this.describe(index));
        cell.addEventListener('focus', () => this.describe(index));
        grid.appendChild(cell);
        this.cells.push(cell);
      }
      grid.addEventListener('keydown', (event) => this.keyDown(event));
    }

    keyDown(event) {
      const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16, Home: -256, End: 256 };
      const from = this.cells.indexOf(event.target);
      if (!(event.key in moves) || from < 0) {
        return;
      }
      // The viewer's own arrow keys move its pixel cursor.
      event.preventDefault();
      event.stopPropagation();
      const to = Math.max(0, Math.min(255, from + moves[event.key]));
      event.target.tabIndex = -1;
      this.cells[to].tabIndex = 0;
      this.cells[to].focus();
    }

    /// Shows `palette` ({name, colours, special, other}); `other` is the
    /// other palette.
    show(palette, other) {
      if (this.palette === palette) {
        return;
      }
      this.palette = palette;
      this.other = other;
      this.cells.forEach((cell, index) => {
        const [red, green, blue] = palette.colours.subarray(index * 3, index * 3 + 3);
        cell.style.background = `rgb(${red}, ${green}, ${blue})`;
        cell.classList.toggle('special', palette.special[index] === 1);
        cell.setAttribute('aria-label', this.text(index));
      });
      this.title.textContent = 'Palette: ' + palette.name;
      this.info.textContent = 'Point at a colour; a click puts its index in the option file. Special indices have a dot.';
    }

    text(index) {
      const palette = this.palette;
      const there = palette.other[index];
      return '0x' + hex(index) + ' (' + index + ')' + (palette.special[index] ? ', special' : '') + '; in the ' +
             this.other.name + ' palette: ' + (there >= 0 ? '0x' + hex(there) : 'none');
    }

    describe(index) {
      if (this.palette) {
        this.info.textContent = this.text(index);
      }
    }
  }

  root.TintbrookPalettePanel = PalettePanel;
})(this);
