'use strict';
// A publisher's sound as the service reports it: every 10 ms block counted, and the loudness,
// found from a few packets out of every few, what decoding every packet gives.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { makeSoundMeter, measureSound } = require('../services/conference-media');
const { blockEnergy } = require('../lib/rtp');

const OpusScript = require(path.join(__dirname, '..', 'node_modules', 'opusscript'));

function tonePackets(amplitude, count) {
  const encoder = new OpusScript(48000, 1, OpusScript.Application.VOIP);
  const packets = [];
  for (let p = 0; p < count; p++) {
    const pcm = new Int16Array(960);
    for (let i = 0; i < 960; i++) pcm[i] = Math.round(amplitude * 32767 * Math.sin(2 * Math.PI * 440 * (p * 960 + i) / 48000));
    packets.push(Buffer.from(encoder.encode(Buffer.from(pcm.buffer), 960)));
  }
  encoder.delete();
  return packets;
}

function loudestDecodingAll(packets) {
  const decoder = new OpusScript(48000, 1, OpusScript.Application.VOIP);
  let loudest = 0;
  for (const packet of packets) {
    const pcm = decoder.decode(packet);
    loudest = Math.max(loudest, blockEnergy(new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length >> 1)).loudest);
  }
  decoder.delete();
  return loudest;
}

test('the sound meter counts every block and finds the loudness decoding all packets gives', () => {
  for (const amplitude of [0.3, 0.05]) {
    const packets = tonePackets(amplitude, 200);
    const meter = makeSoundMeter();
    const got = { audioFrames: 0, audioRms: 0 };
    for (const packet of packets) measureSound(meter, got, packet);
    meter.decoder.delete();
    assert.strictEqual(got.audioFrames, 400, '20 ms packets are two blocks each');
    const all = loudestDecodingAll(packets);
    assert.ok(Math.abs(got.audioRms - all) / all < 0.05, `tone at ${amplitude}: ${got.audioRms} against ${Math.round(all)}`);
  }
});

test('packets that do not decode are counted by what they say and end nothing', () => {
  const meter = makeSoundMeter();
  const got = { audioFrames: 0, audioRms: 0 };
  for (let i = 0; i < 3; i++) measureSound(meter, got, Buffer.from([8 << 3, 0xff, 0xff, 0xff]));
  measureSound(meter, got, Buffer.alloc(0));
  assert.strictEqual(got.audioFrames, 3);
  if (meter.decoder) meter.decoder.delete();
});
