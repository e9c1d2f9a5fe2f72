// Recordings on the page: every game is recorded in the page's memory
// (--record), and can be saved as a file or shared as a link that holds the
// recording itself (#watch=, the bytes zlib-packed as CompressionStream
// ('deflate') packs them, in base64url without padding: no server keeps
// anything). A link, a chosen file or a dropped one is watched: the page
// starts anew with the recording as the game's only input (--play), with
// the desktop's controls (Space pauses, Right held plays 4x, Esc ends), and
// a new game after it. The game's own replay-script reader judges every
// recording first, so the page refuses what vexhold-replay refuses, with
// its line. vexhold-page.js calls in through window.vexholdWatch.
(function () {
  'use strict';

  // The largest recording vexhold-replay reads (max_script_bytes in
  // src/platform/record/replay_script.h).
  var maxRecording = 16 << 20;
  // Longer links than this are cut or refused by some browsers (Firefox
  // keeps at most 1 MiB of an address).
  var maxLink = 1000000;
  var fastRate = 400;   // percent, while Right is held
  var storeKey = 'vexhold-watch';
  var traceKey = 'vexhold-watched-trace';

  var trace = /[?&]trace(=|&|$)/.test(location.search);
  var traceLines = trace ? [] : null;
  var startedAt = new Date();
  var Module = null;
  var incoming = null;    // {name, bytes, packed} to watch, read before the game starts
  var refusal = null;     // why it cannot be watched
  var watched = null;     // {name}: the recording the game plays
  var finalBytes = null;  // the recording once the game is over
  var finalPacked = null;

  function $(id) { return document.getElementById(id); }

  // --- base64url, no padding ------------------------------------------------
  function toBase64url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    var plain = atob(text.replace(/-/g, '+').replace(/_/g, '/') +
                     '==='.slice((text.length + 3) % 4));
    var bytes = new Uint8Array(plain.length);
    for (var i = 0; i < plain.length; i++) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }

  // --- the game's side (src/platform/web/web_watch.cpp) -------------------
  function withBytes(bytes, use) {
    var at = Module._malloc(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, at);
    try { return use(at); } finally { Module._free(at); }
  }
  // "" when the game plays it, else vexhold-replay's line.
  function take(source, path) {
    var texts = [Module.allocateUTF8(path), Module.allocateUTF8(source.name)];
    try {
      return withBytes(source.bytes, function (at) {
        return Module.UTF8ToString(Module._web_watch_take(at, source.bytes.length,
                                                          source.packed ? 1 : 0,
                                                          texts[0], texts[1]));
      });
    } finally {
      texts.forEach(Module._free);
    }
  }
  function pack(bytes) {
    return withBytes(bytes, function (at) {
      var sizeAt = Module._malloc(4);
      var out = Module._web_watch_pack(at, bytes.length, sizeAt);
      var size = Module.HEAP32[sizeAt >> 2];
      Module._free(sizeAt);
      if (!out) return null;
      var packed = Module.HEAPU8.slice(out, out + size);
      Module._free(out);
      return packed;
    });
  }

  // --- before the game starts: what to watch ---------------------------------
  // A file chosen on the page before comes through the session's storage;
  // a link through the address.
  function prepare() {
    var kept = null;
    try {
      kept = sessionStorage.getItem(storeKey);
      sessionStorage.removeItem(storeKey);
    } catch (e) { /* no storage: no file to watch */ }
    if (kept) {
      kept = JSON.parse(kept);
      incoming = { name: kept.name, bytes: fromBase64url(kept.data), packed: kept.packed };
      return;
    }
    var hash = location.hash;
    if (hash.indexOf('#watch=') !== 0) return;
    var text = hash.slice('#watch='.length);
    if (location.href.length > maxLink) {
      refusal = 'the link: too long for this page (' + location.href.length +
                ' characters, at most ' + maxLink + ')';
      return;
    }
    var bytes = fromBase64url(text);
    if (!bytes) refusal = 'the link: cannot read it (not base64url)';
    else incoming = { name: 'the link', bytes: bytes, packed: true };
  }

  // The game's extra arguments, or null when it must not run (the
  // recording refused: said on the page).
  function gameArgs(module) {
    Module = module;
    if (incoming && !refusal) {
      refusal = take(incoming, '/watch.script') || null;
      if (!refusal) watched = { name: incoming.name };
    }
    incoming = null;
    if (refusal) {
      $('error-text').textContent = 'This recording cannot be watched: ' + refusal;
      $('error-play').hidden = false;
      ['loading', 'end'].forEach(function (id) { $(id).hidden = true; });
      $('error').hidden = false;
      $('error-play').focus();
      return null;
    }
    if (watched) {
      document.documentElement.classList.add('watching');
      return ['--play', '/watch.script'];
    }
    return ['--record', '/session.script'];
  }

  // --- the recording ---------------------------------------------------------
  function recordingBytes() {
    if (finalBytes) return finalBytes;
    if (!Module) return null;
    var path = watched ? '/watch.script' : '/session.script';
    var bytes;
    try { bytes = Module.FS.readFile(path); } catch (e) { return null; }
    if (watched) return bytes;
    // The game runs on: the recording so far, ended where it is whole.
    var end = new TextEncoder().encode(Module._web_recorded_updates() + ' end\n');
    var copy = new Uint8Array(bytes.length + end.length);
    copy.set(bytes);
    copy.set(end, bytes.length);
    return copy;
  }
  function fileName() {
    if (watched && /\.script$/.test(watched.name)) return watched.name;
    // The desktop's kept recordings' name (the start in UTC, to the
    // millisecond, so names sort as the games started), with the game's name
    // in front: a download lands among other files.
    var stamp = startedAt.toISOString().replace(/[:.]/g, '-').replace(/Z$/, '');
    return 'vexhold-' + stamp + '.script';
  }
  function linkOf(bytes) {
    var packed = finalBytes && bytes === finalBytes && finalPacked ? finalPacked : pack(bytes);
    if (!packed) return null;
    return location.origin + location.pathname + '#watch=' + toBase64url(packed);
  }

  function note(where, text) {
    var line = where.querySelector('.recording-note');
    line.textContent = text;
    line.hidden = !text;
  }
  function save(where) {
    var bytes = recordingBytes();
    if (!bytes) return note(where, 'Nothing is recorded yet.');
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = fileName();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    note(where, 'Saved as ' + a.download + '.');
  }
  function copyLink(where) {
    var bytes = recordingBytes();
    var link = bytes && linkOf(bytes);
    var field = where.querySelector('.recording-link');
    field.hidden = true;
    if (!link) return note(where, 'Nothing is recorded yet.');
    if (link.length > maxLink) {
      return note(where, 'This recording is too long for a link (' + link.length +
                  ' characters): save it as a file instead.');
    }
    function showLink() {
      field.value = link;
      field.hidden = false;
      field.focus();
      field.select();
      note(where, 'Copy this link (' + link.length + ' characters):');
    }
    if (!navigator.clipboard || !navigator.clipboard.writeText) return showLink();
    navigator.clipboard.writeText(link).then(function () {
      note(where, 'Link copied (' + link.length + ' characters).');
    }, showLink);
  }
  // A file to watch: judged here first where the game is loaded, then
  // handed to the page anew, which judges it again and plays it.
  function watchFile(file, where) {
    var reader = new FileReader();
    reader.onload = function () {
      var source = { name: file.name, bytes: new Uint8Array(reader.result), packed: false };
      var why = '';
      if (Module && !finalBytes) why = take(source, '/check.script');
      if (why) return note(where, 'This recording cannot be watched: ' + why);
      var packed = Module && !finalBytes ? pack(source.bytes) : null;
      try {
        sessionStorage.setItem(storeKey, JSON.stringify({
          name: file.name, packed: !!packed, data: toBase64url(packed || source.bytes) }));
      } catch (e) {
        return note(where, 'This recording is too large to watch on this page.');
      }
      startAnew();
    };
    reader.onerror = function () {
      note(where, 'This recording cannot be watched: ' + file.name + ': cannot read it');
    };
    // A byte more than the limit is enough to be refused as too large.
    reader.readAsArrayBuffer(file.slice(0, maxRecording + 1));
  }

  // The page again, without the link: a new game (from the menu's splash).
  function startAnew() {
    location.replace(location.pathname + location.search);
  }

  // A link opened in the tab of the game (the same page but for the
  // #watch=) moves to it without loading the page: it is loaded anew.
  window.addEventListener('hashchange', function () {
    if (location.hash.indexOf('#watch=') === 0) location.reload();
  });

  // --- watching: the desktop's controls; no key reaches the game -------------
  function endWatch() {
    if (trace) {
      try { sessionStorage.setItem(traceKey, traceLines.join('\n')); } catch (e) { /* too long */ }
    }
    startAnew();
  }

  // --- the controls ----------------------------------------------------------
  var panel = $('recordings');
  function panelOpen() { return !panel.hidden; }
  function openPanel(open) {
    if (panelOpen() === open) return;
    panel.hidden = !open;
    $('recordings-button').setAttribute('aria-expanded', open);
    if (Module) Module.page.holdClock('recordings', open);
    if (open) {
      note(panel, '');
      panel.querySelector('.recording-link').hidden = true;
      panel.querySelector('button').focus();
    } else {
      $('screen').focus();
    }
  }
  $('recordings-button').addEventListener('click', function (e) {
    openPanel(!panelOpen());
    e.currentTarget.blur();
  });
  $('recordings-close').addEventListener('click', function () { openPanel(false); });
  $('error-play').addEventListener('click', startAnew);
  var chosenFor = null;
  Array.prototype.forEach.call(document.querySelectorAll('.recording-actions'), function (where) {
    // The end card starts again on a click anywhere else on it.
    where.addEventListener('click', function (e) { e.stopPropagation(); });
    where.addEventListener('pointerdown', function (e) { e.stopPropagation(); });
    where.querySelector('[data-action=save]').addEventListener('click', function () {
      save(where);
    });
    where.querySelector('[data-action=copy]').addEventListener('click', function () {
      copyLink(where);
    });
    where.querySelector('[data-action=watch]').addEventListener('click', function () {
      chosenFor = where;
      $('watch-file').click();
    });
  });
  $('watch-file').addEventListener('change', function (e) {
    var file = e.target.files[0];
    e.target.value = '';
    if (file) watchFile(file, chosenFor || panel);
  });
  function hasFiles(e) {
    return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0;
  }
  document.addEventListener('dragover', function (e) {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    if (!hasFiles(e)) return;
    e.preventDefault();
    var file = e.dataTransfer.files[0];
    if (!file) return;
    var where = !$('end').hidden ? $('end') : panel;
    if (where === panel) openPanel(true);
    watchFile(file, where);
  });

  // Ahead of the page's own keys (capture): the panel and the end card's
  // recording buttons keep theirs, and while a recording plays, the
  // keyboard steers the watching only.
  function keys(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (panelOpen()) {
      e.stopImmediatePropagation();
      if (e.type === 'keydown' && e.code === 'Escape') {
        e.preventDefault();
        openPanel(false);
      }
      return;
    }
    if (e.target.closest && e.target.closest('.recording-actions, #error')) {
      e.stopImmediatePropagation();
      return;
    }
    if (!watched) return;
    if (e.code === 'KeyF') return;   // full screen, the page's
    e.stopImmediatePropagation();
    var down = e.type === 'keydown';
    if (down) Module.page.startAudio();
    if (e.code === 'Space' || e.code === 'ArrowRight' || e.code === 'Escape') e.preventDefault();
    if (e.code === 'Space' && down && !e.repeat) {
      var paused = !document.documentElement.classList.contains('watch-paused');
      document.documentElement.classList.toggle('watch-paused', paused);
      Module.page.holdClock('watch', paused);
    } else if (e.code === 'ArrowRight' && !e.repeat) {
      Module.page.setClockRate(down ? fastRate : 100);
    } else if (e.code === 'Escape' && down && !document.fullscreenElement) {
      endWatch();
    }
  }
  window.addEventListener('keydown', keys, true);
  window.addEventListener('keyup', keys, true);
  window.addEventListener('blur', function () {
    if (watched && Module) Module.page.setClockRate(100);
  });

  window.vexholdWatch = {
    prepare: prepare,
    gameArgs: gameArgs,
    // No input reaches the game while a recording plays (the recording is
    // its input) or the panel is open.
    holdsInput: function () { return !!watched || panelOpen(); },
    traced: function (line) { if (traceLines) traceLines.push(line); },
    // The game is over: true when the page takes it from here (a watched
    // recording's end starts a new game).
    over: function (status) {
      if (watched) {
        if (status === 0) endWatch();
        return status === 0;
      }
      try {
        finalBytes = Module.FS.readFile('/session.script');
        finalPacked = pack(finalBytes);
      } catch (e) { /* the game never recorded */ }
      return false;
    },
    // What the trace printed, and what the last watch printed (the page it
    // ran in is gone): for the tests and tools.
    trace: function () { return traceLines; },
    watchedTrace: function () {
      try { return sessionStorage.getItem(traceKey); } catch (e) { return null; }
    },
  };
})();
