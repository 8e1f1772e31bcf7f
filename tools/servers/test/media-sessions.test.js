'use strict';
// A publication and a subscription as the media side runs them over the forwarder: the real
// client's offers answered on the forwarder's transport, the feeds and outlets it is told, the
// ssrc a subscription's answer announces being the one the forwarder sends from and the one the
// track notice names, a section made inactive stopped, the controls' figures from its stats.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const media = require('../services/conference-media');
const { sections } = require('../lib/sdp');

const offers = require('../testing/client-offers.json');
const FAKE = path.join(__dirname, '..', 'testing', 'fake-forwarder.js');
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function mediaSide() {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-media-')), 'requests.jsonl');
  process.env.FAKE_FORWARDER_LOG = log;
  const routes = new Map();
  const resets = [];
  const ctx = { forwarderPath: FAKE, onReset: (hook) => resets.push(hook),
    control: { get: (route, fn) => routes.set(`GET ${route}`, fn), post: (route, fn) => routes.set(`POST ${route}`, fn) } };
  await media.register(ctx);
  const requests = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').trim().split('\n').map(JSON.parse) : []);
  const client = (participantId) => {
    const sent = [];
    return { sent, session: { participantId, socket: { emit: (event, data) => sent.push([event, data]) } } };
  };
  const call = (route, body) => new Promise((resolve) => routes.get(route)({ body }, { json: resolve }));
  return { ctx, requests, client, call, reset: () => resets.forEach((hook) => hook()) };
}

async function until(what, check) {
  for (let i = 0; i < 100; i++) {
    const got = check();
    if (got) return got;
    await wait(20);
  }
  throw new Error(`waited in vain for ${what}`);
}

const answerOf = (c) => c.sent.filter(([, d]) => d.status === 'soac').map(([, d]) => d.data.sdp).pop();

