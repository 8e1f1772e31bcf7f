'use strict';
// Streams added to and removed from a running single-connection session: the room and the media
// side together, as the client's "add" and "remove" offers reach them, over the stand-in forwarder;
// and a publication of its own connection that is lost.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const media = require('../services/conference-media');
const room = require('../services/conference-room');

const offers = require('../testing/client-offers.json');
const FAKE = path.join(__dirname, '..', 'testing', 'fake-forwarder.js');

async function service() {
  process.env.FAKE_FORWARDER_LOG = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-single-')), 'requests.jsonl');
  const resets = [];
  const routes = new Map();
  const ctx = { forwarderPath: FAKE, onReset: (hook) => resets.push(hook),
    control: { get: (route, fn) => routes.set(route, fn), post: (route, fn) => routes.set(route, fn) } };
  const log = process.env.FAKE_FORWARDER_LOG;
  room.register(ctx);
  await media.register(ctx);
  // The room's stream ids, as the control endpoint lists them.
  const roomStreams = () => {
    let rooms;
    routes.get('/conference/rooms')({}, { json: (body) => { rooms = body; } });
    return rooms.find((r) => r.id === 'r1').streams.map((x) => x.id);
  };
  // What the forwarder was asked: the stats request comes back only once it has read all before it.
  const forwarderRequests = async () => {
    await new Promise((resolve) => routes.get('/conference/media')({}, { json: resolve }));
    return fs.readFileSync(log, 'utf8').trim().split('\n').map(JSON.parse);
  };
  const call = (route, body) => new Promise((resolve) => routes.get(route)({ body }, { json: resolve }));
  return { ctx, roomStreams, forwarderRequests, call, reset: () => resets.forEach((hook) => hook()) };
}

// A participant logged into the room whose socket keeps what it is sent; `next` waits for the
// first event from now on that matches (given up when the test ends).
function participant(t, ctx, uid, participantId, role) {
  const sent = [];
  let waiters = [];
  const socket = { connected: true, disconnect() {}, emit: (event, data) => {
    sent.push([event, data]);
    waiters = waiters.filter((w) => !(w.match(event, data) && (w.resolve(data), true)));
  } };
  const session = { socket, participantId, roomId: 'r1', uid };
  ctx.conferenceRoom.login(session, { roomId: 'r1', uid, role }, { participant: { nickname: uid } });
  const next = (match) => new Promise((resolve, reject) => {
    waiters.push({ match, resolve });
    t.signal.addEventListener('abort', () => reject(new Error('the test ended before the event came')));
  });
  return { session, sent, next };
}

// What the signaling module does with an answered request: the room first, then the media side.
function request(ctx, who, event, body, reply = ['ok']) {
  ctx.conferenceRoom.answered(who.session, event, [body], reply);
  ctx.conferenceMedia.onRequest(who.session, event, [body], reply);
}
function offer(ctx, who, id, sdp, offerType, streamInfos) {
  const signaling = { type: 'offer', sdp, offer_type: offerType, enable_single_pc: true };
  if (streamInfos) signaling.stream_infos = streamInfos; // the client leaves an empty list out
  request(ctx, who, 'soac', { id, signaling });
}

const answer = (d) => d.status === 'soac';
const notice = (type, trackId) => (e, d) => e === 'progress' && d.extensionInfo &&
  d.extensionInfo.sessionType === type && d.extensionInfo.trackId === trackId;
const streamEvent = (status, id) => (e, d) => e === 'stream' && d.status === status && d.id === id;

// The client's offer with one more picture (mid 2), sent or, made inactive, no longer sent.
const videoSection = (sdp) => sdp.slice(sdp.indexOf('m=video'));
function withThird(sdp, direction, port) {
  const third = videoSection(sdp).replace('a=mid:1', 'a=mid:2').replace(/^m=video \d+/, `m=video ${port}`)
    .replace(/a=(sendonly|recvonly)/, `a=${direction}`).replace(/a=ssrc:(\d+)/g, (m, n) => `a=ssrc:${Number(n) ^ 1}`);
  return `${sdp.replace('a=group:BUNDLE 0 1', 'a=group:BUNDLE 0 1 2').trimEnd()}\r\n${third}`;
}

// A publication answered with its first offer, a camera with its sound: the streams later offers add.
const camInfo = { stream_id: 'cam', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1, audio_source: 'mic', video_source: 'camera' };
const screenInfo = { stream_id: 'screen', audio_mid: -1, video_mid: 2, audio_num: 0, video_num: 1, audio_source: 'mic',
  video_source: 'screen-cast' };
