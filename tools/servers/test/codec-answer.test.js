'use strict';
// The answer's video codecs: those the service forwards, in the offer's order.
const test = require('node:test');
const assert = require('node:assert');
const { videoCodecOrder } = require('../services/conference-media');

const offer = (...videoLines) => ['v=0', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=rtpmap:111 opus/48000/2',
  ...videoLines].join('\r\n');

test('the offer order picks the video codec', () => {
  const cases = [
    ['H.264 first', offer('m=video 9 UDP/TLS/RTP/SAVPF 102 96', 'a=rtpmap:102 H264/90000', 'a=rtpmap:96 VP8/90000'), ['H264', 'VP8']],
    ['VP8 first', offer('m=video 9 UDP/TLS/RTP/SAVPF 96 102', 'a=rtpmap:96 VP8/90000', 'a=rtpmap:102 H264/90000'), ['VP8', 'H264']],
    ['an unforwarded codec before H.264', offer('m=video 9 UDP/TLS/RTP/SAVPF 98 102', 'a=rtpmap:98 VP9/90000',
      'a=rtpmap:102 h264/90000'), ['H264']],
    ['two video sections, H.264 first', offer('m=video 9 UDP/TLS/RTP/SAVPF 102 96', 'a=rtpmap:102 H264/90000',
      'a=rtpmap:96 VP8/90000', 'm=video 9 UDP/TLS/RTP/SAVPF 96', 'a=rtpmap:96 VP8/90000'), ['H264', 'VP8']],
    ['no video section', offer(), ['VP8']],
    ['no offer', '', ['VP8']],
  ];
  for (const [name, sdp, want] of cases) assert.deepStrictEqual(videoCodecOrder(sdp), want, name);
});
