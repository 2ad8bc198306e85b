// Egg Boutique's service worker: keeps one version of the site for play without a network.
// Written into the site by finish_site.mjs, which fills in the version and the files.
//
// Installing fetches every file of the version into a cache named after it (the hashed
// files usually come from the browser's HTTP cache, where the first visit left them). The
// page and its files are then answered from that cache, the network never asked. A new
// version found on a later visit installs beside the old one and waits: it takes over when
// the game next starts (every tab of the old one closed), and then removes older caches.
'use strict';
const VERSION = '@EGG_WEB_VERSION@';
const FILES = @EGG_WEB_FILES@;
const PREFIX = 'egg-boutique-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith(PREFIX) && key !== CACHE)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // A navigation to the site (with or without index.html, with any query) is the page.
    const hit = request.mode === 'navigate' ? await cache.match('./') : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
