// The service worker in node, the browser's parts played by the test: its
// install (each file from the browser's HTTP cache when that copy is this
// build's, else from the host; a cache that cannot be filled whole is not
// left behind) and the page opened over a kept build whose files were lost
// or damaged (fetched again from the host, or the build dropped whole when
// the host has another).
// usage: node worker_install_test.js web/vexhold-sw.js
'use strict';
const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const vm = require('vm');

const scope = 'https://host/game/';
const build = { 'index.html': 'page', 'vexhold.js': 'glue', 'vexhold.wasm': 'code',
                'data/files.txt': 'list' };
const newer = Object.assign({}, build, { 'vexhold.wasm': 'new code' });
const sha = (text) => crypto.createHash('sha256').update(text).digest('hex');
const hashes = Object.fromEntries(Object.entries(build).map(([n, t]) => [n, sha(t)]));
const source = fs.readFileSync(process.argv[2], 'utf8')
  .replace('@VERSION@', 'abc123').replace('@FILES@', JSON.stringify(hashes));

// One browser: its HTTP cache, Cache Storage, the host's files and the
// requests that reached the host.
function browser({ host = build, httpCache = {}, kept = {}, room = Infinity }) {
  const at = (name) => new URL(name, scope).href;
  const stores = new Map(Object.entries(kept).map(([k, v]) => [k, new Map(
    Object.entries(v).map(([n, t]) => [at(n), t]))]));
  const b = { asked: [], skipped: false, stores, listeners: {} };
  const open = (name) => {
    if (!stores.has(name)) stores.set(name, new Map());
    const store = stores.get(name);
    return {
      match: (n) => Promise.resolve(store.has(at(n)) ? new Response(store.get(at(n))) : undefined),
      put: (n, response) => response.text().then((text) => {
        if (--room < 0) throw new Error('QuotaExceededError');
        store.set(at(n), text);
      }),
    };
  };
  const context = {
    self: { addEventListener: (type, f) => { b.listeners[type] = f; },
            registration: { scope }, skipWaiting: () => { b.skipped = true; },
            clients: { matchAll: () => Promise.resolve([{ url: scope + '?record#x' }]) } },
    caches: { open: (n) => Promise.resolve(open(n)), has: (n) => Promise.resolve(stores.has(n)),
              keys: () => Promise.resolve([...stores.keys()]),
              delete: (n) => Promise.resolve(stores.delete(n)) },
    Request: function (url, init) { this.url = at(url); this.cache = (init && init.cache) || 'default'; },
    fetch: (request) => {
      const url = request.url;
      if (request.cache === 'force-cache' && url in httpCache) return Promise.resolve(new Response(httpCache[url]));
      b.asked.push(url.slice(scope.length));
      const name = url.slice(scope.length).replace(/^(\?.*)?$/, 'index.html');
      return Promise.resolve(name in host ? new Response(host[name]) : new Response('', { status: 404 }));
    },
    Response, URL, Promise, Uint8Array, crypto: crypto.webcrypto,
  };
  vm.runInNewContext(source, context, { filename: process.argv[2] });
  b.kept = (name = 'vexhold-abc123') => stores.has(name) &&
    Object.fromEntries([...stores.get(name)].map(([u, t]) => [u.slice(scope.length), t]));
  b.install = () => new Promise((resolve) => {
    b.listeners.install({ waitUntil: (p) => resolve(p.then(() => 'installed', (e) => 'failed: ' + e.message)) });
  });
  // A request from the page: answered by the worker, or by the host
  // where it lets it go.
  b.request = (name, mode) => {
    const request = { method: 'GET', url: at(name), mode };
    let answer = null;
    b.listeners.fetch({ request, respondWith: (p) => { answer = p; } });
    return (answer || context.fetch(request)).then((r) => r.text());
  };
  return b;
}

const everything = (files, address = (n) => n) =>
  Object.fromEntries(Object.entries(files).map(([n, t]) => [new URL(address(n), scope).href, t]));
const theTab = (n) => (n === 'index.html' ? '?record' : n);

const installs = [
  { what: 'a first visit, every file just loaded',
    given: { httpCache: everything(build, theTab) },
    status: 'installed', asked: [], kept: build, skipped: true },
  { what: 'an older build\'s wasm in the HTTP cache, another build kept',
    given: { httpCache: everything(Object.assign({}, build, { 'vexhold.wasm': 'old code' }), theTab),
             kept: { 'vexhold-old': build } },
    status: 'installed', asked: ['vexhold.wasm'], kept: build, skipped: false },
  { what: 'the host has moved on to a newer build',
    given: { host: newer },
    status: 'failed: vexhold.wasm on the host is another build\'s', kept: false },
  { what: 'too little room for the build',
    given: { room: 2 },
    status: 'failed: QuotaExceededError', kept: false },
];

const opens = [
  { what: 'a damaged wasm, the same build on the host',
    kept: Object.assign({}, build, { 'vexhold.wasm': 'garbage' }), host: build,
    page: 'page', wasm: 'code', keptAfter: build },
  { what: 'a damaged wasm, a newer build on the host',
    kept: Object.assign({}, build, { 'vexhold.wasm': 'garbage' }), host: newer,
    page: 'page', wasm: 'new code', keptAfter: false },
  { what: 'a lost wasm, a newer build on the host',
    kept: Object.fromEntries(Object.entries(build).filter(([n]) => n !== 'vexhold.wasm')),
    host: Object.assign({}, newer, { 'index.html': 'new page' }),
    page: 'new page', wasm: 'new code', keptAfter: false },
];

(async () => {
  for (const c of installs) {
    const b = browser(c.given);
    assert.strictEqual(await b.install(), c.status, c.what);
    assert.deepStrictEqual(b.kept(), c.kept, c.what + ': what is kept');
    if ('asked' in c) assert.deepStrictEqual(b.asked, c.asked, c.what + ': asked of the host');
    if ('skipped' in c) assert.strictEqual(b.skipped, c.skipped, c.what + ': takes over at once');
  }
  for (const c of opens) {
    const b = browser({ host: c.host, kept: { 'vexhold-abc123': c.kept } });
    assert.strictEqual(await b.request('?record', 'navigate'), c.page, c.what + ': the page');
    assert.strictEqual(await b.request('vexhold.wasm', 'cors'), c.wasm, c.what + ': its code');
    assert.deepStrictEqual(b.kept(), c.keptAfter, c.what + ': what is kept after');
  }
  console.log(`ok: ${installs.length} installs, ${opens.length} damaged builds opened`);
})().catch((e) => { console.error(e.message); process.exit(1); });
