// The service worker's install, in node with the browser's parts played by
// the test: the new build's cache is filled with every file of the site,
// each fetched past the browser's HTTP cache, so no stale file of an older
// build can end up in it.
// usage: node worker_install_test.js web/vexhold-sw.js
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const files = ['index.html', 'vexhold.js', 'vexhold.wasm', 'data/files.txt'];
const source = fs.readFileSync(process.argv[2], 'utf8')
  .replace('@VERSION@', 'abc123')
  .replace('@FILES@', JSON.stringify(files));

const listeners = {};
const opened = [];
const added = [];
const context = {
  self: { addEventListener: (type, f) => { listeners[type] = f; } },
  caches: {
    open: (name) => {
      opened.push(name);
      return Promise.resolve({ addAll: (requests) => { added.push(...requests); return Promise.resolve(); } });
    },
  },
  // Only what a request made with `new Request(url, init)` says of itself.
  Request: function (url, init) { this.url = url; this.cache = (init && init.cache) || 'default'; },
  URL,
  Promise,
};
vm.runInNewContext(source, context, { filename: process.argv[2] });

let waited = null;
listeners.install({ waitUntil: (promise) => { waited = promise; } });
assert.ok(waited, 'install does not wait for its cache to fill');
waited.then(() => {
  assert.deepStrictEqual(opened, ['vexhold-abc123'], 'the cache is not the build\'s own');
  assert.deepStrictEqual(added.map((r) => (typeof r === 'string' ? r : r.url)), files,
                         'not every file of the site is cached');
  // reload, no-store and no-cache all go to the server; the others may not.
  for (const r of added)
    assert.ok(typeof r === 'object' && ['reload', 'no-store', 'no-cache'].includes(r.cache),
              `${r.url || r} may come from the HTTP cache (cache mode ${r.cache || 'default'})`);
  console.log(`ok: ${added.length} files cached past the HTTP cache`);
}).catch((e) => { console.error(e.message); process.exit(1); });
