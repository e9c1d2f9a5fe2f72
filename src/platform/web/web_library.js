// The web platform's JavaScript side, linked into the game with
// --js-library. Thin: each call hands over to the page (Module.page, set up
// by web/vexhold-page.js), which owns the canvas, the clock, the events and
// the audio.
mergeInto(LibraryManager.library, {
  // Sleeps until the next animation frame (the game's wasm stack is put
  // aside by ASYNCIFY) and returns the 60 Hz ticks that frame brings.
  web_frame_ticks_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.nextFrame(wakeUp);
    });
  },

  // Gives the page a turn: what start-up does next runs in a task of its
  // own, so its heavy steps hold the page in several short tasks, not one.
  web_give_way: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.giveWay(wakeUp);
    });
  },

  web_show_frame: function (rgba, updates, first, rows) {
    Module.page.showFrame(HEAPU8.subarray(rgba, rgba + 800 * 600 * 4), updates, first, rows);
  },

  web_take_events: function (into, room) {
    var queue = Module.page.events;
    var n = Math.min(room, queue.length);
    for (var i = 0; i < n; i++) HEAP32[(into >> 2) + i] = queue[i];
    queue.splice(0, n);
    return n;
  },

  web_read_pad: function (into) {
    var pad = Module.page.readPad();
    if (!pad) return 0;
    for (var i = 0; i < 7; i++) HEAP32[(into >> 2) + i] = pad[i];
    return 1;
  },

  web_note_scene: function (name) {
    Module.page.sceneEntered(UTF8ToString(name));
  },

  web_note_track: function (track) {
    Module.page.trackStarted(track);
  },
});
