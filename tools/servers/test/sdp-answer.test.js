'use strict';
// The service's own answers to the clients' offers: what each kind of offer gets back (codecs,
// directions, BUNDLE, the forwarder's ICE-lite credentials, fingerprint and candidates, the
// outlets' ssrcs and streams), read back with the same parser the service reads offers with.
const test = require('node:test');
const assert = require('node:assert');
const { buildAnswer } = require('../lib/sdp-answer');
const { sections, bundleGroups } = require('../lib/sdp');

const FINGERPRINT = 'sha-256 0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9';
const local = (kind, outlets = new Map()) => ({ kind, origin: { id: 42, version: 3 }, ufrag: 'fwdU', pwd: 'fwdPasswordOf22chars..',
  fingerprint: FINGERPRINT, outlets, candidates: [{ address: '127.0.0.1', port: 40000 }, { address: '192.0.2.2', port: 40000 }] });

const transport = ['a=ice-ufrag:cliU', 'a=ice-pwd:clientPasswordOf22chars', `a=fingerprint:${FINGERPRINT}`, 'a=setup:actpass'];
const audio = (mid, direction, { port = 9, extra = [] } = {}) => [`m=audio ${port} UDP/TLS/RTP/SAVPF 96 63`, 'c=IN IP4 0.0.0.0',
  ...transport, `a=mid:${mid}`, 'a=extmap:1 urn:ietf:params:rtp-hdrext:sdes:mid', 'a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time',
  `a=${direction}`, 'a=rtcp-mux', 'a=rtpmap:96 OPUS/48000/2', 'a=fmtp:96 minptime=10;useinbandfec=1',
  'a=rtcp-fb:96 transport-cc', 'a=rtpmap:63 red/48000/2', 'a=fmtp:63 96/96', ...extra];
const video = (mid, direction, codecs, { port = 9, extra = [] } = {}) => {
  const lines = [];
  const pts = [];
  for (const [pt, name, fmtp] of codecs) {
    pts.push(pt);
    lines.push(`a=rtpmap:${pt} ${name}/90000`);
    if (name !== 'rtx') lines.push(`a=rtcp-fb:${pt} nack`, `a=rtcp-fb:${pt} nack pli`, `a=rtcp-fb:${pt} ccm fir`, `a=rtcp-fb:${pt} goog-remb`);
    if (fmtp) lines.push(`a=fmtp:${pt} ${fmtp}`);
  }
  return [`m=video ${port} UDP/TLS/RTP/SAVPF ${pts.join(' ')}`, 'c=IN IP4 0.0.0.0', ...transport, `a=mid:${mid}`,
    'a=extmap:1 urn:ietf:params:rtp-hdrext:sdes:mid', `a=${direction}`, 'a=rtcp-mux', 'a=rtcp-rsize', ...lines, ...extra];
};
const H264 = 'packetization-mode=1;profile-level-id=42e01f;level-asymmetry-allowed=1';
const CAMERA = [[97, 'VP8'], [98, 'rtx', 'apt=97'], [99, 'H264', H264], [100, 'rtx', 'apt=99']];
const offer = (group, ...media) => ['v=0', 'o=- 1 1 IN IP4 0.0.0.0', 's=-', 't=0 0', ...(group ? [`a=group:BUNDLE ${group}`] : []),
  ...media.flat()].join('\r\n') + '\r\n';

const lines = (sdp) => sdp.split('\r\n');
const sectionText = (sdp, mid) => {
  const all = sdp.split(/\r\n(?=m=)/);
  return all.find((x) => x.includes(`\r\na=mid:${mid}\r\n`)) || '';
};