async function openPublication(ctx, who, id, media) {
  request(ctx, who, 'publish', { media }, ['ok', { id }]);
  const answered = who.next((e, d) => answer(d));
  offer(ctx, who, id, offers.publish, 'new', [camInfo]);
  await answered;
}

test('a single-connection publication: streams it adds join the room, streams it removes leave it', { timeout: 20000 }, async (t) => {
  const svc = await service();
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    request(ctx, alice, 'publish', { media: { audio: { source: 'mic' }, video: { source: 'camera' } } }, ['ok', { id: 'pub1' }]);
    assert.ok(bob.sent.some(([e, d]) => streamEvent('add', 'pub1')(e, d)), 'the publication itself, as before');
    const cam = { stream_id: 'cam', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1, audio_source: 'mic', video_source: 'camera' };
    let answered = alice.next((e, d) => answer(d));
    offer(ctx, alice, 'pub1', offers.publish, 'new', [cam]);
    await answered;

    // An added screen: the others hear of a stream of its own, which they may subscribe to.
    const screen = { stream_id: 'screen', audio_mid: -1, video_mid: 2, audio_num: 0, video_num: 1, audio_source: 'mic',
      video_source: 'screen-cast' };
    const announced = bob.next(streamEvent('add', 'pub1-screen'));
    const added = alice.next(notice('track-added', 'screen-track'));
    offer(ctx, alice, 'pub1', withThird(offers.publish, 'sendonly', 9), 'add', [screen]);
    const stream = await announced;
    assert.deepStrictEqual([stream.data.info.owner, stream.data.media.video.source, stream.data.media.audio],
      ['p-a', 'screen-cast', undefined]);
    assert.strictEqual((await added).extensionInfo.streamFromId, 'screen');
    assert.deepStrictEqual(svc.roomStreams(), ['pub1', 'pub1-screen']);

    // Its removal names no stream: the section no longer sent tells which. The sender is told of
    // that track's end (with the id its track-added gave), the others of the stream's.
    const removed = alice.next(notice('track-removed', 'screen-track'));
    const gone = bob.next(streamEvent('remove', 'pub1-screen'));
    answered = alice.next((e, d) => answer(d));
    offer(ctx, alice, 'pub1', withThird(offers.publish, 'inactive', 0), 'remove');
    const info = (await removed).extensionInfo;
    assert.deepStrictEqual([info.transportId, info.direction, info.streamFromId, info.owner], ['pub1', 'in', 'screen', 'p-a']);
    await gone;
    await answered;
    assert.deepStrictEqual(svc.roomStreams(), ['pub1']);
    assert.ok(!alice.sent.some(([e, d]) => notice('track-removed', 'cam-track')(e, d)), 'the camera is still sent');

    // Added again, the camera taken out: the publication's own stream leaves, the screen stays.
    offer(ctx, alice, 'pub1', withThird(offers.publish, 'sendonly', 9), 'add', [screen]);
    await bob.next(streamEvent('add', 'pub1-screen'));
    const camera = bob.next(streamEvent('remove', 'pub1'));
    const noCamera = withThird(offers.publish, 'sendonly', 9).replace(/a=sendonly/, 'a=inactive').replace(/a=sendonly/, 'a=inactive');
    offer(ctx, alice, 'pub1', noCamera, 'remove');
    await camera;
    assert.deepStrictEqual(svc.roomStreams(), ['pub1-screen']);

    // Then the whole publication ends: every stream it still carries leaves.
    const ended = bob.next(streamEvent('remove', 'pub1-screen'));
    request(ctx, alice, 'unpublish', { id: 'pub1' });
    await ended;
    const ends = alice.sent.filter(([e, d]) => e === 'progress' && d.extensionInfo && d.extensionInfo.sessionType === 'track-removed');
    assert.deepStrictEqual(ends.map(([, d]) => d.extensionInfo.trackId), ['screen-track', 'cam-track', 'screen-track']);
    assert.deepStrictEqual(svc.roomStreams(), []);
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('a stream added to a single connection joins the room only within its owner\'s rights', { timeout: 20000 }, async (t) => {
  const svc = await service();
  const { ctx } = svc;
  try {
    participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    // Carol's publication was answered while she could publish; she may not now.
    const carol = participant(t, ctx, 'ucarol', 'p-c', 'viewer');
    await openPublication(ctx, carol, 'pub3', { audio: { source: 'mic' } });
    const added = carol.next(notice('track-added', 'screen-track'));
    offer(ctx, carol, 'pub3', withThird(offers.publish, 'sendonly', 9), 'add', [screenInfo]);
    await added;
    assert.ok(!bob.sent.some(([e, d]) => streamEvent('add', 'pub3-screen')(e, d)), 'her screen is announced to no one');
    assert.ok(!svc.roomStreams().includes('pub3-screen'));
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('a single-connection subscription: a removal lists the streams kept, each other one is told gone', { timeout: 20000 }, async (t) => {
  const svc = await service();
  const { ctx } = svc;
  try {
    // Alice's single connection carries her camera and, added, her screen.
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    request(ctx, alice, 'publish', { media: { audio: { source: 'mic' }, video: { source: 'camera' } } }, ['ok', { id: 'pub1' }]);
    offer(ctx, alice, 'pub1', offers.publish, 'new', [{ stream_id: 'cam', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1 }]);
    const screen = bob.next(streamEvent('add', 'pub1-screen'));
    offer(ctx, alice, 'pub1', withThird(offers.publish, 'sendonly', 9), 'add',
      [{ stream_id: 'screen', audio_mid: -1, video_mid: 2, audio_num: 0, video_num: 1, video_source: 'screen-cast' }]);
    await screen;

    request(ctx, bob, 'subscribe', { media: { audio: { from: 'pub1' }, video: { from: 'pub1' } } }, ['ok', { id: 'sub1' }]);
    const one = { stream_id: 'pub1', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1 };
    const two = { stream_id: 'pub1-screen', audio_mid: -1, video_mid: 2, audio_num: 0, video_num: 1 };
    let answered = bob.next((e, d) => answer(d));
    offer(ctx, bob, 'sub1', offers.subscribe, 'new', [one]);
    await answered;
    const added = bob.next(notice('track-added', 'pub1-screen-track'));
    offer(ctx, bob, 'sub1', withThird(offers.subscribe, 'recvonly', 9), 'add', [two]);
    await added;
    // The added stream's room id leads to the publication that carries it.
    const outlets = (await svc.forwarderRequests()).filter((r) => r.op === 'subscribe' && r.session === 'sub1').pop().outlets;
    assert.deepStrictEqual(outlets.map((o) => o.feed), ['pub1:audio', 'pub1:video', 'pub1:video']);

    const cases = [
      // [stream infos of the removal, the track told gone]
      [[one], 'pub1-screen-track'],
      [undefined, 'pub1-track'], // the last one: the client sends no list
    ];
    for (const [kept, track] of cases) {
      const removed = bob.next(notice('track-removed', track));
      answered = bob.next((e, d) => answer(d));
      offer(ctx, bob, 'sub1', withThird(offers.subscribe, 'inactive', 0), 'remove', kept);
      const info = (await removed).extensionInfo;
      assert.deepStrictEqual([info.transportId, info.direction, info.streamFromId], ['sub1', 'out', track.replace('-track', '')]);
      await answered;
    }
    const told = bob.sent.filter(([e, d]) => e === 'progress' && d.extensionInfo && d.extensionInfo.sessionType === 'track-removed');
    assert.strictEqual(told.length, 2, 'each removed stream once');
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('a publication whose own connection is lost leaves the room; its owner\'s unpublish then changes nothing', { timeout: 20000 }, async (t) => {
  const svc = await service();
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    request(ctx, alice, 'publish', { media: { audio: { source: 'mic' }, video: { source: 'camera' } } }, ['ok', { id: 'pub1' }]);
    const answered = alice.next((e, d) => answer(d));
    request(ctx, alice, 'soac', { id: 'pub1', signaling: { type: 'offer', sdp: offers.publish } });
    await answered;
    assert.deepStrictEqual(svc.roomStreams(), ['pub1']);

    // Its consent lapses: the owner hears that the connection failed, the others that the stream went.
    const failed = alice.next((e, d) => e === 'connection_failed' && d.streamId === 'pub1');
    const gone = bob.next(streamEvent('remove', 'pub1'));
    await svc.call('/conference/media/hold', { session: 'pub1' });
    await failed;
    await gone;
    assert.deepStrictEqual(svc.roomStreams(), [], 'a late joiner is not handed it');

    request(ctx, alice, 'unpublish', { id: 'pub1' });
    assert.strictEqual(bob.sent.filter(([e, d]) => streamEvent('remove', 'pub1')(e, d)).length, 1);
    assert.ok(!alice.sent.some(([e, d]) => streamEvent('remove', 'pub1')(e, d)), 'the owner is not told of its own stream');
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('a single-connection publication whose connection is lost takes out all it put into the room', { timeout: 20000 }, async (t) => {
  const cam = { stream_id: 'cam', audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1, audio_source: 'mic', video_source: 'camera' };
  const screen = { stream_id: 'screen', audio_mid: -1, video_mid: 2, audio_num: 0, video_num: 1, video_source: 'screen-cast' };
  // Its first offer lists the camera, or nothing (the client leaves an empty list out).
  for (const first of [[cam], undefined]) {
    const svc = await service();
    const { ctx } = svc;
    try {
      const alice = participant(t, ctx, 'ualice', 'p-a');
      const bob = participant(t, ctx, 'ubob', 'p-b');
      request(ctx, alice, 'publish', { media: { audio: { source: 'mic' }, video: { source: 'camera' } } }, ['ok', { id: 'pub1' }]);
      let answered = alice.next((e, d) => answer(d));
      offer(ctx, alice, 'pub1', offers.publish, 'new', first);
      await answered;
      answered = alice.next((e, d) => answer(d));
      offer(ctx, alice, 'pub1', withThird(offers.publish, 'sendonly', 9), 'add', [screen]);
      await answered;
      assert.deepStrictEqual(svc.roomStreams(), ['pub1', 'pub1-screen'], JSON.stringify(first));

      // The owner is told as the session ends, so by then the room is done with it too.
      const failed = alice.next((e, d) => e === 'connection_failed' && d.streamId === 'pub1');
      await svc.call('/conference/media/hold', { session: 'pub1' });
      await failed;
      assert.deepStrictEqual(svc.roomStreams(), [], JSON.stringify(first));
      for (const id of ['pub1', 'pub1-screen']) {
        assert.ok(bob.sent.some(([e, d]) => streamEvent('remove', id)(e, d)), `${JSON.stringify(first)}: ${id}`);
      }
    } finally {
      svc.reset();
      process.emit('exit');
    }
  }
});

test('a track notice names a shared screen\'s sound as the client\'s speaker table reads it', { timeout: 20000 }, async (t) => {
  // [the source the offer's stream info gives, the one its notice gives]
  const cases = [['mic', 'mic'], ['screen-cast', 'screen_cast']];
  const svc = await service();
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    for (const [i, [given, told]] of cases.entries()) {
      const id = `pub${i}`;
      request(ctx, alice, 'publish', { media: { audio: { source: given }, video: { source: 'screen-cast' } } }, ['ok', { id }]);
      const stream = { stream_id: `s${i}`, audio_mid: 0, video_mid: 1, audio_num: 1, video_num: 1, audio_source: given,
        video_source: 'screen-cast' };
      const added = alice.next((e, d) => notice('track-added', `s${i}-track`)(e, d) && d.id === id);
      offer(ctx, alice, id, offers.publish, 'new', [stream]);
      const info = (await added).extensionInfo;
      assert.deepStrictEqual([info.audioSource, info.videoSource], [told, 'screen-cast'], given);
    }
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('a pause on a single connection marks the stream its track belongs to', { timeout: 20000 }, async (t) => {
  const svc = await service();
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    await openPublication(ctx, alice, 'pub1', { audio: { source: 'mic' }, video: { source: 'camera' } });
    const announced = bob.next(streamEvent('add', 'pub1-screen'));
    offer(ctx, alice, 'pub1', withThird(offers.publish, 'sendonly', 9), 'add', [screenInfo]);
    await announced;

    // The session's id with the track of each stream, as the client's pause sends it.
    for (const [trackId, stream] of [['screen-track', 'pub1-screen'], ['cam-track', 'pub1']]) {
      const updated = bob.next(streamEvent('update', stream));
      bob.sent.length = 0;
      request(ctx, alice, 'stream-control', { id: 'pub1', trackId, operation: 'pause', data: 'video' });
      assert.deepStrictEqual((await updated).data, { field: 'video.status', value: 'inactive' }, trackId);
      assert.deepStrictEqual(bob.sent.filter(([e]) => e === 'stream').map(([, d]) => d.id), [stream], trackId);
    }
    // A track the connection does not carry names no stream: none is marked.
    bob.sent.length = 0;
    request(ctx, alice, 'stream-control', { id: 'pub1', trackId: 'gone-track', operation: 'play', data: 'video' });
    assert.deepStrictEqual(bob.sent.filter(([e]) => e === 'stream'), []);
  } finally {
    svc.reset();
    process.emit('exit');
  }
});
