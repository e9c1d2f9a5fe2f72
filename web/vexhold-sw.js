// The page's service worker: keeps one build of the whole site in the
// browser, so a second visit plays with the network gone. cmake/web_site.cmake
// fills in the build's version (a hash of every file it keeps) and those
// files, each with the SHA-256 of its bytes.
//
// Each build has a cache of its own, filled whole before the worker takes
// over. A new worker waits, as service workers do, until no page of the old
// build is open, so a page never mixes one build's .js with another's .wasm;
// only then does it take over and drop the older caches. Every file is
// checked against its hash: as it is kept, and each time the page is opened
// (a file lost or damaged in the browser's storage is fetched again from
// the host; where the host has another build, this one is dropped whole and
// the host's is played).
'use strict';

var version = '@VERSION@';
var files = @FILES@;
var names = Object.keys(files);
var cacheName = 'vexhold-' + version;
var scope = new URL(self.registration.scope);

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

function isThisBuilds(name, bytes) {
  return crypto.subtle.digest('SHA-256', bytes).then(function (hash) {
    return hex(hash) === files[name];
  });
}

// The file `name` of this build fetched from `address`, trying each cache
// mode in turn (a copy in the browser's HTTP cache may be an older build's):
// a Response to keep, or null where the host has other bytes.
function fetchChecked(name, address, modes) {
  return fetch(new Request(address, { cache: modes[0] })).then(function (response) {
    var type = response.headers.get('Content-Type');
    return (response.ok ? response.arrayBuffer() : Promise.resolve(null)).then(function (bytes) {
      return bytes ? isThisBuilds(name, bytes).then(function (good) { return good && bytes; }) : null;
    }).then(function (bytes) {
      if (bytes) return new Response(bytes, { headers: type ? { 'Content-Type': type } : {} });
      return modes.length > 1 ? fetchChecked(name, address, modes.slice(1)) : null;
    });
  });
}

// Puts this build's `name` in the cache from the host, or fails.
function keepFromHost(cache, name, address, modes) {
  return fetchChecked(name, address, modes).then(function (response) {
    if (!response) throw new Error(name + ' on the host is another build\'s');
    return cache.put(name, response);
  });
}

// The page as the open tab asked for it (the folder, ?record): the
// browser's HTTP cache holds it under that address, not as index.html.
function pageAddress() {
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (tabs) {
    for (var i = 0; i < tabs.length; i++) {
      var url = new URL(tabs[i].url);
      url.hash = '';
      if (url.origin === scope.origin &&
          (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html'))
        return url.href;
    }
    return 'index.html';
  });
}

self.addEventListener('install', function (event) {
  // Each file from the browser's HTTP cache where the page has just loaded
  // it (the host is not asked again: a first visit asks for each file
  // once), from the host where it is missing there or not this build's. A
  // cache that cannot be filled whole (no room, another build on the host)
  // is not left behind.
  event.waitUntil(Promise.all([caches.open(cacheName), pageAddress()]).then(function (opened) {
    var cache = opened[0], page = opened[1];
    return Promise.all(names.map(function (name) {
      return keepFromHost(cache, name, name === 'index.html' ? page : name,
                          ['force-cache', 'reload']);
    }));
  }).catch(function (e) {
    return caches.delete(cacheName).then(function () { throw e; });
  }).then(function () {
    return caches.keys();
  }).then(function (kept) {
    // With no other build kept (the first, or the last one dropped), no
    // open page has one to mix with this: it takes over at once.
    if (!kept.some(function (name) { return name.indexOf('vexhold-') === 0 && name !== cacheName; }))
      return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (kept) {
    return Promise.all(kept.filter(function (name) {
      return name.indexOf('vexhold-') === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// Every file of the build is there and its own, or is made so from the
// host; where the host has another build, this one is dropped.
function checkBuild(cache) {
  return Promise.all(names.map(function (name) {
    return cache.match(name).then(function (response) {
      return response ? response.arrayBuffer() : null;
    }).then(function (bytes) {
      return bytes ? isThisBuilds(name, bytes) : false;
    }).then(function (good) {
      return good || keepFromHost(cache, name, name, ['reload']);
    });
  }));
}

var dropped = {};   // thrown where this build is dropped

// The page, once its whole build is checked; the host's page where the
// build had to be dropped (its files then come from the host too).
function openPage(request) {
  return caches.open(cacheName).then(function (cache) {
    return checkBuild(cache).then(function () {
      return cache.match('index.html');
    }, function (e) {
      if (e instanceof TypeError) throw e;   // no network: nothing better to offer
      return caches.delete(cacheName).then(function () { throw dropped; });
    });
  }).catch(function (e) {
    if (e === dropped) return fetch(request);
    throw e;
  });
}

function openFile(request, name) {
  return caches.has(cacheName).then(function (kept) {
    if (!kept) return fetch(request);   // dropped: the host's build
    return caches.open(cacheName).then(function (cache) {
      return cache.match(name).then(function (response) {
        // Lost since the page was checked: this build's from the host, or
        // an error (the page fails and is opened again), never another's.
        return response || fetchChecked(name, name, ['reload']).then(function (fetched) {
          if (!fetched) return Response.error();
          return cache.put(name, fetched.clone()).then(function () { return fetched; });
        });
      });
    });
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length);
  // The page itself, however it is asked for (?record, ?trace).
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) {
    event.respondWith(openPage(request));
    return;
  }
  if (!Object.prototype.hasOwnProperty.call(files, name)) return;
  event.respondWith(openFile(request, name));
});
