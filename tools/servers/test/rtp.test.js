'use strict';
// What the forwarding reads from RTP payloads: picture sizes of key frames, payload types of an
// offer, audio energy. Sequence parameter sets and VP8 key frame headers are real encoders'.
const test = require('node:test');
const assert = require('node:assert');
const { pictureSize, sections, blockEnergy, opusDurationMs } = require('../lib/rtp');

const hex = (s) => Buffer.from(s.replace(/ /g, ''), 'hex');
const SPS_BASELINE_640x360 = '6742c01e8c8d405017fcb00f08846a';
const SPS_BASELINE_1280x720 = '6742c01f8c8d402802dd00f08846a0';
const SPS_HIGH_640x360 = '67640016acd940a02ff97011000003000100000300020f162d96';
const SPS_HIGH_1280x720 = '6764001facd9405005bb011000000300100000030020f1831960';
const VP8_KEY_640x360 = '30b3009d012a800268010047';
const VP8_KEY_1280x720 = 'b0fa019d012a0005d00200c7';

test('picture size of key frames, none from other packets', () => {
  const cases = [
    ['H.264 baseline, cropped height', 'H264', hex(SPS_BASELINE_640x360), { width: 640, height: 360 }],
    ['H.264 baseline 720p', 'H264', hex(SPS_BASELINE_1280x720), { width: 1280, height: 720 }],
    ['H.264 high, emulation prevention bytes', 'H264', hex(SPS_HIGH_640x360), { width: 640, height: 360 }],
    ['H.264 high 720p', 'H264', hex(SPS_HIGH_1280x720), { width: 1280, height: 720 }],
    ['H.264 aggregation packet with the set after another unit', 'H264',
      Buffer.concat([hex('18 0002 0901'), Buffer.from([0, SPS_HIGH_1280x720.length / 2]), hex(SPS_HIGH_1280x720)]),
      { width: 1280, height: 720 }],
    ['H.264 first fragment of the set', 'H264', Buffer.concat([hex('7c 87'), hex(SPS_BASELINE_640x360).subarray(1)]),
      { width: 640, height: 360 }],
    ['H.264 later fragment', 'H264', Buffer.concat([hex('7c 07'), hex(SPS_BASELINE_640x360).subarray(1)]), null],
    ['H.264 slice', 'H264', hex('65 88 84 00 33'), null],
    ['H.264 truncated set', 'H264', hex(SPS_HIGH_640x360).subarray(0, 6), null],
    ['VP8 key frame, short descriptor', 'VP8', Buffer.concat([hex('10'), hex(VP8_KEY_640x360)]), { width: 640, height: 360 }],
    ['VP8 key frame, 15-bit picture id', 'VP8', Buffer.concat([hex('90 80 8123'), hex(VP8_KEY_1280x720)]),
      { width: 1280, height: 720 }],
    ['VP8 key frame, picture id, index and key index', 'VP8', Buffer.concat([hex('90 f0 12 05 20'), hex(VP8_KEY_1280x720)]),
      { width: 1280, height: 720 }],
    ['VP8 inter frame', 'VP8', Buffer.concat([hex('10'), hex('31'), hex(VP8_KEY_640x360).subarray(1)]), null],
    ['VP8 continuation packet', 'VP8', Buffer.concat([hex('00'), hex(VP8_KEY_640x360)]), null],
    ['VP8 too short', 'VP8', hex('10 30 b3 00 9d'), null],
    ['other codec', 'OPUS', hex(VP8_KEY_640x360), null],
    ['empty payload', 'H264', Buffer.alloc(0), null],
  ];
  for (const [name, codec, payload, size] of cases) assert.deepStrictEqual(pictureSize(codec, payload), size, name);
});

test('sections of an offer: mids, directions, ssrcs and payload types by name', () => {
  const sdp = ['v=0', 'm=audio 9 UDP/TLS/RTP/SAVPF 111 63', 'a=inactive', 'a=rtpmap:111 opus/48000/2',
    'a=rtpmap:63 red/48000/2', 'a=mid:0', 'a=ssrc:11 cname:x', 'a=ssrc:11 msid:s t',
    'm=video 0 UDP/TLS/RTP/SAVPF 102 96 97', 'a=mid:1', 'a=sendonly', 'a=rtpmap:102 H264/90000',
    'a=rtpmap:96 VP8/90000', 'a=rtpmap:97 rtx/90000', 'a=ssrc:21 cname:x', 'a=ssrc:22 cname:x'].join('\r\n');
  const got = sections(sdp).map((x) => ({ kind: x.kind, mid: x.mid, direction: x.direction, ssrcs: x.ssrcs, codecs: [...x.codecs] }));
  assert.deepStrictEqual(got, [
    { kind: 'audio', mid: '0', direction: 'inactive', ssrcs: ['11'], codecs: [[111, 'OPUS'], [63, 'RED']] },
    { kind: 'video', mid: '1', direction: 'sendonly', ssrcs: ['21', '22'], codecs: [[102, 'H264'], [96, 'VP8'], [97, 'RTX']] },
  ]);
});

test('energy is the loudest 10 ms block of a packet', () => {
  const samples = new Int16Array(960);
  samples.fill(1000, 0, 480);
  for (let i = 480; i < 960; i++) samples[i] = i % 2 ? 3000 : -3000;
  assert.deepStrictEqual(blockEnergy(samples), { loudest: 3000, blocks: 2 });
  assert.deepStrictEqual(blockEnergy(new Int16Array(100)), { loudest: 0, blocks: 0 });
});

test('an Opus packet plays for what its table of contents says', () => {
  const cases = [
    [[1 << 3], 20], // SILK narrowband 20 ms, one frame
    [[8 << 3], 10], // SILK wideband 10 ms
    [[(3 << 3) | 1], 120], // SILK 60 ms, two frames
    [[(13 << 3) | 2], 40], // hybrid 20 ms, two frames of their own sizes
    [[(16 << 3)], 2.5], // CELT 2.5 ms
    [[(31 << 3) | 3, 0x06], 120], // CELT 20 ms, six frames counted
    [[(31 << 3) | 3, 0x07], 0], // over 120 ms: not a packet
    [[(31 << 3) | 3], 0], // frame count missing
    [[], 0],
  ];
  for (const [bytes, ms] of cases) assert.strictEqual(opusDurationMs(Buffer.from(bytes)), ms, `packet ${bytes}`);
});
