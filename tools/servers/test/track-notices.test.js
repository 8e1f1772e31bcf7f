'use strict';
// Which ssrcs a track notice names: the ones the sender of the section puts on the wire, so a
// client can tell whose sound a received stream carries (its speaker levels go by them).
const test = require('node:test');
const assert = require('node:assert');
const { noticeSsrcs } = require('../services/conference-media');

const sdp = (ssrc) => ['v=0', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=mid:0', 'a=rtpmap:111 opus/48000/2',
  `a=ssrc:${ssrc} cname:x`, 'm=video 9 UDP/TLS/RTP/SAVPF 96', 'a=mid:1', 'a=rtpmap:96 VP8/90000', `a=ssrc:${ssrc + 1} cname:x`].join('\r\n');

test('a publication names what its offer sends; a subscription what the answer sends', () => {
  const offer = sdp(1000), answer = sdp(5000);
  assert.deepStrictEqual(noticeSsrcs('publish', offer, answer, 0), ['1000']);
  assert.deepStrictEqual(noticeSsrcs('subscribe', offer, answer, 0), ['5000']);
  assert.deepStrictEqual(noticeSsrcs('subscribe', offer, answer, 1), ['5001']);
});

test('a notice without an answer or for an unknown section names none it cannot know', () => {
  assert.deepStrictEqual(noticeSsrcs('subscribe', sdp(1000), '', 0), ['1000']);
  assert.deepStrictEqual(noticeSsrcs('subscribe', sdp(1000), sdp(5000), 7), []);
  assert.deepStrictEqual(noticeSsrcs('publish', '', '', 0), []);
});
