'use strict';
// The sections of an offer as the service reads them.
const test = require('node:test');
const assert = require('node:assert');
const { sections } = require('../lib/sdp');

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
