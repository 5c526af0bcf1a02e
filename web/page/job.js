// One job of the program, run on a WebAssembly instance of it: the input
// files go into the instance's in-memory file system, main() runs with the
// command-line words, and every console line and every file the run wrote
// come back; and an image file decoded for drawing by the program's reader.
// The Web Worker of the page and the Node tests both use it, so what the
// tests compare is what the page shows.
(function (root) {
  'use strict';

  const kJobDir = '/job';
  // The bytes of a decoded palette: red, green and blue of 256 indices.
  const kPaletteSize = 768;
  // The palettes' names in option files, by kind.
  const kPaletteNames = ['win', 'dos'];
  // Folders of emscripten's own file system that a job never writes.
  const kSystemDirs = new Set(['/dev', '/proc']);

  function joinPath(dir, name) {
    return dir === '/' ? '/' + name : dir + '/' + name;
  }

  // Every regular file under `dir`, in the order the folders hold them (the
  // order in which they were created).
  function listFiles(FS, dir, out) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') {
        continue;
      }
      const path = joinPath(dir, name);
      if (kSystemDirs.has(path)) {
        continue;
      }
      const mode = FS.lstat(path).mode;
      if (FS.isDir(mode)) {
        listFiles(FS, path, out);
      } else if (FS.isFile(mode)) {
        out.push(path);
      }
    }
    return out;
  }

  function removeTree(FS, path) {
    if (FS.isDir(FS.lstat(path).mode)) {
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') {
          removeTree(FS, joinPath(path, name));
        }
      }
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  /// Runs jobs on one instance made by `createTintbrook` (the module's
  /// factory), one at a time. `moduleOptions` go to the factory (Node passes
  /// the wasm bytes as `wasmBinary`).
  class EngineSession {
    constructor(createTintbrook, moduleOptions) {
      this.createTintbrook = createTintbrook;
      this.moduleOptions = moduleOptions || {};
      this.module = null;
      this.lines = null;
    }

    async start() {
      const printTo = (stream) => (line) => {
        if (this.lines) {
          this.lines.push(line);
          this[stream].push(line);
        }
      };
      this.module = await this.createTintbrook(Object.assign({}, this.moduleOptions, {
        print: printTo('outLines'), printErr: printTo('errLines'),
        // A main() that returns ends in an exit; under Node the module's own
        // handler would also set the exit code of the whole process.
        quit: (status, toThrow) => {
          throw toThrow;
        },
      }));
      // Files that the instance holds before any job: never reported.
      this.baseline = new Set(listFiles(this.module.FS, '/', []));
      return this;
    }

    /// Runs the program with the words `args` in a fresh job folder that
    /// holds `inputs` ({name: Uint8Array}). Returns {lines, files, failure}:
    /// the console lines, the files the run wrote or changed as
    /// [{name, bytes}] in the order they were created (names relative to the
    /// job folder where they lie inside it), and the text of an abort of the
    /// instance, or null; also {outLines, errLines}, the lines of standard
    /// output and of standard error, and main's exit status. Every written
    /// file is removed again.
    run(args, inputs) {
      const FS = this.module.FS;
      FS.mkdir(kJobDir);
      FS.chdir(kJobDir);
      for (const [name, bytes] of Object.entries(inputs)) {
        FS.writeFile(joinPath(kJobDir, name), bytes);
      }
      this.lines = [];
      this.outLines = [];
      this.errLines = [];
      let failure = null;
      let status = null;
      try {
        status = this.module.callMain(args.slice());
      } catch (error) {
        failure = String(error && error.message || error);
      }
      const { lines, outLines, errLines } = this;
      this.lines = null;
      const files = this.collectWritten(inputs);
      FS.chdir('/');
      removeTree(FS, kJobDir);
      for (const path of listFiles(FS, '/', [])) {
        if (!this.baseline.has(path)) {
          FS.unlink(path);
        }
      }
      return { lines, outLines, errLines, status, files, failure };
    }

    /// Decodes the PCX file `bytes` with the program's own reader, in the
    /// instance: {width, height, step, indices, palette, paletteKind}, the
    /// grid of every step-th pixel of every step-th line, its longer side at
    /// most `maxSide` pixels (0 or none: full size), as palette indices line
    /// after line, the 768 bytes of the palette and its kind (as palette()
    /// takes it). Returns null when the
    /// program does not load the file as an image or its size cannot be
    /// drawn. Only the program's module has the call, not the checker's.
    decode(bytes, maxSide) {
      const module = this.module;
      const room = module._tintbrook_decode_room(bytes.length);
      if (!room) {
        return null;
      }
      module.HEAPU8.set(bytes, room);
      const result = module._tintbrook_decode_pcx(maxSide || 0);
      if (!result) {
        return null;
      }
      // Taken after the call: a decode may grow the memory, which replaces
      // the view.
      const heap = module.HEAPU8;
      const [width, height, step, indicesAt, paletteAt, paletteKind] = new Uint32Array(heap.buffer, result, 6);
      return { width: width, height: height, step: step, indices: heap.slice(indicesAt, indicesAt + width * height),
               palette: heap.slice(paletteAt, paletteAt + kPaletteSize), paletteKind: paletteKind };
    }

    /// The program's built-in palette of `kind` (0 Windows, 1 DOS):
    /// {kind, name, colours, special, other, otherKind}: its 768 colour
    /// bytes, 256 flags (1 for a special index), and for each index that of
    /// the same colour in the other palette (of `otherKind`), or -1 where it
    /// has none. Only the program's module has the call.
    palette(kind) {
      const module = this.module;
      const result = module._tintbrook_palette(kind);
      const heap = module.HEAPU8;
      const [coloursAt, specialAt, otherAt, otherKind] = new Uint32Array(heap.buffer, result, 4);
      const other = Array.from(new Uint32Array(heap.buffer, otherAt, 256), (index) => (index < 256 ? index : -1));
      return { kind: kind, name: kPaletteNames[kind], colours: heap.slice(coloursAt, coloursAt + kPaletteSize),
               special: heap.slice(specialAt, specialAt + 256), other: other, otherKind: otherKind };
    }

    collectWritten(inputs) {
      const FS = this.module.FS;
      const files = [];
      for (const path of listFiles(FS, '/', [])) {
        if (this.baseline.has(path)) {
          continue;
        }
        const inJob = path.startsWith(kJobDir + '/');
        const name = inJob ? path.slice(kJobDir.length + 1) : path;
        const bytes = FS.readFile(path);
        const input = inJob ? inputs[name] : undefined;
        if (!input || !sameBytes(input, bytes)) {
          files.push({ name: name, bytes: bytes });
        }
      }
      return files;
    }
  }

  const api = { EngineSession: EngineSession };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.TintbrookJob = api;
  }
})(this);
