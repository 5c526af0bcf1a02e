// A static file server for the built site on 127.0.0.1, on a free port, for
// the browser test and the benchmark. Serves what any static host would:
// the files as they are, with their content types.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.txt': 'text/plain', '.pcx': 'image/x-pcx',
};

/// Starts serving `dir`. Resolves to {url, close()}.
function serveSite(dir) {
  const server = http.createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(dir, path.normalize(relative));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                              'Access-Control-Allow-Origin': '*' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: 'http://127.0.0.1:' + server.address().port + '/',
    close: () => new Promise((done) => { server.closeAllConnections && server.closeAllConnections(); server.close(done); }),
  })));
}

/// Launches Debian's Chromium headless through playwright-core. The sandbox
/// cannot work for root, so only root runs without it.
function launchChromium(playwright) {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return playwright.chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

module.exports = { serveSite, launchChromium };
