// The offline copy: every file of this build is cached when the page is first visited, and served
// from the cache from then on, so that the game starts and plays without a network. A new build has
// a new version (the hash of its files), which replaces the old cache once it is installed.
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "mergelanes-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      // The page's own caches of this version (its painted atlases) are named after it too.
      .then((names) => Promise.all(names.filter((n) => n.startsWith("mergelanes-") && !n.startsWith(CACHE)).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's address carries its seed and script: any address of the page is the cached page.
  const navigation = request.mode === "navigate";
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(navigation ? "./" : request, { ignoreSearch: navigation }))
      .then((hit) => hit || fetch(request)));
});
