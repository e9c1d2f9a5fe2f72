// The page around the game: its files, clock, input, sound, picture and the
// cards shown when it ends or fails. The game itself (vexhold.js and
// vexhold.wasm) calls in through Module.page (src/platform/web_library.js).
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var stage = document.getElementById('stage');
  var view = document.getElementById('view');
  var trace = /[?&]trace(=|&|$)/.test(location.search);
  var record = /[?&]record(=|&|$)/.test(location.search);
  var errors = [];          // what the game wrote on standard error

  // What the tests and the benchmark read back.
  var stats = window.vexholdStats = {
    frames: 0, frameUpdates: 0, ticks: 0, maxTicks: 0, firstFrameAt: null,
    scene: null, scenes: [], track: null, audioState: 'none', audioFed: 0, ended: false,
  };

  function show(id) {
    ['loading', 'end', 'error'].forEach(function (card) {
      document.getElementById(card).hidden = card !== id;
    });
  }

  function fail(text) {
    document.getElementById('error-text').textContent = text;
    show('error');
  }

  // The picture: the largest 4:3 box its place holds, centred on black.
  function fit() {
    var w = view.clientWidth, h = view.clientHeight;
    var scale = Math.min(w / 800, h / 600);
    canvas.style.width = Math.floor(800 * scale) + 'px';
    canvas.style.height = Math.floor(600 * scale) + 'px';
  }
  // The place changes with the window, full screen and, where the touch
  // controls take their share, the orientation.
  new ResizeObserver(fit).observe(view);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', function (e) {
    toggleFullscreen();
    e.currentTarget.blur();   // Space must not press the button again
  });
  // A double tap is two touches of the game, not a request for full screen.
  var lastPointerType = 'mouse';
  canvas.addEventListener('dblclick', function () {
    if (lastPointerType === 'mouse') toggleFullscreen();
  });
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  // The clock: 60 ticks a second from the animation frames' timestamps.
  // After a stall (a hidden tab, which gets no frames, a debugger, a long
  // pause of the browser) at most catch_up_cap ticks run in one frame and
  // the rest are let go: a sixth of a second is more than any frame of a
  // display at 30 Hz or above brings, and a tab coming back is not fast
  // forwarded through what nobody saw.
  var ticksPerMs = 60 / 1000;
  var catchUpCap = 10;
  var clockStart = null, ticksGiven = 0;
  function ticksAt(timestamp) {
    if (clockStart === null) clockStart = timestamp;
    // Half a tick of phase keeps frames of a 60 Hz display, whose
    // timestamps jitter a little, one tick each.
    var due = Math.floor((timestamp - clockStart) * ticksPerMs + 0.5);
    var ticks = Math.max(due - ticksGiven, 0);
    ticksGiven = Math.max(due, ticksGiven);
    return Math.min(ticks, catchUpCap);
  }

  // Sound: the game's mixer makes 11000 Hz stereo; the audio context runs
  // at that rate and the browser resamples it for the device. Browsers
  // start audio only after a gesture, so the first one creates it.
  var audio = null;
  function startAudio() {
    if (audio) {
      if (audio.state === 'suspended' && !document.hidden) audio.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: 11000 });
    } catch (e) {
      return;   // no sound here: the game plays on silently
    }
    // As many frames as the game's mixer makes at once (web_sound.cpp).
    var frames = 1024;
    var node = audio.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0);
      var right = e.outputBuffer.getChannelData(1);
      var at = ended || !Module.calledRun ? 0 : Module._web_audio_mix();
      if (!at) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var samples = Module.HEAP16.subarray(at >> 1, (at >> 1) + frames * 2);
      for (var i = 0; i < frames; i++) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
      stats.audioFed += frames;
    };
    node.connect(audio.destination);
    audio.onstatechange = function () { stats.audioState = audio.state; };
    stats.audioState = audio.state;
  }
  // A tab in the back gets no frames, so the game stops; its stream would
  // only repeat itself, so the sound waits too.
  document.addEventListener('visibilitychange', function () {
    if (!audio) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });

  // Input, queued for the game's next update: control * 2 + down.
  var controls = { Escape: 0, Space: 1, ArrowLeft: 2, ArrowRight: 3, ArrowUp: 4, ArrowDown: 5 };
  var otherKey = 6, pointer = 7;
  var held = {};
  var events = [];
  var ended = false;
  function queue(control, down) {
    if (ended) return;
    if (!!held[control] === down) return;
    held[control] = down;
    events.push(control * 2 + (down ? 1 : 0));
  }
  window.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;   // the browser's shortcuts
    var control = e.code in controls ? controls[e.code] : otherKey;
    if (control !== otherKey) e.preventDefault();   // arrows and Space must not scroll
    if (e.code === 'KeyF' && !e.repeat) {
      toggleFullscreen();
      return;
    }
    // In full screen the browser takes Esc to leave it.
    if (control === 0 && document.fullscreenElement) return;
    startAudio();
    if (!e.repeat) queue(control, true);
  });
  window.addEventListener('keyup', function (e) {
    var control = e.code in controls ? controls[e.code] : otherKey;
    if (control !== otherKey) e.preventDefault();
    queue(control, false);
  });
  // Keys let go while the page had no focus would stay down for ever.
  window.addEventListener('blur', function () {
    liftAllFingers();
    for (var control in held) if (held[control]) queue(Number(control), false);
  });
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    lastPointerType = e.pointerType;
    canvas.focus();
    startAudio();
    queue(pointer, true);
  });
  // A pointer let go: the mouse button up, or a finger off its button.
  function pointerLifted(e) {
    queue(pointer, false);
    moveFinger(e.pointerId, null);
  }
  window.addEventListener('pointerup', function (e) {
    // Browsers count a finger's lift, not its touch, as the gesture that
    // may start sound.
    if (e.pointerType !== 'mouse') startAudio();
    pointerLifted(e);
  });
  window.addEventListener('pointercancel', pointerLifted);
  // A long press opens no menu on the game.
  stage.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // The touch controls: each finger presses the button under it, and
  // sliding onto another button moves the press there, so one thumb can
  // rock between Left and Right while the other jumps. A control is down
  // while any finger is on it.
  var buttons = {};
  Array.prototype.forEach.call(document.querySelectorAll('.pad button'), function (button) {
    buttons[button.dataset.control] = button;
  });
  var fingers = {};       // pointer id: the control under it
  var fingersOn = {};     // control: how many fingers are on it
  function controlAt(x, y) {
    var element = document.elementFromPoint(x, y);
    var button = element && element.closest('.pad button');
    return button ? Number(button.dataset.control) : null;
  }
  function moveFinger(id, control) {
    var was = id in fingers ? fingers[id] : null;
    if (was === control) return;
    if (was !== null && --fingersOn[was] === 0) {
      buttons[was].classList.remove('held');
      queue(was, false);
    }
    if (control === null) {
      delete fingers[id];
      return;
    }
    fingers[id] = control;
    fingersOn[control] = (fingersOn[control] || 0) + 1;
    if (fingersOn[control] === 1) {
      buttons[control].classList.add('held');
      queue(control, true);
    }
  }
  function liftAllFingers() {
    for (var id in fingers) moveFinger(id, null);
  }
  Object.keys(buttons).forEach(function (control) {
    buttons[control].addEventListener('pointerdown', function (e) {
      e.preventDefault();   // no focus, no emulated mouse events
      startAudio();
      moveFinger(e.pointerId, Number(control));
    });
  });
  // A finger's moves go to the button it went down on; what is under it
  // now is asked of the page.
  document.addEventListener('pointermove', function (e) {
    if (e.pointerId in fingers) moveFinger(e.pointerId, controlAt(e.clientX, e.clientY));
  });

  // The first standard gamepad: the left stick and the d-pad, the bottom
  // face button, Start and Back, as the game's pad mapping reads them.
  function readPad() {
    if (!navigator.getGamepads || !document.hasFocus()) return null;
    var pads = navigator.getGamepads();
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p || !p.connected || p.mapping !== 'standard') continue;
      var b = function (n) { return p.buttons[n] && p.buttons[n].pressed ? 1 : 0; };
      var axis = function (n) { return Math.round((p.axes[n] || 0) * 128); };
      if (b(0) || b(8) || b(9)) startAudio();
      return [axis(0), axis(1), (b(15) - b(14)) * 128, (b(13) - b(12)) * 128, b(0), b(9), b(8)];
    }
    return null;
  }

  var image = new ImageData(800, 600);
  var frameWaiting = null;
  window.Module = {
    print: function (line) { console.log(line); },
    printErr: function (line) {
      errors.push(line);
      console.warn(line);
    },
    preRun: [loadFiles],
    onRuntimeInitialized: function () {
      show(null);
      runGame();
      keepForOffline();
    },
    // A failed start-up calls exit().
    onExit: gameEnded,
    onAbort: function (what) {
      ended = true;
      fail((errors.join('\n') + '\n' + 'The game stopped: ' + what).trim());
    },
    page: {
      events: events,
      readPad: readPad,
      nextFrame: function (wakeUp) {
        requestAnimationFrame(function (timestamp) {
          var ticks = ticksAt(timestamp);
          stats.ticks += ticks;
          stats.maxTicks = Math.max(stats.maxTicks, ticks);
          wakeUp(ticks);
        });
      },
      showFrame: function (rgba, updates) {
        image.data.set(rgba);
        context.putImageData(image, 0, 0);
        stats.frames += 1;
        stats.frameUpdates = updates;
        if (stats.firstFrameAt === null) stats.firstFrameAt = performance.now();
      },
      sceneEntered: function (name) {
        stats.scene = name;
        stats.scenes.push(name);
        document.body.dataset.scene = name;
      },
      trackStarted: function (track) { stats.track = track; },
    },
  };

  function gameEnded(status) {
    if (ended) return;
    ended = true;
    stats.ended = true;
    if (audio) audio.suspend();
    if (status === 0) show('end');
    else fail(errors.join('\n') || 'The game stopped with status ' + status + '.');
  }

  // The game's main with its command line. Its stack is put aside at every
  // frame (ASYNCIFY), so only an asynchronous call sees it return: Exit in
  // the menu ends it with status 0.
  function runGame() {
    // ?record keeps the session's input in /session.script (the tests
    // replay it natively and compare frames).
    var args = ['vexhold', '--data', '/game'].concat(
      trace ? [] : ['--quiet'], record ? ['--record', '/session.script'] : []);
    var argv = Module._malloc(4 * (args.length + 1));
    args.forEach(function (arg, i) {
      Module.HEAP32[(argv >> 2) + i] = Module.allocateUTF8(arg);
    });
    Module.HEAP32[(argv >> 2) + args.length] = 0;
    Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [args.length, argv],
                                 { async: true })).then(gameEnded, function (e) {
      if (!ended && !(e && e.name === 'ExitStatus')) fail('The game stopped: ' + e);
    });
  }

  // The game's pictures and modules, named in data/files.txt, fetched into
  // its file system before it starts. A file that does not come is left
  // out: the game's start-up then says which one it misses.
  function loadFiles() {
    Module.addRunDependency('data');
    fetch('data/files.txt').then(function (r) {
      if (!r.ok) throw new Error('data/files.txt: ' + r.status + ' ' + r.statusText);
      return r.text();
    }).then(function (list) {
      var names = list.split('\n').filter(function (n) { return n; });
      return Promise.all(names.map(function (name) {
        return fetch('data/' + name).then(function (r) {
          return r.ok ? r.arrayBuffer() : null;
        }, function () { return null; }).then(function (bytes) {
          if (bytes) writeFile('/game/' + name, new Uint8Array(bytes));
        });
      }));
    }).then(function () {
      Module.removeRunDependency('data');
    }, function (e) {
      fail('The game\'s files could not be loaded (' + e.message + ').');
    });
  }

  // The service worker keeps this build for the next visit, network or not.
  // Registered once the game runs, so the first visit's start does not wait
  // behind the worker's own downloads. Browsers allow workers only in a
  // secure context (HTTPS, or this machine: 127.0.0.1, localhost).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('vexhold-sw.js').catch(function (e) {
      console.warn('vexhold: no offline copy: ' + e);
    });
  }

  function writeFile(path, bytes) {
    var parts = path.split('/');
    for (var i = 2; i < parts.length; i++) {
      var dir = parts.slice(0, i).join('/');
      if (!Module.FS.analyzePath(dir).exists) Module.FS.mkdir(dir);
    }
    Module.FS.writeFile(path, bytes);
  }

  window.addEventListener('error', function (e) {
    if (!stats.ended) fail('The game stopped: ' + e.message);
  });
})();
