'use strict';
// The benchmark picture, the same bytes as the native benchmark makes: a bright 16-pixel bar
// moving 8 pixels per frame over a panning noise texture (I420, as one Uint8Array per frame).
(function (root) {
  let noise = null;
  function noiseTable() {
    if (noise) return noise;
    noise = new Uint8Array(2048 * 1024);
    let x = 12345;
    for (let i = 0; i < noise.length; i++) {
      x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
      noise[i] = 20 + ((x >>> 24) % 40);
    }
    return noise;
  }
  function picture(width, height, index) {
    const n = noiseTable();
    const cw = (width + 1) >> 1, ch = (height + 1) >> 1;
    const frame = new Uint8Array(width * height + 2 * cw * ch);
    frame.fill(128, width * height);
    const span = width > 16 ? width - 16 : 1;
    const x0 = (index * 8) % span;
    const x1 = Math.min(x0 + 16, width);
    const pan = (index * 4) % 512;
    for (let y = 0; y < height; y++) {
      const row = y * width;
      const src = (y % 1024) * 2048 + pan;
      for (let x = 0; x < width; x++) frame[row + x] = x >= x0 && x < x1 ? 235 : n[src + x];
    }
    return frame;
  }
  const api = { picture, frameCount: 128 };  // the pan comes round without a seam
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.texture = api;
})(this);