test('a publication and a subscription on the forwarder, from the real client\'s offers', { timeout: 20000 }, async () => {
  const side = await mediaSide();
  const { onRequest } = side.ctx.conferenceMedia;
  try {
    // The publisher: its transport opened with its own credentials, its feeds from what it sends.
    const alice = side.client('p-a');
    onRequest(alice.session, 'publish', [{ media: { audio: { source: 'mic' }, video: { source: 'camera' } } }], ['ok', { id: 'pub1' }]);
    const infos = [{ stream_id: 'cam', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1 }];
    onRequest(alice.session, 'soac', [{ id: 'pub1', signaling: { type: 'offer', sdp: offers.publish, offer_type: 'new', stream_infos: infos } }]);
    const published = await until('the publisher\'s answer', () => answerOf(alice));
    const offered = sections(offers.publish)[0];
    const open = side.requests().find((r) => r.op === 'open' && r.session === 'pub1');
    assert.deepStrictEqual([open.remoteUfrag, open.remotePwd, open.remoteFingerprint], [offered.ufrag, offered.pwd, offered.fingerprint]);
    assert.ok(published.includes('a=ice-ufrag:u-pub1\r\n') && published.includes('a=fingerprint:sha-256 AA:BB\r\n'));
    assert.ok(published.includes(' 127.0.0.1 5000 typ host\r\n'));
    assert.deepStrictEqual(sections(published).map((s) => s.direction), ['recvonly', 'recvonly']);
    // The forwarder reads its requests in a process of its own: the answer may come before it has.
    const { feeds } = await until('the feeds', () => side.requests().find((r) => r.op === 'publish'));
    assert.deepStrictEqual(feeds.map((f) => [f.feed, f.kind, f.payloads]), [['pub1:audio', 'audio', { 111: 'opus' }],
      ['pub1:video', 'video', { 102: 'h264', 127: 'h264', 96: 'vp8' }]]);
    assert.deepStrictEqual(alice.sent.map(([, d]) => d.status), ['soac', 'ready', 'ready']);

    // The subscriber: an outlet a section, sent from the ssrcs its answer announces.
    const bob = side.client('p-b');
    onRequest(bob.session, 'subscribe', [{ media: { audio: { from: 'pub1' }, video: { from: 'pub1' } } }], ['ok', { id: 'sub1' }]);
    const subInfos = [{ stream_id: 'pub1', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1 }];
    onRequest(bob.session, 'soac', [{ id: 'sub1', signaling: { type: 'offer', sdp: offers.subscribe, offer_type: 'new', stream_infos: subInfos } }]);
    const subscribed = await until('the subscriber\'s answer', () => answerOf(bob));
    const answered = sections(subscribed);
    assert.deepStrictEqual(answered.map((s) => s.direction), ['sendonly', 'sendonly']);
    const outlets = await until('the outlets', () => (side.requests().find((r) => r.op === 'subscribe') || {}).outlets);
    assert.deepStrictEqual(outlets.map((o) => [o.feed, String(o.ssrc), o.payloads]), [
      ['pub1:audio', answered[0].ssrcs[0], { opus: 111 }], ['pub1:video', answered[1].ssrcs[0], { h264: 102, vp8: 96 }]]);
    const notice = bob.sent.map(([, d]) => d).find((d) => d.extensionInfo).extensionInfo;
    assert.deepStrictEqual([notice.audioSsrcs, notice.videoSsrcs], [[answered[0].ssrcs[0]], [answered[1].ssrcs[0]]]);
    assert.deepStrictEqual(subscribed.match(/^a=msid:\S+/gm), ['a=msid:forward-pub1', 'a=msid:forward-pub1'], 'one stream');

    // Its sound made inactive: that outlet stops, the picture goes on from the same ssrc.
    const quiet = offers.subscribe.replace('a=recvonly', 'a=inactive');
    onRequest(bob.session, 'soac', [{ id: 'sub1', signaling: { type: 'offer', sdp: quiet, offer_type: 'remove', stream_infos: [] } }]);
    await until('the second answer', () => bob.sent.filter(([, d]) => d.status === 'soac').length === 2);
    assert.deepStrictEqual(sections(answerOf(bob)).map((s) => [s.direction, s.ssrcs]), [['inactive', []], ['sendonly', answered[1].ssrcs]]);
    const stopped = await until('the stop', () => side.requests().filter((r) => r.op === 'unsubscribe').pop());
    assert.deepStrictEqual(stopped.ssrcs.map(String), answered[0].ssrcs);
    assert.strictEqual(side.requests().filter((r) => r.op === 'open' && r.session === 'sub1').length, 1, 'the same credentials open once');

    // The controls read the forwarder's figures for the publisher.
    const report = await side.call('GET /conference/media');
    const pub = report.sessions.find((s) => s.id === 'pub1');
    assert.deepStrictEqual(pub.received, { audioFrames: 50, audioRms: 900, videoFrames: 12, width: 320, height: 180 });
    assert.strictEqual(pub.ice, 'connected');
    assert.deepStrictEqual(report.sessions.find((s) => s.id === 'sub1').transceivers, [{ mid: '0', direction: 'inactive' },
      { mid: '1', direction: 'sendonly' }]);

    // A subscription's resolution asked: its own subscription is named back, nobody else's, and no publication.
    const asked = (who, id) => side.ctx.conferenceMedia.answer(who.session, 'updateSubscribeInfo',
      [{ media: { video: { parameters: { subSessionId: id, trackId: 't', isUpdateSubscribeInfo: true,
        resolution: { width: 160, height: 120 } } } } }]);
    assert.deepStrictEqual([asked(bob, 'sub1'), asked(alice, 'sub1'), asked(alice, 'pub1'), asked(bob, undefined)],
      [['ok', { id: 'sub1' }], ['error', 'No such subscription'], ['error', 'No such subscription'],
        ['error', 'No such subscription']]);
    assert.strictEqual(side.ctx.conferenceMedia.answer(bob.session, 'text', [{}]), null, 'not a media request');

    onRequest(alice.session, 'unpublish', [{ id: 'pub1' }], ['ok']);
    assert.deepStrictEqual(alice.sent.map(([, d]) => d).pop().extensionInfo.sessionType, 'track-removed');
    await until('the close', () => side.requests().some((r) => r.op === 'close' && r.session === 'pub1'));
  } finally {
    side.reset();
    process.emit('exit'); // ends the fake forwarder as the service's own end would
  }
});

