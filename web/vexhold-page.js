// The page around the game: its files, clock, input, sound, picture and the
// cards shown when it ends or fails. The game itself (vexhold.js and
// vexhold.wasm) calls in through Module.page (src/platform/web_library.js).
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var view = document.getElementById('view');
  var trace = /[?&]trace(=|&|$)/.test(location.search);
  var settings = window.vexholdSettings;   // the player's (vexhold-settings.js)
  var watch = window.vexholdWatch;   // recordings: vexhold-watch.js
  var errors = [];          // what the game wrote on standard error

  // What the tests and the benchmark read back.
  var stats = window.vexholdStats = {
    animationFrames: 0, frames: 0, frameUpdates: 0, ticks: 0, maxTicks: 0, firstFrameAt: null,
    scene: null, scenes: [], track: null, audioState: 'none', audioPath: null, audioFed: 0,
    audioGaps: 0, audioSilent: 0, audioTaken: 0, audioAhead: 0, ended: false,
    presenter: null, webglRenderer: null, webglAskedOf: null,
    presentMs: null, canvasSteps: 0,
  };

  function show(id) {
    ['loading', 'end', 'error'].forEach(function (card) {
      document.getElementById(card).hidden = card !== id;
    });
    // The end card's one choice is where the keyboard already is.
    if (id === 'end') document.getElementById('again').focus();
  }

  function fail(text) {
    document.getElementById('error-text').textContent = text;
    show('error');
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  // iPhones, for one, give no page full screen: no button that does nothing.
  if (!document.fullscreenEnabled) document.documentElement.classList.add('no-fullscreen');
  Array.prototype.forEach.call(document.querySelectorAll('#fullscreen, .pad-fullscreen'),
    function (button) {
      button.addEventListener('click', function (e) {
        toggleFullscreen();
        e.currentTarget.blur();   // Space must not press the button again
      });
    });
  // A double tap is two touches of the game, not a request for full screen.
  var lastPointerType = 'mouse';
  canvas.addEventListener('dblclick', function () {
    if (lastPointerType === 'mouse') toggleFullscreen();
  });
  function playAgain() { location.reload(); }
  // Anywhere on the end card (Play again included), a click or a tap: the
  // card has one choice. A click needs its press on the card too, so the
  // press that chose Exit does not start again as it is let go.
  document.getElementById('end').addEventListener('click', playAgain);

  // The clock: 60 ticks a second from the animation frames' timestamps.
  // After a stall (a hidden tab, which gets no frames, a debugger, a long
  // pause of the browser) at most catch_up_cap ticks run in one frame and
  // the rest are let go: a sixth of a second is more than any frame of a
  // display at 30 Hz or above brings, and a tab coming back is not fast
  // forwarded through what nobody saw.
  var ticksPerMs = 60 / 1000;
  var catchUpCap = 10;
  // Game time runs at a rate (the speed setting lowers it, a watcher's
  // fast-forward raises it) and stands still while anything holds it (a
  // pause, the settings): a change starts a new stretch from the time run
  // up, so nothing is made up afterwards.
  var segmentStart = null, gameMsBefore = 0, clockRate = 1, clockHolds = {};
  function clockHeld() { return Object.keys(clockHolds).length > 0; }
  function gameMsAt(timestamp) {
    if (clockHeld() || timestamp <= segmentStart) return gameMsBefore;
    return gameMsBefore + (timestamp - segmentStart) * clockRate;
  }
  function clockChange(change) {
    var now = performance.now();
    if (segmentStart !== null) {
      gameMsBefore = gameMsAt(now);
      segmentStart = now;
    }
    change();
  }
  // percent of 60 updates a second
  function setClockRate(percent) {
    clockChange(function () { clockRate = percent / 100; });
  }
  // Held while any reason (a name) holds it.
  function holdClock(reason, held) {
    clockChange(function () {
      if (held) clockHolds[reason] = true;
      else delete clockHolds[reason];
    });
  }
  var ticksGiven = 0;
  function ticksAt(timestamp) {
    if (segmentStart === null) segmentStart = timestamp;
    // Half a tick of phase keeps frames of a 60 Hz display, whose
    // timestamps jitter a little, one tick each.
    var due = Math.floor(gameMsAt(timestamp) * ticksPerMs + 0.5);
    var ticks = Math.max(due - ticksGiven, 0);
    ticksGiven = Math.max(due, ticksGiven);
    return Math.min(ticks, catchUpCap);
  }

  // Sound: the game's mixer makes 11000 Hz stereo; the audio context runs
  // at that rate and the browser resamples it for the device. Browsers
  // start audio only after a gesture, so the first one creates it. The
  // mixer runs here, with the game, ahead of what is heard: its blocks go
  // to an AudioWorklet on the audio thread (vexhold-audio.js), which a
  // stall of this thread does not reach. The worklet sets the pace: each
  // block it plays is a message asking for more, answered here between
  // the game's frames, so the music needs no animation frames at all (a
  // page drawing 2 frames a second plays it whole). Where there is no
  // worklet (an insecure context, an old browser) a ScriptProcessorNode
  // asks for each block as it is due, here.
  var audio = null, worklet = null;
  var mixFrames = 1024;   // as many frames as the game's mixer makes at once (web_sound.cpp)
  // Mixed ahead: 0.4 s at least, more than a long stall of a busy page;
  // more where this thread is held longer (three times the longest stall
  // lately: blocks posted just before a stall reach the worklet only after
  // it), up to 1.2 s: what is queued is heard before a new track.
  var aheadLeast = 0.4, aheadMost = 1.2;
  var framesSent = 0, framesTaken = 0;
  var lastTurn = null, longestStall = 0;
  // The game's code may be called only while the game waits for the page
  // (its stack put aside in web_frame_ticks_wait or web_give_way), never
  // inside one of its own calls.
  var gameWaiting = false;
  function mixBlock() {
    var at = ended || !gameWaiting ? 0 : Module._web_audio_mix();
    if (!at) return null;
    stats.audioFed += mixFrames;
    return Module.HEAP16.subarray(at >> 1, (at >> 1) + mixFrames * 2);
  }
  function feedWorklet() {
    if (!worklet || audio.state !== 'running') {
      lastTurn = null;   // a suspended context is no stall of this thread
      return;
    }
    var now = performance.now();
    if (lastTurn !== null) longestStall = Math.max(now - lastTurn, longestStall * 0.97);
    lastTurn = now;
    var ahead = audio.sampleRate *
      Math.min(aheadMost, Math.max(aheadLeast, longestStall * 3 / 1000));
    stats.audioAhead = Math.round(ahead);
    while (framesSent - framesTaken < ahead) {
      var samples = mixBlock();
      if (!samples) return;
      var block = new Float32Array(mixFrames * 2);
      for (var i = 0; i < block.length; i++) block[i] = samples[i] / 32768;
      worklet.port.postMessage(block, [block.buffer]);
      framesSent += mixFrames;
    }
  }
  function playOnThisThread() {
    var node = audio.createScriptProcessor(mixFrames, 0, 2);
    node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0);
      var right = e.outputBuffer.getChannelData(1);
      var samples = mixBlock();
      if (!samples) {
        left.fill(0);
        right.fill(0);
        return;
      }
      for (var i = 0; i < mixFrames; i++) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    settings.soundOut(audio, node);
    stats.audioPath = 'script';
  }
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
    audio.onstatechange = function () { stats.audioState = audio.state; };
    stats.audioState = audio.state;
    if (!audio.audioWorklet || !window.AudioWorkletNode) {
      playOnThisThread();
      return;
    }
    audio.audioWorklet.addModule('vexhold-audio.js').then(function () {
      worklet = new AudioWorkletNode(audio, 'vexhold-sound',
                                     { numberOfInputs: 0, outputChannelCount: [2] });
      // What the audio thread has played: more is mixed at once.
      worklet.port.onmessage = function (e) {
        framesTaken = stats.audioTaken = e.data.taken;
        stats.audioGaps = e.data.gaps;
        stats.audioSilent = e.data.silent;
        feedWorklet();
      };
      settings.soundOut(audio, worklet);
      stats.audioPath = 'worklet';
    }, playOnThisThread);
  }
  // A tab in the back runs no updates (nextFrame), so the game stops; the
  // sound waits too.
  function whenShown(then) {
    document.addEventListener('visibilitychange', function shown() {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', shown);
      then();
    });
  }
  document.addEventListener('visibilitychange', function () {
    if (!audio) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });

  // Input, queued for the game's next update: control * 2 + down. The
  // controls are the game's keys, numbered and named (by KeyboardEvent.code)
  // as the game lists them, then any other key and the pointer; the list
  // is read from the game once it runs (nameControls).
  var controls = {};
  var otherKey = -1, pointer = -1;
  var held = {};
  var events = [];
  var ended = false;
  function queue(control, down) {
    if (ended || control < 0 || watch.holdsInput()) return;   // over, not running yet, watching
    if (!!held[control] === down) return;
    held[control] = down;
    events.push(control * 2 + (down ? 1 : 0));
  }
  function controlOf(code) {
    return code in controls ? controls[code] : otherKey;
  }
  // A key is the control the player put it on (by default the game's own).
  function controlOfKey(code) {
    return controlOf(settings.controlCode(code));
  }
  // What starts again from the end card: the keys that choose or go back in
  // the game's menus.
  var againKeys = { Enter: true, NumpadEnter: true, Space: true, Escape: true };
  window.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;   // the browser's shortcuts
    if (settings.takesKey(e)) return;
    if (!document.getElementById('end').hidden) {
      if ((againKeys[e.code] || againKeys[settings.controlCode(e.code)]) && !e.repeat) {
        e.preventDefault();
        playAgain();
      }
      return;
    }
    var control = controlOfKey(e.code);
    if (control !== otherKey) e.preventDefault();   // arrows and Space must not scroll
    if (e.code === 'KeyF' && control === otherKey && !e.repeat) {
      toggleFullscreen();
      return;
    }
    // In full screen the browser takes Esc to leave it.
    if (e.code === 'Escape' && document.fullscreenElement) return;
    startAudio();
    if (!e.repeat) queue(control, true);
  });
  window.addEventListener('keyup', function (e) {
    if (settings.takesKey(e)) return;
    var control = controlOfKey(e.code);
    if (control !== otherKey) e.preventDefault();
    queue(control, false);
  });
  // Keys let go while the page had no focus (or in the settings) would
  // stay down for ever.
  function releaseKeys() {
    liftAllFingers();
    for (var control in held) if (held[control]) queue(Number(control), false);
  }
  window.addEventListener('blur', releaseKeys);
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
  var buttons = {};        // control: its button
  var fingers = {};       // pointer id: the control under it
  var fingersOn = {};     // control: how many fingers are on it
  function controlAt(x, y) {
    var element = document.elementFromPoint(x, y);
    var button = element && element.closest('.pad button[data-control]');
    return button && button.dataset.control in controls ? controls[button.dataset.control] : null;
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
  Array.prototype.forEach.call(document.querySelectorAll('.pad button[data-control]'),
    function (button) {
      button.addEventListener('pointerdown', function (e) {
        e.preventDefault();   // no focus, no emulated mouse events
        // Jump on the end card starts again, as Space does.
        if (ended && button.dataset.control === 'Space' &&
            !document.getElementById('end').hidden) {
          playAgain();
          return;
        }
        startAudio();
        var control = controlOf(button.dataset.control);
        if (control !== otherKey) moveFinger(e.pointerId, control);
      });
    });

  // The game's keys by their page codes, in the game's order; the touch
  // buttons name theirs the same way (data-control).
  function nameControls() {
    for (var i = 0; ; i++) {
      var code = Module._web_page_code(i);
      if (!code) break;
      controls[Module.UTF8ToString(code)] = i;
    }
    settings.controlsNamed(Object.keys(controls));
    otherKey = i;
    pointer = i + 1;
    Array.prototype.forEach.call(document.querySelectorAll('.pad button[data-control]'),
      function (button) { buttons[controls[button.dataset.control]] = button; });
  }
  // A finger's moves go to the button it went down on; what is under it
  // now is asked of the page.
  document.addEventListener('pointermove', function (e) {
    if (e.pointerId in fingers) moveFinger(e.pointerId, controlAt(e.clientX, e.clientY));
  });

  // The first standard gamepad: the left stick and the d-pad, the buttons
  // that jump and go back (by default the bottom face button, and Start and
  // Back), as the game's pad mapping reads them.
  function readPad() {
    if (!navigator.getGamepads || !document.hasFocus() || watch.holdsInput()) return null;
    var pads = navigator.getGamepads();
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p || !p.connected || p.mapping !== 'standard') continue;
      var b = function (n) { return p.buttons[n] && p.buttons[n].pressed ? 1 : 0; };
      var any = function (list) { return list.some(b) ? 1 : 0; };
      var axis = function (n) { return Math.round((p.axes[n] || 0) * 128); };
      var jump = any(settings.padButtons().jump), back = any(settings.padButtons().back);
      if (jump || back) startAudio();
      return [axis(0), axis(1), (b(15) - b(14)) * 128, (b(13) - b(12)) * 128, jump, back, 0];
    }
    return null;
  }

  // The game's code is fetched and compiled as the game starts to load,
  // while it downloads and beside the game's files, not after vexhold.js
  // has come and asked. A
  // host that sends it as another type than application/wasm gets it
  // compiled from its bytes instead.
  var code = null;
  function fetchCode() {
    return fetch('vexhold.wasm').then(function (response) {
      if (!response.ok) throw new Error('vexhold.wasm: ' + response.status + ' ' + response.statusText);
      return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response.clone())
        .catch(function () { return response.arrayBuffer().then(WebAssembly.compile); })
        : response.arrayBuffer().then(WebAssembly.compile);
    });
  }

  // The picture. The game's frame (800x600) is kept here; the canvas has the
  // device's pixels (devicePixelRatio), and each is drawn sharp-bilinear:
  // the frame scaled nearest-neighbour to the whole multiple at or above
  // the size, then one linear step down to it, so a pixel is one colour but
  // for at most one blended pixel at each edge, and no row or column is
  // dropped or doubled at any size. Below 1x each pixel is the average over
  // what it covers, which keeps the font readable. A GPU does it in WebGL
  // from a texture; where WebGL is missing or drawn on the CPU, the game's
  // code scales the frame (web_picture.cpp) into a 2D canvas. ?presenter=
  // webgl or 2d chooses (the tests prove both).
  var frameW = 800, frameH = 600;
  var image = new ImageData(frameW, frameH);
  var presenter = null;

  function choosePresenter(gl) {
    var asked = /[?&]presenter=(webgl|2d)(&|$)/.exec(location.search);
    if (asked ? asked[1] === 'webgl' : gl && !gl.software && !gl.hidden)
      return webglPresenter() || flatPresenter(gl);
    return flatPresenter(gl);
  }

  // What draws WebGL here (null without it): software where the renderer
  // names a CPU rasteriser (Chromium's SwiftShader, Mesa's llvmpipe);
  // hidden where it is called "Apple GPU" off Apple's systems: WebKitGTK
  // and WPE name every renderer so, and without a GPU draw with llvmpipe,
  // whose frame takes 6 ms and more to upload.
  function renderer(name) {
    stats.webglRenderer = name;
    return { software: /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i.test(name),
             hidden: name === 'Apple GPU' && !/Mac|iPhone|iPad|iPod/.test(navigator.platform) };
  }

  // The renderer's name, from a WebGL context made and let go at once; a
  // context alone costs the thread that makes it a tenth of a second and
  // more where WebGL is drawn on the CPU. Run as a worker's whole script.
  function rendererName() {
    var gl = null;
    try {
      gl = (typeof document === 'object' ? document.createElement('canvas')
        : new OffscreenCanvas(1, 1)).getContext('webgl');
    } catch (e) {}
    if (!gl) return null;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return name;
  }

  // Asked of a worker, so the page goes on meanwhile; where a worker has no
  // WebGL (no OffscreenCanvas, or none that draws WebGL there) or does not
  // answer, asked here.
  function askRenderer() {
    return new Promise(function (answer) {
      var worker = null, timer = 0;
      function stopWorker() {
        if (worker) worker.terminate();
        worker = null;
        clearTimeout(timer);
      }
      function here() {
        stopWorker();
        stats.webglAskedOf = 'page';
        var name = rendererName();
        answer(name === null ? null : renderer(name));
      }
      try {
        worker = new Worker(URL.createObjectURL(new Blob(
          ['postMessage((' + rendererName + ')())'], { type: 'text/javascript' })));
      } catch (e) {
        here();
        return;
      }
      worker.onmessage = function (e) {
        if (e.data === null) return here();
        stopWorker();
        stats.webglAskedOf = 'worker';
        answer(renderer(e.data));
      };
      worker.onerror = here;
      timer = setTimeout(here, 5000);
    });
  }

  // The canvas's pixels follow its box at the device's density; `resize`
  // is told the new size.
  function followBox(resize) {
    function resizeToBox() {
      var box = canvas.getBoundingClientRect();
      resize(box.width * devicePixelRatio, box.height * devicePixelRatio);
    }
    var observer = new ResizeObserver(function (entries) {
      var entry = entries[entries.length - 1];
      var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      if (box) resize(box.inlineSize, box.blockSize);
      else resizeToBox();
    });
    try {
      // Told of a new density too (zoom, another screen), in exact pixels.
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) {
      observer.observe(canvas);
      (function watchDensity() {
        matchMedia('(resolution: ' + devicePixelRatio + 'dppx)').addEventListener(
          'change', function () { resizeToBox(); watchDensity(); }, { once: true });
      })();
    }
  }

  function setCanvasSize(width, height) {
    width = Math.max(1, Math.round(width));
    height = Math.max(1, Math.round(height));
    if (canvas.width === width && canvas.height === height) return false;
    canvas.width = width;
    canvas.height = height;
    return true;
  }

  // The frame scaled by the game's code into a 2D canvas. WebKit's 2D
  // canvas is on the GPU too, llvmpipe here: willReadFrequently keeps it in
  // memory (putImageData of a frame then takes 0.3 ms where it took 11).
  // Chromium's SwiftShader takes the pixels fast but a canvas in memory
  // slowly. A low-latency (desynchronized) canvas took Chromium from 28 to
  // 39 frames a second in play; the others go on as before.
  function flatPresenter(gl) {
    var context = canvas.getContext('2d', { alpha: false, desynchronized: true,
                                            willReadFrequently: !!(gl && gl.hidden) });
    var frameAt = 0, pictureAt = 0, picture = null;
    var changed = null;   // frame rows not yet scaled: [first, last)
    var soon = 0, framed = false;
    // At a density the machine cannot draw (Chromium's 2D canvas drawn in
    // software at 2x in a 1920x1080 window: 2 to 3 frames a second), a
    // smaller canvas. When the presents (scaling and put) of 3 s, at least
    // 5 of them, took over 40 ms each on average (alone they would hold the
    // page under 25 frames a second), the canvas steps down to the next
    // whole multiple of the frame below its size, else to its CSS pixels;
    // never below those, never up again until its box changes. Timed on
    // the presents alone, a busy machine's slow frames do not count.
    // ?canvas=full keeps the device's pixels; ?presentcost=MS adds MS ms to
    // a present for each 800x600 pixels of the canvas (a slow machine).
    var keepFull = /[?&]canvas=full(&|$)/.test(location.search);
    var addedCost = /[?&]presentcost=(\d+(\.\d+)?)(&|$)/.exec(location.search);
    addedCost = addedCost ? Number(addedCost[1]) : 0;
    var box = null;                              // the canvas's box in device pixels
    var costSince = 0, costSum = 0, costCount = 0;
    function smaller() {
      var cssW = Math.round(box[0] / devicePixelRatio), cssH = Math.round(box[1] / devicePixelRatio);
      var k = Math.ceil(canvas.width / frameW) - 1;
      if (k >= 1 && k * frameW >= cssW && k * frameH >= cssH) return [k * frameW, k * frameH];
      return canvas.width > cssW ? [cssW, cssH] : null;
    }
    function presented(ms) {
      var now = performance.now();
      if (!costCount) costSince = now;
      costSum += ms;
      costCount += 1;
      if (now - costSince < 3000) return;
      var mean = costSum / costCount, enough = costCount >= 5;
      costCount = costSum = 0;
      stats.presentMs = Math.round(mean * 10) / 10;
      var size = enough && mean > 40 && !keepFull && smaller();
      if (!size) return;
      stats.canvasSteps += 1;
      sized(size[0], size[1]);
    }
    var sizedAnew = true;
    function sized(width, height) {
      if (!setCanvasSize(width, height)) return;
      sizedAnew = true;
      pictureAt = 0;   // made anew at the next draw, the whole frame
      picture = null;
      change(0, frameH);
      draw();
    }
    function change(first, last) {
      changed = changed ? [Math.min(changed[0], first), Math.max(changed[1], last)]
        : [first, last];
    }
    function draw() {
      // Nothing to show before the game's first frame (a black canvas is
      // what the page has then), and the game's code is not there before.
      if (!changed || !framed) return;
      var heap = Module.HEAPU8;
      if (!pictureAt) {
        frameAt = Module._web_picture_frame();
        pictureAt = Module._web_picture_resize(canvas.width, canvas.height);
        heap = Module.HEAPU8;   // grown, maybe, and the old one let go
        heap.set(image.data, frameAt);
        changed = [0, frameH];
      } else {
        heap.set(image.data.subarray(changed[0] * frameW * 4, changed[1] * frameW * 4),
                 frameAt + changed[0] * frameW * 4);
      }
      var start = performance.now();
      var span = Module._web_picture_scale(changed[0], changed[1] - changed[0]);
      changed = null;
      if (!span) return;
      if (!picture || picture.data.buffer !== Module.HEAPU8.buffer) {
        picture = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, pictureAt,
                                                      canvas.width * canvas.height * 4),
                                canvas.width, canvas.height);
      }
      var top = span >> 16, bottom = span & 0xffff;
      context.putImageData(picture, 0, 0, 0, top, canvas.width, bottom - top);
      if (addedCost) {
        var until = start + addedCost * canvas.width * canvas.height / (frameW * frameH);
        while (performance.now() < until) {}
      }
      // The first put at a size waits on the GPU process (90 to 270 ms in
      // Chromium's software canvas) whatever the size: not counted.
      if (sizedAnew) sizedAnew = false;
      else presented(performance.now() - start);
    }
    followBox(function (width, height) {
      width = Math.max(1, Math.round(width));
      height = Math.max(1, Math.round(height));
      if (box && box[0] === width && box[1] === height) return;
      box = [width, height];
      costCount = costSum = 0;   // measured anew at the new size
      sized(width, height);
    });
    return {
      name: '2d',
      upload: function (first, rows) {
        framed = true;
        change(first, first + rows);
      },
      // A picture made anew (the first frame) is scaled and put whole: in
      // a task of its own, after the game's, not in one long one with it.
      draw: function () {
        if (pictureAt) draw();
        else if (!soon) soon = setTimeout(function () { soon = 0; draw(); }, 0);
      },
    };
  }

  function webglPresenter() {
    var options = { alpha: false, antialias: false, depth: false, stencil: false,
                    premultipliedAlpha: false };
    var gl = canvas.getContext('webgl', options);
    if (!gl) return null;
    var vertexSource =
      'attribute vec2 corner;\n' +
      'void main() { gl_Position = vec4(corner, 0.0, 1.0); }\n';
    var fragmentSource =
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n' +
      'precision mediump float;\n#endif\n' +
      'uniform sampler2D frame;\n' +
      'uniform vec2 source;\n' +      // the frame's size
      'uniform vec2 target;\n' +      // the canvas's size
      'vec4 at(vec2 texel) { return texture2D(frame, texel / source); }\n' +
      'void main() {\n' +
      '  vec2 scale = target / source;\n' +
      '  vec2 texel = vec2(gl_FragCoord.x, target.y - gl_FragCoord.y) / scale;\n' +
      '  if (min(scale.x, scale.y) < 1.0) {\n' +
      '    vec2 q = 0.25 / scale;\n' +
      '    gl_FragColor = 0.25 * (at(texel + vec2(-q.x, -q.y)) + at(texel + vec2(q.x, -q.y)) +\n' +
      '                           at(texel + vec2(-q.x, q.y)) + at(texel + q));\n' +
      '    return;\n' +
      '  }\n' +
      // Nearest-neighbour to k times, linear from there: within a texel
      // the colour is flat but for the last 1/k of it on each side.
      '  vec2 k = ceil(scale - 0.001);\n' +
      '  vec2 centre = fract(texel) - 0.5;\n' +
      '  vec2 solid = 0.5 - 0.5 / k;\n' +
      '  vec2 f = (centre - clamp(centre, -solid, solid)) * k + 0.5;\n' +
      '  gl_FragColor = at(floor(texel) + f);\n' +
      '}\n';
    function shader(type, text) {
      var s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    }
    var program, texture, targetAt;
    function setUp() {
      program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, vertexSource));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fragmentSource));
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]),
                    gl.STATIC_DRAW);
      var corner = gl.getAttribLocation(program, 'corner');
      gl.enableVertexAttribArray(corner);
      gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
      texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, frameW, frameH, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                    image.data);
      gl.uniform2f(gl.getUniformLocation(program, 'source'), frameW, frameH);
      targetAt = gl.getUniformLocation(program, 'target');
      return true;
    }
    if (!setUp()) return null;
    // A lost context (the GPU reset, the tab put away) comes back empty.
    canvas.addEventListener('webglcontextlost', function (e) { e.preventDefault(); });
    canvas.addEventListener('webglcontextrestored', function () {
      if (setUp()) draw();
    });
    function draw() {
      if (gl.isContextLost()) return;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(targetAt, canvas.width, canvas.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    followBox(function (width, height) {
      if (setCanvasSize(width, height)) draw();
    });
    return {
      name: 'webgl',
      upload: function (first, rows) {
        if (gl.isContextLost()) return;
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, frameW, rows, gl.RGBA, gl.UNSIGNED_BYTE,
                         image.data.subarray(first * frameW * 4, (first + rows) * frameW * 4));
      },
      draw: draw,
    };
  }

  // The game's frame as it is, 800x600, as a PNG data URL: what the tests
  // and tools compare (the canvas on the screen is scaled).
  window.vexholdFrame = function () {
    var copy = document.createElement('canvas');
    copy.width = frameW;
    copy.height = frameH;
    copy.getContext('2d').putImageData(image, 0, 0);
    return copy.toDataURL('image/png');
  };

  window.Module = {
    instantiateWasm: function (imports, done) {
      code.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          done(instance, module);
        });
      }).catch(function (e) {
        fail('The game\'s code could not be loaded (' + e.message + ').');
      });
      return {};
    },
    print: function (line) {
      console.log(line);
      watch.traced(line);
    },
    printErr: function (line) {
      errors.push(line);
      console.warn(line);
    },
    // The game starts once its files are in and the picture has a presenter.
    preRun: [loadFiles, watch.prepare, function () {
      Module.addRunDependency('presenter');
      presenterChosen.then(function () { Module.removeRunDependency('presenter'); });
    }],
    onRuntimeInitialized: function () {
      nameControls();
      var args = watch.gameArgs(Module);
      if (!args) return;   // a recording refused: nothing runs
      show(null);
      runGame(args);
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
      setClockRate: setClockRate,
      holdClock: holdClock,
      releaseKeys: releaseKeys,
      startAudio: startAudio,
      // The rest of start-up in a task of its own.
      giveWay: function (wakeUp) {
        gameWaiting = true;
        setTimeout(function () {
          gameWaiting = false;
          wakeUp();
        }, 0);
      },
      nextFrame: function (wakeUp) {
        gameWaiting = true;
        requestAnimationFrame(function frame(timestamp) {
          // A hidden page gets a frame now and then in some browsers (one
          // a second in Firefox): the game stops until it is shown again,
          // in every browser, and the clock's cap keeps its return short.
          if (document.hidden) {
            whenShown(function () { requestAnimationFrame(frame); });
            return;
          }
          stats.animationFrames += 1;
          feedWorklet();
          var ticks = ticksAt(timestamp);
          stats.ticks += ticks;
          stats.maxTicks = Math.max(stats.maxTicks, ticks);
          gameWaiting = false;
          wakeUp(ticks);
        });
      },
      showFrame: function (rgba, updates, first, rows) {
        var from = first * frameW * 4, to = (first + rows) * frameW * 4;
        image.data.set(rgba.subarray(from, to), from);
        presenter.upload(first, rows);
        presenter.draw();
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

  settings.start(Module.page);

  function gameEnded(status) {
    if (ended) return;
    ended = true;
    stats.ended = true;
    if (audio) audio.suspend();
    if (watch.over(status)) return;
    if (status === 0) show('end');
    else fail(errors.join('\n') || 'The game stopped with status ' + status + '.');
  }

  // The game's main with its command line. Its stack is put aside at every
  // frame (ASYNCIFY), so only an asynchronous call sees it return: Exit in
  // the menu ends it with status 0.
  // `more`: recording the session, or playing a recording.
  function runGame(more) {
    var args = ['vexhold', '--data', '/game'].concat(trace ? [] : ['--quiet'], more);
    var argv = Module._malloc(4 * (args.length + 1));
    args.forEach(function (arg, i) {
      Module.HEAP32[(argv >> 2) + i] = Module.allocateUTF8(arg);
    });
    Module.HEAP32[(argv >> 2) + args.length] = 0;
    // exit() (a failed start-up) while main runs throws its status, here or
    // in the promise when main had already given way once; the runtime is
    // kept alive meanwhile, so onExit is not called for it.
    function stopped(e) {
      if (e && e.name === 'ExitStatus') gameEnded(e.status);
      else if (!ended) fail('The game stopped: ' + e);
    }
    var returned;
    try {
      returned = Module.ccall('main', 'number', ['number', 'number'], [args.length, argv],
                              { async: true });
    } catch (e) {
      stopped(e);
      return;
    }
    Promise.resolve(returned).then(gameEnded, stopped);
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

  // The page is painted before the game starts to load: its first paint
  // then waits for none of the game's downloads, compiling or start-up,
  // and the presenter's WebGL question (which also keeps the GPU busy) is
  // asked once the page is on the screen. A browser without paint timing
  // goes on after its first animation frame; a tab opened in the back,
  // which paints nothing until it is shown, after three seconds.
  var presenterChosen = null;
  function startGame() {
    if (presenterChosen) return;
    code = fetchCode();
    presenterChosen = askRenderer().then(function (gl) {
      presenter = choosePresenter(gl);
      stats.presenter = presenter.name;
    });
    presenterChosen.catch(function (e) {
      fail('The game\'s picture could not be set up (' + e.message + ').');
    });
    var script = document.createElement('script');
    script.src = 'vexhold.js';
    script.onerror = function () { fail('The game\'s code could not be loaded (vexhold.js).'); };
    document.body.appendChild(script);
  }
  if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes &&
      PerformanceObserver.supportedEntryTypes.indexOf('paint') >= 0) {
    new PerformanceObserver(function (list, observer) {
      if (!list.getEntriesByName('first-contentful-paint').length) return;
      observer.disconnect();
      setTimeout(startGame, 0);
    }).observe({ type: 'paint', buffered: true });
  } else {
    requestAnimationFrame(function () { setTimeout(startGame, 0); });
  }
  setTimeout(startGame, 3000);
})();