test('answers per kind of offer: codecs, directions, BUNDLE and rejections', () => {
  const cases = [
    { name: 'a camera published, VP8 first', kind: 'publish', sdp: offer('0 1', audio('0', 'sendonly'), video('1', 'sendonly', CAMERA)),
      bundle: [['0', '1']], want: [{ mid: '0', port: 40000, direction: 'recvonly', codecs: [[96, 'OPUS']] },
        { mid: '1', port: 40000, direction: 'recvonly', codecs: [[97, 'VP8'], [99, 'H264']] }] },
    { name: 'H.264 first keeps its order', kind: 'publish',
      sdp: offer('0', video('0', 'sendrecv', [[99, 'H264', H264], [97, 'VP8'], [101, 'VP9']])),
      bundle: [['0']], want: [{ mid: '0', port: 40000, direction: 'recvonly', codecs: [[99, 'H264'], [97, 'VP8']] }] },
    { name: 'a subscription receives from its outlets; a section without one is inactive', kind: 'subscribe',
      outlets: new Map([['0', { ssrc: 1111, cname: 'c', streamId: 'forward-x', trackId: 't0' }]]),
      sdp: offer('0 1', audio('0', 'recvonly'), video('1', 'recvonly', CAMERA)), bundle: [['0', '1']],
      want: [{ mid: '0', port: 40000, direction: 'sendonly', codecs: [[96, 'OPUS']], ssrcs: ['1111'] },
        { mid: '1', port: 40000, direction: 'inactive', codecs: [[97, 'VP8'], [99, 'H264']] }] },
    { name: 'a section the client keeps inactive stays bundled; one it took out is rejected', kind: 'publish',
      sdp: offer('0 2', audio('0', 'inactive'), audio('1', 'sendonly', { port: 0 }), video('2', 'sendonly', CAMERA)),
      bundle: [['0', '2']], want: [{ mid: '0', port: 40000, direction: 'inactive', codecs: [[96, 'OPUS']] },
        { mid: '1', port: 0, direction: 'inactive', codecs: [] },
        { mid: '2', port: 40000, direction: 'recvonly', codecs: [[97, 'VP8'], [99, 'H264']] }] },
    { name: 'nothing forwardable is rejected: VP9 alone, H.264 in single NAL mode, data', kind: 'publish',
      sdp: offer('0 1 2 3', audio('0', 'sendonly'), video('1', 'sendonly', [[101, 'VP9']]),
        video('2', 'sendonly', [[99, 'H264', 'packetization-mode=0;profile-level-id=42e01f']]),
        ['m=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'c=IN IP4 0.0.0.0', ...transport, 'a=mid:3', 'a=sctp-port:5000']),
      bundle: [['0']], want: [{ mid: '0', port: 40000, direction: 'recvonly', codecs: [[96, 'OPUS']] },
        { mid: '1', port: 0, direction: 'inactive', codecs: [] }, { mid: '2', port: 0, direction: 'inactive', codecs: [] },
        { mid: '3', port: 0, direction: 'inactive', codecs: [] }] },
    { name: 'no BUNDLE offered, none answered', kind: 'publish', sdp: offer(null, audio('a', 'sendonly')),
      bundle: [], want: [{ mid: 'a', port: 40000, direction: 'recvonly', codecs: [[96, 'OPUS']] }] },
  ];
  for (const c of cases) {
    const { sdp } = buildAnswer(c.sdp, local(c.kind, c.outlets));
    const got = sections(sdp).map((s) => {
      const row = { mid: s.mid, port: s.port, direction: s.direction, codecs: [...s.codecs] };
      if (s.ssrcs.length) row.ssrcs = s.ssrcs;
      return row;
    });
    assert.deepStrictEqual(got, c.want, c.name);
    assert.deepStrictEqual(bundleGroups(sdp), c.bundle, c.name);
    assert.strictEqual(sections(sdp).length, sections(c.sdp).length, `${c.name}: one answered section per offered one`);
  }
});

test('each kept section carries the forwarder\'s ICE-lite transport and what the offer asked of it', () => {
  const sdp = buildAnswer(offer('0 1', audio('0', 'sendonly'), video('1', 'sendonly', CAMERA)), local('publish')).sdp;
  const head = sdp.split(/\r\nm=/)[0];
  assert.match(head, /\r\na=ice-lite(\r\n|$)/);
  assert.match(head, /^v=0\r\no=- 42 3 IN IP4 0\.0\.0\.0\r\ns=-\r\nt=0 0\r\n/);
  for (const mid of ['0', '1']) {
    const text = lines(sectionText(sdp, mid));
    for (const want of ['a=ice-ufrag:fwdU', 'a=ice-pwd:fwdPasswordOf22chars..', `a=fingerprint:${FINGERPRINT}`, 'a=setup:passive',
      'a=rtcp-mux', 'a=extmap:1 urn:ietf:params:rtp-hdrext:sdes:mid', 'c=IN IP4 127.0.0.1',
      'a=candidate:1 1 udp 2130706431 127.0.0.1 40000 typ host', 'a=candidate:2 1 udp 2130706175 192.0.2.2 40000 typ host',
      'a=end-of-candidates']) assert.ok(text.includes(want), `section ${mid} lacks ${want}`);
    assert.ok(!text.some((l) => l.includes('abs-send-time')), 'an extension nothing forwards is not answered');
  }
  const audioText = lines(sectionText(sdp, '0'));
  assert.ok(audioText.includes('a=fmtp:96 minptime=10;useinbandfec=1'));
  assert.ok(!audioText.some((l) => /^a=rtcp-fb/.test(l) || /red/.test(l)), 'no feedback or RED for sound');
  assert.ok(!audioText.includes('a=rtcp-rsize'), 'rtcp-rsize only where offered');
  const videoText = lines(sectionText(sdp, '1'));
  for (const pt of [97, 99]) {
    assert.deepStrictEqual(videoText.filter((l) => l.startsWith(`a=rtcp-fb:${pt} `)),
      [`a=rtcp-fb:${pt} nack`, `a=rtcp-fb:${pt} nack pli`, `a=rtcp-fb:${pt} ccm fir`]);
  }
  assert.ok(videoText.includes('a=fmtp:99 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f'));
  assert.ok(videoText.includes('a=rtcp-rsize'));
});

test('a subscription names each outlet\'s ssrc and stream, audio and video of a stream under one id', () => {
  const outlets = new Map([['0', { ssrc: 1111, cname: 'zuv-s', streamId: 'forward-p1', trackId: 'forward-p1-audio-0' }],
    ['1', { ssrc: 2222, cname: 'zuv-s', streamId: 'forward-p1', trackId: 'forward-p1-video-1' }]]);
  const sdp = buildAnswer(offer('0 1', audio('0', 'recvonly'), video('1', 'recvonly', CAMERA)), local('subscribe', outlets)).sdp;
  for (const [mid, ssrc, track] of [['0', 1111, 'forward-p1-audio-0'], ['1', 2222, 'forward-p1-video-1']]) {
    const text = lines(sectionText(sdp, mid));
    for (const want of ['a=sendonly', `a=msid:forward-p1 ${track}`, `a=ssrc:${ssrc} cname:zuv-s`, `a=ssrc:${ssrc} msid:forward-p1 ${track}`])
      assert.ok(text.includes(want), `section ${mid} lacks ${want}`);
  }
});

test('the DTLS role and the transport come from the offer or its session part', () => {
  const sessionLevel = ['v=0', 'o=- 1 1 IN IP4 0.0.0.0', 's=-', 't=0 0', 'a=group:BUNDLE 0', ...transport.slice(0, 3), 'a=setup:active',
    'm=audio 9 UDP/TLS/RTP/SAVPF 96', 'a=mid:0', 'a=sendonly', 'a=rtpmap:96 opus/48000/2'].join('\r\n');
  const [section] = sections(sessionLevel);
  assert.deepStrictEqual([section.ufrag, section.pwd, section.fingerprint, section.setup],
    ['cliU', 'clientPasswordOf22chars', FINGERPRINT, 'active']);
  assert.ok(lines(buildAnswer(sessionLevel, local('publish')).sdp).includes('a=setup:passive'));
  const passive = offer('0', audio('0', 'sendonly')).replace('a=setup:actpass', 'a=setup:passive');
  assert.throws(() => buildAnswer(passive, local('publish')), /DTLS role "a=setup:passive"/);
  assert.throws(() => buildAnswer('v=0\r\ns=-\r\n', local('publish')), /no media section/);
});
