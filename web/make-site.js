// Puts the studio's static site together: the page, the WebAssembly
// modules of the program, of its checker and of its converter, the zip library, the bundled
// examples, and site.js, which lists every file (for the service worker's
// offline store) under a version made from their contents.
//
//   node web/make-site.js WASM-BUILD-DIR SITE-DIR
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [buildDir, siteDir] = process.argv.slice(2);
const webDir = __dirname;
const examplesDir = path.join(webDir, '../examples');
const kExamples = ['example.txt', 'color-index.txt', 'color-rgb.txt', 'replace.txt',
                   'cross-palette.txt', 'merge.txt', 'combine.txt', 'generic.txt'];
const kImages = ['truck.pcx', 'house.pcx'];

const copies = [
  ...fs.readdirSync(path.join(webDir, 'page')).map((name) => [path.join(webDir, 'page', name), name]),
  [path.join(buildDir, 'tintbrook.js'), 'tintbrook.js'],
  [path.join(buildDir, 'tintbrook.wasm'), 'tintbrook.wasm'],
  [path.join(buildDir, 'tintbrook-check.js'), 'tintbrook-check.js'],
  [path.join(buildDir, 'tintbrook-check.wasm'), 'tintbrook-check.wasm'],
  [path.join(buildDir, 'tintbrook-convert.js'), 'tintbrook-convert.js'],
  [path.join(buildDir, 'tintbrook-convert.wasm'), 'tintbrook-convert.wasm'],
  [path.join(webDir, 'node_modules/fflate/umd/index.js'), 'vendor/fflate.js'],
  [path.join(webDir, 'node_modules/fflate/LICENSE'), 'vendor/fflate-LICENSE'],
  ...kExamples.concat(kImages).map((name) => [path.join(examplesDir, name), 'examples/' + name]),
];

fs.rmSync(siteDir, { recursive: true, force: true });
const hash = crypto.createHash('sha256');
for (const [from, to] of copies) {
  fs.mkdirSync(path.dirname(path.join(siteDir, to)), { recursive: true });
  fs.copyFileSync(from, path.join(siteDir, to));
  hash.update(to).update(fs.readFileSync(from));
}
const site = {
  version: hash.digest('hex').slice(0, 16),
  files: ['./'].concat(copies.map(([, to]) => to), ['site.js']),
  examples: kExamples,
  images: kImages,
};
fs.writeFileSync(path.join(siteDir, 'site.js'),
  '// Written by make-site.js: what the site holds.\nself.TintbrookSite = ' + JSON.stringify(site, null, 1) + ';\n');