test('a session ended while its transport is being made takes the transport with it, and says nothing', { timeout: 20000 }, async () => {
  const side = await mediaSide();
  const { onRequest } = side.ctx.conferenceMedia;
  try {
    const carol = side.client('p-c');
    onRequest(carol.session, 'publish', [{ media: { audio: { source: 'mic' } } }], ['ok', { id: 'slow-pub' }]);
    onRequest(carol.session, 'soac', [{ id: 'slow-pub', signaling: { type: 'offer', sdp: offers.publish, offer_type: 'new', stream_infos: [] } }]);
    await until('the open', () => side.requests().some((r) => r.op === 'open'));
    onRequest(carol.session, 'unpublish', [{ id: 'slow-pub' }], ['ok']);
    await until('the transport closed', () => side.requests().some((r) => r.op === 'close' && r.session === 'slow-pub'));
    await wait(100);
    assert.deepStrictEqual(side.requests().map((r) => r.op), ['open', 'close'], 'no feeds for a gone session');
    assert.deepStrictEqual(carol.sent, []);
  } finally {
    side.reset();
    process.emit('exit');
  }
});

test('a participant back on a new link after a relogin still owns its sessions; no one else does', { timeout: 20000 }, async () => {
  const side = await mediaSide();
  const { onRequest } = side.ctx.conferenceMedia;
  try {
    // What the service tells of its own accord after the relogin (a held-back track notice) goes to the new link.
    await side.call('POST /conference/media/notice-delay', { ms: 300 });
    const before = side.client('p-d');
    onRequest(before.session, 'publish', [{ media: { audio: { source: 'mic' } } }], ['ok', { id: 'pub-d' }]);
    const infos = [{ stream_id: 'mic', audio_mid: 0, video_mid: -1, audio_num: 1, video_num: 0 }];
    onRequest(before.session, 'soac', [{ id: 'pub-d', signaling: { type: 'offer', sdp: offers.publish, offer_type: 'new', stream_infos: infos } }]);
    await until('the answer on the first link', () => answerOf(before));
    const after = side.client('p-d');
    onRequest(after.session, 'relogin', ['ticket'], ['ok', 'next-ticket']);
    const notice = await until('the track notice on the new link', () => after.sent.find(([, d]) => d.extensionInfo));
    assert.strictEqual(notice[1].extensionInfo.sessionType, 'track-added');
    assert.ok(!before.sent.some(([, d]) => d.extensionInfo), 'nothing more goes to the lost link');

    const other = side.client('p-e');
    const offer = { id: 'pub-d', signaling: { type: 'offer', sdp: offers.publish, offer_type: 'restart', stream_infos: [] } };
    onRequest(other.session, 'soac', [offer]);
    onRequest(after.session, 'soac', [offer]);
    await until('the answer on the new link', () => answerOf(after));
    onRequest(other.session, 'unpublish', [{ id: 'pub-d' }], ['ok']);
    assert.ok((await side.call('GET /conference/media')).sessions.some((x) => x.id === 'pub-d'), 'another participant ends nothing');
    assert.deepStrictEqual(other.sent, []);
    onRequest(after.session, 'unpublish', [{ id: 'pub-d' }], ['ok']);
    await until('the close', () => side.requests().some((r) => r.op === 'close' && r.session === 'pub-d'));
  } finally {
    side.reset();
    process.emit('exit');
  }
});
