// The player's settings on the page: music volume and mute, game speed,
// the keys and gamepad buttons of each control, pausing when the page loses
// focus. A dialog (the Settings button, F1) sets them; the browser's local
// storage keeps them. Every default is the page as it plays without them.
// vexhold-page.js asks here which control a key is on, which pad buttons
// jump and go back, and where the sound goes.
window.vexholdSettings = (function () {
  'use strict';

  var storageKey = 'vexhold.settings';
  // The game's six controls, by the page code (KeyboardEvent.code) the game
  // gives each (web_page_code); their names are those of the desktop's
  // settings file.
  var controls = [
    { id: 'left', label: 'Left', code: 'ArrowLeft' },
    { id: 'right', label: 'Right', code: 'ArrowRight' },
    { id: 'up', label: 'Up', code: 'ArrowUp' },
    { id: 'down', label: 'Down', code: 'ArrowDown' },
    { id: 'jump', label: 'Jump', code: 'Space' },
    { id: 'back', label: 'Back', code: 'Escape' },
  ];
  // The standard gamepad's buttons: the bottom face button jumps, Start and
  // Back go back (as the game's pad mapping reads them).
  var padControls = [
    { id: 'jump', label: 'Jump', buttons: [0] },
    { id: 'back', label: 'Back', buttons: [9, 8] },
  ];
  var padNames = ['A', 'B', 'X', 'Y', 'LB', 'RB', 'LT', 'RT', 'Back', 'Start',
                  'Left stick', 'Right stick', 'D-pad up', 'D-pad down', 'D-pad left',
                  'D-pad right', 'Guide'];
  var slots = 2;           // keys (and pad buttons) a control can have
  // Kept for the page and its dialog: F1 opens this, Tab moves through the
  // page, Esc cancels a choice, Delete clears one.
  var reservedKeys = { F1: true, Tab: true, Escape: true, Delete: true };

  function defaults() {
    var keys = {}, pad = {};
    controls.forEach(function (c) { keys[c.id] = [c.code]; });
    padControls.forEach(function (c) { pad[c.id] = c.buttons.slice(); });
    return { musicVolume: 100, mute: false, speed: 100, pauseOnFocusLoss: true,
             keys: keys, pad: pad };
  }

  // What was stored, field by field: anything unreadable is its default.
  function validList(list, valid) {
    if (!Array.isArray(list) || list.length > slots) return null;
    for (var i = 0; i < list.length; i++)
      if (!valid(list[i]) || list.indexOf(list[i]) !== i) return null;
    return list.slice();
  }
  function validCode(code) {
    return typeof code === 'string' && /^[A-Za-z0-9]{1,40}$/.test(code) &&
      (!reservedKeys[code] || code === 'Escape');
  }
  function validButton(n) {
    return typeof n === 'number' && n % 1 === 0 && n >= 0 && n < 32;
  }
  // Each control's own list where it is good, then the defaults of the rest
  // less what the good ones took: no key is on two controls.
  function validBindings(stored, table, fallback, valid) {
    var out = {}, taken = {};
    table.forEach(function (c) {
      var list = stored && typeof stored === 'object' ? validList(stored[c.id], valid) : null;
      if (!list || list.some(function (k) { return taken[k]; })) return;
      out[c.id] = list;
      list.forEach(function (k) { taken[k] = true; });
    });
    table.forEach(function (c) {
      if (!out[c.id]) out[c.id] = fallback[c.id].filter(function (k) { return !taken[k]; });
    });
    return out;
  }
  function read(text) {
    var stored = null;
    try { stored = JSON.parse(text); } catch (e) { /* the defaults */ }
    if (!stored || typeof stored !== 'object') stored = {};
    var d = defaults();
    var volume = stored.musicVolume, speed = stored.speed;
    return {
      musicVolume: typeof volume === 'number' && volume % 1 === 0 && volume >= 0 &&
        volume <= 100 ? volume : d.musicVolume,
      mute: typeof stored.mute === 'boolean' ? stored.mute : d.mute,
      speed: typeof speed === 'number' && speed % 10 === 0 && speed >= 50 && speed <= 100
        ? speed : d.speed,
      pauseOnFocusLoss: typeof stored.pauseOnFocusLoss === 'boolean'
        ? stored.pauseOnFocusLoss : d.pauseOnFocusLoss,
      keys: validBindings(stored.keys, controls, d.keys, validCode),
      pad: validBindings(stored.pad, padControls, d.pad, validButton),
    };
  }
  function load() {
    try { return read(localStorage.getItem(storageKey)); } catch (e) { return defaults(); }
  }
  // Where storage is refused (a private window, a full disk) the settings
  // still hold for this visit.
  function save() {
    try { localStorage.setItem(storageKey, JSON.stringify(settings)); } catch (e) { /* kept */ }
  }
  var settings = load();

  // --- The page's side ---------------------------------------------------
  var page = null;        // Module.page once the page has set it up
  var byKey = {};         // KeyboardEvent.code: the control's page code

  function mapKeys() {
    byKey = {};
    controls.forEach(function (c) {
      settings.keys[c.id].forEach(function (code) { byKey[code] = c.code; });
    });
  }

  var audioContext = null, soundNode = null, gain = null;
  // At full volume, not muted, the sound goes straight out as it always
  // has; otherwise through a gain.
  function routeSound() {
    if (!soundNode) return;
    var level = settings.mute ? 0 : settings.musicVolume / 100;
    soundNode.disconnect();
    if (level === 1) {
      soundNode.connect(audioContext.destination);
      return;
    }
    if (!gain) {
      gain = audioContext.createGain();
      gain.connect(audioContext.destination);
    }
    gain.gain.value = level;
    soundNode.connect(gain);
  }

  function apply() {
    mapKeys();
    routeSound();
    if (page) page.setClockRate(settings.speed);
    Array.prototype.forEach.call(document.querySelectorAll('.mute-button'), function (b) {
      b.setAttribute('aria-pressed', settings.mute ? 'true' : 'false');
    });
    if (dialog) showValues();
    showHelp();
  }
  // The line of keys above the picture names the player's keys once any
  // control has others than its own.
  function showHelp() {
    var own = controls.every(function (c) {
      return settings.keys[c.id].length === 1 && settings.keys[c.id][0] === c.code;
    });
    if (own && !helpChanged) return;
    helpChanged = true;
    Array.prototype.forEach.call(document.querySelectorAll('kbd[data-keys]'), function (k) {
      if (!(k.dataset.keys in settings.keys)) return;
      if (!k.dataset.own) k.dataset.own = k.textContent;
      k.textContent = own ? k.dataset.own
        : settings.keys[k.dataset.keys].map(keyName).join(' / ') || 'none';
    });
  }
  var helpChanged = false;
  function change(what) {
    what();
    save();
    apply();
  }

  // --- Names of keys ------------------------------------------------------
  var layout = null;   // the keyboard's own labels, where the browser tells them
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then(function (map) {
      layout = map;
      if (dialog) showValues();
      if (helpChanged) showHelp();
    }, function () {});
  }
  var keyNames = {
    ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down',
    Escape: 'Esc', Space: 'Space', Backquote: '`', Minus: '-', Equal: '=',
    BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';', Quote: '\'',
    Comma: ',', Period: '.', Slash: '/', IntlBackslash: '\\',
  };
  function keyName(code) {
    if (layout && /^(Key|Digit)/.test(code) && layout.get(code))
      return layout.get(code).toUpperCase();
    if (keyNames[code]) return keyNames[code];
    var m = /^(?:Key|Digit)(.)$/.exec(code);
    if (m) return m[1];
    m = /^(.*?)(Left|Right)$/.exec(code);
    if (m && /^(Shift|Control|Alt|Meta)$/.test(m[1])) return m[2] + ' ' + m[1].replace('Control', 'Ctrl');
    // NumpadEnter: Num Enter; PageUp: Page Up
    return code.replace(/^Numpad/, 'Num ').replace(/([a-z])([A-Z0-9])/g, '$1 $2');
  }
  function padName(n) { return padNames[n] || 'Button ' + n; }

  // --- The dialog --------------------------------------------------------
  var dialog = null, returnFocus = null, capture = null, status = null;

  function element(tag, attributes, children) {
    var e = document.createElement(tag);
    for (var name in attributes) e.setAttribute(name, attributes[name]);
    (children || []).forEach(function (c) {
      e.appendChild(typeof c === 'string' ? document.createTextNode(c) : c);
    });
    return e;
  }

  var style =
    '#settings { background: #111; color: #eee; border: 2px solid #888; border-radius: 8px;' +
    ' padding: 12px 20px; max-width: min(44em, calc(100vw - 48px)); max-height: calc(100dvh - 48px);' +
    ' overflow: auto; font: 15px/1.4 sans-serif; user-select: none; touch-action: pan-y; }' +
    '#settings::backdrop { background: rgba(0, 0, 0, 0.7); }' +
    '#settings h2 { margin: 0 0 8px; font-size: 18px; }' +
    '#settings .row { display: flex; align-items: center; gap: 12px; margin: 8px 0; flex-wrap: wrap; }' +
    '#settings input[type=range] { flex: 1; min-width: 10em; min-height: 32px; }' +
    '#settings input[type=checkbox] { width: 24px; height: 24px; margin: 0; }' +
    '#settings select, #settings button { min-height: 40px; min-width: 44px; }' +
    '#settings select { background: #222; color: #eee; border: 1px solid #666; font: inherit; }' +
    '#settings .bindings { display: flex; flex-wrap: wrap; gap: 0 16px; align-items: start; }' +
    '#settings fieldset { border: 1px solid #555; margin: 10px 0; padding: 6px 10px; }' +
    '#settings table { border-collapse: collapse; }' +
    '#settings th { text-align: left; font-weight: normal; padding-right: 12px; }' +
    '#settings td button { min-width: 6em; margin: 2px; }' +
    '#settings button[aria-pressed=true] { background: #553; }' +
    '#settings .status { min-height: 1.4em; color: #fc3; margin: 4px 0; }' +
    '#settings .actions { display: flex; gap: 12px; justify-content: flex-end; margin-top: 8px; }' +
    '#settings :focus-visible { outline: 3px solid #fc3; outline-offset: 1px; }';

  function row(children) { return element('div', { class: 'row' }, children); }

  function bindingTable(caption, table, kind) {
    var rows = table.map(function (c) {
      var cells = [element('th', { scope: 'row' }, [c.label])];
      for (var slot = 0; slot < slots; slot++) {
        var b = element('button', { type: 'button', 'data-kind': kind, 'data-control': c.id,
                                    'data-slot': slot });
        b.addEventListener('click', startCapture);
        cells.push(element('td', {}, [b]));
      }
      return element('tr', {}, cells);
    });
    return element('fieldset', {}, [element('legend', {}, [caption]),
                                    element('table', {}, [element('tbody', {}, rows)])]);
  }

  function build() {
    document.head.appendChild(element('style', {}, [style]));
    var speeds = [100, 90, 80, 70, 60, 50].map(function (s) {
      return element('option', { value: s }, [s + ' %']);
    });
    status = element('p', { class: 'status', role: 'status' });
    dialog = element('dialog', { id: 'settings', 'aria-labelledby': 'settings-title',
                                 'aria-modal': 'true' }, [
      element('h2', { id: 'settings-title' }, ['Settings']),
      row([element('label', { for: 'settings-volume' }, ['Music volume']),
           element('input', { type: 'range', id: 'settings-volume', min: 0, max: 100, step: 5 }),
           element('output', { id: 'settings-volume-shown', for: 'settings-volume' })]),
      row([element('input', { type: 'checkbox', id: 'settings-mute' }),
           element('label', { for: 'settings-mute' }, ['Mute music'])]),
      row([element('label', { for: 'settings-speed' }, ['Game speed']),
           element('select', { id: 'settings-speed' }, speeds)]),
      row([element('input', { type: 'checkbox', id: 'settings-focus-pause' }),
           element('label', { for: 'settings-focus-pause' },
                   ['Pause when the page loses focus'])]),
      element('div', { class: 'bindings' }, [bindingTable('Keys', controls, 'key'),
                                              bindingTable('Gamepad buttons', padControls, 'pad')]),
      status,
      element('div', { class: 'actions' }, [
        element('button', { type: 'button', id: 'settings-reset' }, ['Reset to defaults']),
        element('button', { type: 'button', id: 'settings-close' }, ['Close'])]),
    ]);
    document.body.appendChild(dialog);
    var volume = byId('settings-volume');
    volume.addEventListener('input', function () {
      change(function () { settings.musicVolume = Number(volume.value); });
    });
    byId('settings-mute').addEventListener('change', function (e) {
      change(function () { settings.mute = e.target.checked; });
    });
    byId('settings-speed').addEventListener('change', function (e) {
      change(function () { settings.speed = Number(e.target.value); });
    });
    byId('settings-focus-pause').addEventListener('change', function (e) {
      change(function () { settings.pauseOnFocusLoss = e.target.checked; });
    });
    byId('settings-reset').addEventListener('click', function () {
      endCapture('');
      change(function () { settings = defaults(); });
      status.textContent = 'Every setting is back to its default.';
    });
    byId('settings-close').addEventListener('click', close);
    dialog.addEventListener('keydown', dialogKey);
    // Esc closes (the browser's cancel), but only cancels a choice of key.
    dialog.addEventListener('cancel', function (e) {
      e.preventDefault();
      if (capture) endCapture('Nothing changed.');
      else close();
    });
    showValues();
  }
  function byId(id) { return document.getElementById(id); }

  function showValues() {
    byId('settings-volume').value = settings.musicVolume;
    byId('settings-volume-shown').textContent = settings.musicVolume + ' %';
    byId('settings-mute').checked = settings.mute;
    byId('settings-speed').value = settings.speed;
    byId('settings-focus-pause').checked = settings.pauseOnFocusLoss;
    Array.prototype.forEach.call(dialog.querySelectorAll('button[data-slot]'), function (b) {
      var kind = b.dataset.kind, slot = Number(b.dataset.slot);
      var list = (kind === 'key' ? settings.keys : settings.pad)[b.dataset.control];
      var table = kind === 'key' ? controls : padControls;
      var label = table.filter(function (c) { return c.id === b.dataset.control; })[0].label;
      var waiting = capture && capture.button === b;
      var shown = waiting ? 'Press a ' + (kind === 'key' ? 'key' : 'button') + '\u2026'
        : slot < list.length ? (kind === 'key' ? keyName : padName)(list[slot]) : 'None';
      b.textContent = shown;
      b.setAttribute('aria-label', label + ' ' + (kind === 'key' ? 'key' : 'button') + ' ' +
                     (slot + 1) + ': ' + shown);
      b.setAttribute('aria-pressed', waiting ? 'true' : 'false');
    });
  }

  // Choosing a key or button: the slot's button waits for the next one
  // pressed; Esc cancels, Delete clears the slot.
  function startCapture(e) {
    var b = e.currentTarget;
    if (capture && capture.button === b) {
      endCapture('Nothing changed.');
      return;
    }
    endCapture('');
    capture = { button: b, kind: b.dataset.kind, control: b.dataset.control,
                slot: Number(b.dataset.slot), padDown: padPressed() };
    var label = b.closest('tr').querySelector('th').textContent;
    status.textContent = (capture.kind === 'key'
      ? 'Press the key for ' + label : 'Press the gamepad button for ' + label) +
      '. Esc cancels, Delete clears.';
    showValues();
    if (capture.kind === 'pad') requestAnimationFrame(watchPad);
  }
  function endCapture(said) {
    if (!capture) return;
    capture = null;
    if (said) status.textContent = said;
    if (dialog) showValues();
  }
  // Puts `value` (null: nothing) in the slot, taking it from any other
  // control first.
  function bind(value) {
    var c = capture;
    var all = c.kind === 'key' ? settings.keys : settings.pad;
    change(function () {
      for (var id in all) {
        all[id] = all[id].filter(function (v) { return v !== value; });
      }
      var list = all[c.control];
      if (value === null) list.splice(c.slot, 1);
      else if (c.slot < list.length) list[c.slot] = value;
      else list.push(value);
    });
    var label = c.button.closest('tr').querySelector('th').textContent;
    endCapture(value === null ? label + ': cleared.'
      : label + ': ' + (c.kind === 'key' ? keyName : padName)(value) + '.');
  }

  function dialogKey(e) {
    if (capture) {
      if (e.code === 'Tab') {
        endCapture('Nothing changed.');
        return;
      }
      e.preventDefault();
      e.stopPropagation();
      if (e.repeat) return;
      if (e.code === 'Escape') endCapture('Nothing changed.');
      else if (e.code === 'Delete' || e.code === 'Backspace' && capture.kind === 'pad') bind(null);
      else if (capture.kind === 'key' && !reservedKeys[e.code] &&
               !(e.ctrlKey || e.altKey || e.metaKey) && validCode(e.code))
        bind(e.code);
      return;
    }
    if (e.code === 'F1') {
      e.preventDefault();
      close();
    } else if (e.code === 'Tab') {
      // Focus goes round inside the dialog.
      var focusable = dialog.querySelectorAll('input, select, button');
      var first = focusable[0], last = focusable[focusable.length - 1];
      if (e.shiftKey && document.activeElement === first) {
        e.preventDefault();
        last.focus();
      } else if (!e.shiftKey && document.activeElement === last) {
        e.preventDefault();
        first.focus();
      }
    }
  }

  function padPressed() {
    var pressed = {};
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p || !p.connected || p.mapping !== 'standard') continue;
      p.buttons.forEach(function (b, n) { if (b.pressed) pressed[n] = true; });
    }
    return pressed;
  }
  // The first button pressed that was not down when the choice began.
  function watchPad() {
    if (!capture || capture.kind !== 'pad') return;
    var now = padPressed();
    for (var n in now) {
      if (!capture.padDown[n]) {
        bind(Number(n));
        return;
      }
    }
    capture.padDown = now;
    requestAnimationFrame(watchPad);
  }

  function open() {
    if (!dialog) build();
    if (dialog.open) return;
    returnFocus = document.activeElement;
    if (page) {
      page.releaseKeys();
      page.holdClock('settings', true);
    }
    status.textContent = '';
    showValues();
    dialog.showModal();
    byId('settings-volume').focus();
  }
  function close() {
    endCapture('');
    if (!dialog || !dialog.open) return;
    dialog.close();
    if (page) page.holdClock('settings', false);
    if (returnFocus && returnFocus.focus && document.contains(returnFocus)) returnFocus.focus();
    returnFocus = null;
  }

  // --- Pausing ---------------------------------------------------------------
  // A window or tab in front takes the focus: the game waits for it, as a
  // player who looked away expects. An event alone is not enough: the page
  // must really have lost it (a blur sent by a script leaves it playing).
  // P (while no control has it) and Pause hold it until pressed again.
  var pausedFor = { focus: false, player: false };
  function showPaused() {
    byId('paused').hidden = !(pausedFor.focus || pausedFor.player);
    byId('paused-focus').hidden = !pausedFor.focus;
    var player = byId('paused-player');
    player.hidden = pausedFor.focus || !pausedFor.player;
    player.textContent = 'PAUSED: press ' + (byKey.KeyP ? 'Pause' : 'P') + ' to go on.';
  }
  function focusLost() {
    if (!settings.pauseOnFocusLoss || document.hasFocus() || !page) return;
    page.holdClock('focus', true);
    pausedFor.focus = true;
    showPaused();
  }
  function focusBack() {
    if (!page) return;
    page.holdClock('focus', false);
    pausedFor.focus = false;
    showPaused();
  }
  function isPauseKey(e) {
    return e.code === 'Pause' || e.code === 'KeyP' && !byKey.KeyP;
  }
  function pauseKey(e) {
    if (dialog && dialog.open || !isPauseKey(e) || e.ctrlKey || e.altKey || e.metaKey ||
        !byId('end').hidden && !pausedFor.player) return;
    e.preventDefault();
    if (e.repeat || !page) return;
    pausedFor.player = !pausedFor.player;
    // Keys held when the game stopped would stay down for ever.
    if (pausedFor.player) page.releaseKeys();
    page.holdClock('player', pausedFor.player);
    showPaused();
  }

  function buttons(selector, then) {
    Array.prototype.forEach.call(document.querySelectorAll(selector), function (b) {
      b.addEventListener('click', function (e) {
        // Clicked, not chosen with the keyboard: the keys go back to the
        // game (Space must not press the button again).
        if (e.detail) e.currentTarget.blur();
        then();
      });
    });
  }

  return {
    // The page is set up (Module.page): the settings take hold.
    start: function (pageHooks) {
      page = pageHooks;
      buttons('.settings-button', open);
      buttons('.mute-button', function () {
        change(function () { settings.mute = !settings.mute; });
      });
      window.addEventListener('keydown', function (e) {
        if (e.code === 'F1' && !(dialog && dialog.open)) {
          e.preventDefault();
          open();
        }
        pauseKey(e);
      });
      window.addEventListener('blur', focusLost);
      window.addEventListener('focus', focusBack);
      // Whoever presses on the page has it back.
      window.addEventListener('pointerdown', focusBack, true);
      window.addEventListener('keydown', focusBack, true);
      apply();
    },
    // The game's controls by their page codes (web_page_code): those the
    // settings know and the game has.
    controlsNamed: function (codes) {
      controls = controls.filter(function (c) { return codes.indexOf(c.code) >= 0; });
      mapKeys();
    },
    // The page code of the control the key `code` is on ('' for none).
    controlCode: function (code) { return byKey[code] || ''; },
    // The dialog's own keys and the pause's: none reach the game while
    // either is up.
    takesKey: function (e) {
      return e.code === 'F1' || isPauseKey(e) || pausedFor.player || !!(dialog && dialog.open);
    },
    padButtons: function () { return settings.pad; },
    // The game's sound node is made: out through the volume.
    soundOut: function (context, node) {
      audioContext = context;
      soundNode = node;
      routeSound();
    },
  };
})();
