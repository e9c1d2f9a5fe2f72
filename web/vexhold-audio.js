// The page's sound on the audio thread: the page mixes the game's music
// ahead (vexhold-page.js) and posts it here in blocks, which play in order.
// This side sets the pace: each block played is a message to the page,
// which answers with more, so the music goes on at the audio's own rate
// however few animation frames the page gets. A stall of the page's thread
// shorter than what is queued is no gap; a block missing when it is due
// is one, told to the page with the frames played silent.
'use strict';

class VexholdSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];     // interleaved stereo Float32Arrays, oldest first
    this.at = 0;          // frames of the first block already played
    this.started = false;
    this.taken = 0;       // frames of the page's blocks played
    this.gaps = 0;
    this.silent = 0;      // frames played silent for want of a block
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.started = true;
    };
  }

  tell() {
    this.port.postMessage({ taken: this.taken, gaps: this.gaps, silent: this.silent });
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    let i = 0, finished = false;
    while (i < left.length && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(left.length - i, block.length / 2 - this.at);
      for (let j = 0; j < n; j++) {
        left[i + j] = block[2 * (this.at + j)];
        right[i + j] = block[2 * (this.at + j) + 1];
      }
      i += n;
      this.at += n;
      this.taken += n;
      if (this.at * 2 >= block.length) {
        this.blocks.shift();
        this.at = 0;
        finished = true;
      }
    }
    if (i < left.length) {
      left.fill(0, i);
      right.fill(0, i);
      if (this.started) {
        this.gaps += 1;
        this.silent += left.length - i;
        finished = true;
      }
    }
    if (finished) this.tell();
    return true;
  }
}

registerProcessor('vexhold-sound', VexholdSound);
