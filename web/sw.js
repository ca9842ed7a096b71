// Keeps the page's files, so that the page works offline once it has been loaded: the network
// first, the kept copy when there is none.
"use strict";
const kept = "durnix-web";
const files = ["./", "index.html", "style.css", "app.js", "engine.js", "worker.js", "durnix-web.js",
  "durnix-web.wasm"];
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kept).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kept).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, {ignoreSearch: true})));
});
