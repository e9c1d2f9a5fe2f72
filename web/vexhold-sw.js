// The page's service worker: keeps one build of the whole site in the
// browser, so a second visit plays with the network gone. cmake/web_site.cmake
// fills in the build's version (a hash of every file it keeps) and those files.
//
// Each build has a cache of its own, filled whole before the worker takes
// over. A new worker waits, as service workers do, until no page of the old
// build is open, so a page never mixes one build's .js with another's .wasm;
// only then does it take over and drop the older caches.
'use strict';

var version = '@VERSION@';
var files = @FILES@;
var cacheName = 'vexhold-' + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // Each file is checked with the host (the files must be this build's),
    // which answers "not modified" for those the page has just loaded: the
    // first visit downloads each file once.
    return cache.addAll(files.map(function (name) {
      return new Request(name, { cache: 'no-cache' });
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('vexhold-') === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length);
  // The page itself, however it is asked for (?record, ?trace).
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) name = 'index.html';
  if (files.indexOf(name) < 0) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(name);
  }).then(function (response) {
    return response || fetch(request);
  }));
});
