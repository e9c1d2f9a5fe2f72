// The page's sound on the audio thread: the page mixes the game's music a
// little ahead (vexhold-page.js) and posts it here in blocks, which play in
// order, so a stall of the page's own thread shorter than what is queued is
// no gap in the music. A block missing when it is due is a gap, told to
// the page.
'use strict';

class VexholdSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];     // interleaved stereo Float32Arrays, oldest first
    this.at = 0;          // frames of the first block already played
    this.started = false;
    this.gaps = 0;
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.started = true;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    let i = 0;
    while (i < left.length && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(left.length - i, block.length / 2 - this.at);
      for (let j = 0; j < n; j++) {
        left[i + j] = block[2 * (this.at + j)];
        right[i + j] = block[2 * (this.at + j) + 1];
      }
      i += n;
      this.at += n;
      if (this.at * 2 >= block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    if (i < left.length) {
      left.fill(0, i);
      right.fill(0, i);
      if (this.started) this.port.postMessage(++this.gaps);
    }
    return true;
  }
}

registerProcessor('vexhold-sound', VexholdSound);
