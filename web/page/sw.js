// Keeps the studio working offline: every file of the site is stored when
// the service worker installs, and requests are answered from that store
// first. A new build names a new store, and the old one is dropped.
'use strict';

importScripts('site.js');
const kStore = 'tintbrook-studio-' + self.TintbrookSite.version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kStore).then((store) => store.addAll(self.TintbrookSite.files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kStore).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== location.origin) {
    return;
  }
  event.respondWith(caches.open(kStore).then((store) =>
    store.match(event.request, { ignoreSearch: true }).then((stored) => stored || fetch(event.request))));
});
