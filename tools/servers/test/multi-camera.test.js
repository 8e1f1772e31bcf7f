'use strict';
// A meeting made for several cameras: its room tells clients to publish each camera and the
// microphone as streams of their own, and each camera stream carries the device id its offer names,
// by which the others tell one camera of a participant from another.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const media = require('../services/conference-media');
const room = require('../services/conference-room');
const { service: meetingService, rest } = require('../testing/meeting-service');

const offers = require('../testing/client-offers.json');
const FAKE = path.join(__dirname, '..', 'testing', 'fake-forwarder.js');

test('the room takes the multi-camera and multi-stream switches of the meeting it opens for', async () => {
  const svc = await meetingService();
  try {
    svc.ctx.store.meetingTokens.set('token-alice', { uid: 'ualice', userId: '100001', expireTime: Date.now() + 3600000 });
    const cases = [[0, 0], [1, 0], [0, 1], [1, 1]];
    for (const [cameras, streams] of cases) {
      const made = await rest(svc, 'token-alice', 'POST', '/v2/api/conferences', { name: 'm', conference_type: '1',
        app_mode: 1, if_appoint: 0, if_multi_cameras: cameras, if_publish_multi_stream: streams });
      assert.strictEqual(made.status, 200, JSON.stringify(made.body));
      const id = made.body.conference_id;
      const session = { socket: { connected: true, emit() {}, disconnect() {} }, participantId: `p-${id}`, roomId: `room-${id}` };
      const reply = svc.ctx.conferenceRoom.login(session, { roomId: `room-${id}`, conferenceId: id, uid: 'ualice' }, {});
      assert.deepStrictEqual([reply.room.ifMultiCameras, reply.room.ifPublishMultiStream], [cameras === 1, streams === 1],
        `made with ${cameras}/${streams}`);
    }
  } finally {
    svc.stop();
  }
});

// The room and the media side over the stand-in forwarder; room "r1" is a meeting's with the switches given.
async function service(conference) {
  process.env.FAKE_FORWARDER_LOG = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-multicam-')), 'requests.jsonl');
  const resets = [];
  const ctx = { forwarderPath: FAKE, onReset: (hook) => resets.push(hook), store: { conferences: new Map([['r1', conference]]) },
    control: { get() {}, post() {} } };
  room.register(ctx);
  await media.register(ctx);
  return { ctx, reset: () => resets.forEach((hook) => hook()) };
}

function participant(t, ctx, uid, participantId) {
  const sent = [];
  let waiters = [];
  const socket = { connected: true, disconnect() {}, emit: (event, data) => {
    sent.push([event, data]);
    waiters = waiters.filter((w) => !(w.match(event, data) && (w.resolve(data), true)));
  } };
  const session = { socket, participantId, roomId: 'r1', uid };
  const reply = ctx.conferenceRoom.login(session, { roomId: 'r1', uid }, { participant: { nickname: uid } });
  const next = (match) => new Promise((resolve, reject) => {
    waiters.push({ match, resolve });
    t.signal.addEventListener('abort', () => reject(new Error('the test ended before the event came')));
  });
  return { session, sent, next, reply };
}

function request(ctx, who, event, body, reply = ['ok']) {
  ctx.conferenceRoom.answered(who.session, event, [body], reply);
  ctx.conferenceMedia.onRequest(who.session, event, [body], reply);
}
const camera = (device) => ({ stream_id: `cam-${device}`, audio_mid: -1, video_mid: 1, audio_num: 0, video_num: 1,
  audio_source: 'mic', video_source: 'camera', audio_device_id: '0', video_device_id: device });
// A split-stream client's camera publication: the request, then its first offer naming its device.
function publishCamera(ctx, who, id, device, single = false) {
  request(ctx, who, 'publish', { media: { audio: false, video: { source: 'camera' } } }, ['ok', { id }]);
  const signaling = { type: 'offer', sdp: offers.publish, offer_type: 'new', stream_infos: [camera(device)] };
  if (single) signaling.enable_single_pc = true;
  request(ctx, who, 'soac', { id, signaling });
}
const streamEvent = (status, id) => (e, d) => e === 'stream' && d.status === status && d.id === id;
const events = (who) => who.sent.filter(([e]) => e === 'stream').map(([, d]) => `${d.status} ${d.id}`);

test('in a multi-camera room each camera stream is announced with the device its offer names', { timeout: 20000 }, async (t) => {
  const svc = await service({ if_multi_cameras: 1, if_publish_multi_stream: 0 });
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    assert.strictEqual(alice.reply.room.ifMultiCameras, true);
    const first = bob.next(streamEvent('add', 'pub1'));
    const second = bob.next(streamEvent('add', 'pub2'));
    publishCamera(ctx, alice, 'pub1', '0');
    publishCamera(ctx, alice, 'pub2', '1');
    assert.deepStrictEqual(events(bob), [], 'nothing is announced before its offer names the device');
    assert.deepStrictEqual([(await first).data.media.video.devId, (await second).data.media.video.devId], ['0', '1']);
    assert.strictEqual((await first).data.media.audio, undefined);

    // One who joins later reads the same devices in the room.
    const carol = participant(t, ctx, 'ucarol', 'p-c');
    const devices = Object.fromEntries(carol.reply.room.streams.map((s) => [s.id, s.media.video.devId]));
    assert.deepStrictEqual(devices, { pub1: '0', pub2: '1' });

    // A publication ended before its offer came was never heard of, and leaves no trace.
    request(ctx, alice, 'publish', { media: { audio: false, video: { source: 'camera' } } }, ['ok', { id: 'pub3' }]);
    assert.deepStrictEqual(participant(t, ctx, 'udave', 'p-d').reply.room.streams.map((s) => s.id), ['pub1', 'pub2']);
    request(ctx, alice, 'unpublish', { id: 'pub3' });
    assert.deepStrictEqual(events(bob), ['add pub1', 'add pub2']);
  } finally {
    svc.reset();
    process.emit('exit');
  }
});

test('devices in a single connection and in a plain room: announced as they come, kept for later joiners', { timeout: 20000 }, async (t) => {
  const svc = await service({ if_multi_cameras: 0, if_publish_multi_stream: 0 });
  const { ctx } = svc;
  try {
    const alice = participant(t, ctx, 'ualice', 'p-a');
    const bob = participant(t, ctx, 'ubob', 'p-b');
    // A room that mixes streams announces a publication with its request, as before.
    request(ctx, alice, 'publish', { media: { audio: false, video: { source: 'camera' } } }, ['ok', { id: 'pub1' }]);
    assert.deepStrictEqual(events(bob), ['add pub1']);
    // A stream a single connection adds carries the device of its "add" offer.
    const added = bob.next(streamEvent('add', 'pub1-cam-2'));
    let signaling = { type: 'offer', sdp: offers.publish, offer_type: 'new', enable_single_pc: true, stream_infos: [camera('0')] };
    request(ctx, alice, 'soac', { id: 'pub1', signaling });
    signaling = { type: 'offer', sdp: offers.publish, offer_type: 'add', enable_single_pc: true, stream_infos: [camera('2')] };
    request(ctx, alice, 'soac', { id: 'pub1', signaling });
    assert.strictEqual((await added).data.media.video.devId, '2');
    const later = participant(t, ctx, 'ucarol', 'p-c');
    const devices = Object.fromEntries(later.reply.room.streams.map((s) => [s.id, s.media.video.devId]));
    assert.deepStrictEqual(devices, { pub1: '0', 'pub1-cam-2': '2' });
  } finally {
    svc.reset();
    process.emit('exit');
  }
});
