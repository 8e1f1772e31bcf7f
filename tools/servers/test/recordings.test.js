'use strict';
// Recordings the meeting server starts and ends are told to the conference's room, a cloud one as
// well as a local one: the clients take a cloud recording's id from the room (its stop names it)
// and show from it that the meeting is recorded.
const test = require('node:test');
const assert = require('node:assert');
const { service, joined } = require('../testing/meeting-routes');

const cloud = { type: 'server', mixStreams: true, connection: { container: 'mp4' },
  media: { audio: { format: { codec: 'aac', sampleRate: 48000, channelNum: 2 } }, video: { format: { codec: 'h264', profile: 'CB' } } } };

test('a cloud and a local recording are each told to the room when they start and when they stop', () => {
  const s = service();
  const alice = s.ctx.store.users.get('ualice');
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  joined(s.ctx, 'ualice', 'p-a', roomId);
  const guest = joined(s.ctx, 'ucarol', 'p-c', roomId);
  for (const [zrtc, type, owner] of [[{ ...cloud, participantId: 'p-a' }, 'server', 'p-a'], [cloud, 'server', ''],
    [{ type: 'local', participantId: 'p-a' }, 'local', 'p-a']]) {
    const before = guest.news('record').length;
    const started = s.call('app', 'post', '/v2/api/cloud/recording/start',
      { user: alice, body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc } });
    assert.strictEqual(started.status, 200);
    const rec = started.body.id;
    assert.deepStrictEqual(guest.news('record').slice(before),
      [{ id: rec, status: 'add', data: { id: rec, info: { owner, type } } }], type);
    const stopped = s.call('app', 'post', '/v2/api/cloud/recording/stop',
      { user: alice, body: { conference_id: id, room_id: roomId, zrtc: { id: rec } } });
    assert.strictEqual(stopped.status, 200);
    assert.deepStrictEqual(guest.news('record').slice(before + 1), [{ id: rec, status: 'remove', reason: 'stopped' }], type);
  }
});

test('a cloud recording refused to a participant leaves the conference unrecorded', () => {
  const s = service();
  const carol = s.ctx.store.users.get('ucarol');
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  joined(s.ctx, 'ualice', 'p-a', roomId);
  const guest = joined(s.ctx, 'ucarol', 'p-c', roomId);
  const started = s.call('app', 'post', '/v2/api/cloud/recording/start',
    { user: carol, body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc: cloud } });
  assert.strictEqual(started.status, 403);
  assert.strictEqual(s.ctx.store.conferences.get(id).cloud_record, 0);
  assert.deepStrictEqual(guest.news('record'), []);
});

test('a local recording its recorder took with him out of the room is gone from the meeting too; a stop is refused as for an unknown one', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const s = service();
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  const alice = joined(s.ctx, 'ualice', 'p-a', roomId);
  const carol = joined(s.ctx, 'ucarol', 'p-c', roomId);
  const dave = joined(s.ctx, 'udave', 'p-d', roomId);
  const start = (uid, zrtc) => s.call('app', 'post', '/v2/api/cloud/recording/start', { user: s.ctx.store.users.get(uid),
    body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc } }).body.id;
  const stop = (uid, rec) => s.call('app', 'post', '/v2/api/cloud/recording/stop',
    { user: s.ctx.store.users.get(uid), body: { conference_id: id, room_id: roomId, zrtc: { id: rec } } });
  const listed = () => s.call('control', 'get', '/meeting/conferences/:id', { params: { id } }).body.recordings;
  const cloudRec = start('ualice', { ...cloud, participantId: 'p-c' });
  const carols = start('ucarol', { type: 'local', participantId: 'p-c' });
  const daves = start('udave', { type: 'local', participantId: 'p-d' });
  // Carol logs out; Dave's link drops and stays away past the grace: his client may come back recording.
  s.ctx.conferenceRoom.dropped(carol.session, true);
  s.ctx.conferenceRoom.dropped(dave.session, false);
  t.mock.timers.tick(60000);
  assert.deepStrictEqual(listed().sort(), [cloudRec, daves].sort());
  const told = alice.news('record').length;
  const answer = ({ status, body }) => [status, body.code, body.message];
  const unknown = answer(stop('ualice', 'rec-none'));
  assert.strictEqual(unknown[0], 404);
  assert.deepStrictEqual(answer(stop('ucarol', carols)), unknown);
  assert.deepStrictEqual(alice.news('record').slice(told), []);
  assert.strictEqual(stop('udave', daves).status, 200);
  assert.strictEqual(stop('ualice', cloudRec).status, 200);
});

test('a recording the meeting server started and the room stopped leaves the meeting\'s list; a cloud one leaves it unrecorded', () => {
  const s = service();
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  const alice = joined(s.ctx, 'ualice', 'p-a', roomId);
  joined(s.ctx, 'ucarol', 'p-c', roomId);
  const start = (uid, zrtc) => s.call('app', 'post', '/v2/api/cloud/recording/start', { user: s.ctx.store.users.get(uid),
    body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc } }).body.id;
  const conf = () => s.call('control', 'get', '/meeting/conferences/:id', { params: { id } }).body;
  // The host stops each in the room: her own cloud one and Carol's local one.
  for (const [uid, zrtc] of [['ualice', cloud], ['ucarol', { type: 'local', participantId: 'p-c' }]]) {
    const rec = start(uid, zrtc);
    assert.deepStrictEqual(s.ctx.conferenceRoom.handle(alice.session, 'unrecord', [{ id: rec }]), ['ok']);
    assert.deepStrictEqual(conf().recordings, [], zrtc.type);
    assert.strictEqual(conf().cloud_record, 0, zrtc.type);
    const stopped = s.call('app', 'post', '/v2/api/cloud/recording/stop',
      { user: s.ctx.store.users.get(uid), body: { conference_id: id, room_id: roomId, zrtc: { id: rec } } });
    assert.strictEqual(stopped.status, 404, zrtc.type);
  }
});

test('a local recording is reported only under a participant of the caller\'s own', () => {
  const s = service();
  const carol = s.ctx.store.users.get('ucarol');
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  const alice = joined(s.ctx, 'ualice', 'p-a', roomId);
  joined(s.ctx, 'ucarol', 'p-c', roomId);
  // Under another's id the room would show him recording, his client would take it for its own,
  // and he could stop it there.
  for (const [participantId, status] of [['p-a', 403], ['p-none', 403], ['p-c', 200]]) {
    const before = alice.news('record').length;
    const started = s.call('app', 'post', '/v2/api/cloud/recording/start', { user: carol,
      body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc: { type: 'local', participantId } } });
    assert.strictEqual(started.status, status, participantId);
    const told = alice.news('record').slice(before).map((r) => r.data.info.owner);
    assert.deepStrictEqual(told, status === 200 ? [participantId] : [], participantId);
  }
});

// A meeting Alice made and hosts, with Carol in its room; `room` asks the room for one of them.
function aliceHostsCarol() {
  const s = service();
  const id = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Rec' } }).body.conference_id;
  const roomId = `room-${id}`;
  const alice = joined(s.ctx, 'ualice', 'p-a', roomId);
  const carol = joined(s.ctx, 'ucarol', 'p-c', roomId);
  const room = (who, name, body) => s.ctx.conferenceRoom.handle(who.session, name, [body]);
  return { s, id, roomId, alice, carol, room };
}

test('a recording on the server is stopped in the room by whoever hosts, not by its recorder once he hands the role on', () => {
  const { s, id, roomId, alice, carol, room } = aliceHostsCarol();
  const startRest = (zrtc) => s.call('app', 'post', '/v2/api/cloud/recording/start', { user: s.ctx.store.users.get('ualice'),
    body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc } }).body.id;
  const host = (from, to) => assert.strictEqual(room(from, 'participant-control',
    { operation: 'setPresenter', id: to.session.participantId })[0], 'ok');
  // Alice makes each while she hosts and hands the role to Carol; a local one stays its recorder's.
  for (const [how, make, oldHostStops] of [
    ['cloud over REST', () => startRest({ ...cloud, participantId: 'p-a' }), false],
    ['server in the room', () => room(alice, 'record', { type: 'server' })[1].id, false],
    ['local in the room', () => room(alice, 'record', { type: 'local' })[1].id, true]]) {
    const rec = make();
    host(alice, carol);
    const answer = room(alice, 'unrecord', { id: rec });
    assert.deepStrictEqual(answer, oldHostStops ? ['ok'] : ['error', 'Not allowed'], how);
    if (!oldHostStops) {
      assert.strictEqual(s.ctx.store.conferences.get(id).recordings.size, how.includes('REST') ? 1 : 0, how);
      assert.deepStrictEqual(room(carol, 'unrecord', { id: rec }), ['ok'], how);
    }
    assert.strictEqual(s.ctx.store.conferences.get(id).cloud_record, 0, how);
    host(carol, alice);
  }
});

test('a recording on the server is started only by whoever hosts, in the room as over REST: a right handed on does not stand for it', () => {
  const { s, id, roomId, alice, carol, room } = aliceHostsCarol();
  assert.strictEqual(room(alice, 'updateParticipant', { id: 'p-c', permission: { record: { server: true } } })[0], 'ok');
  for (const [how, start] of [
    ['in the room', (who) => room(who, 'record', { type: 'server' })[0] === 'ok'],
    ['over REST', (who) => s.call('app', 'post', '/v2/api/cloud/recording/start', { user: s.ctx.store.users.get(who.session.uid),
      body: { conference_id: id, room_id: roomId, name: 'Rec', from_id: 0, zrtc: cloud } }).status === 200]]) {
    assert.strictEqual(start(carol), false, how);
    assert.strictEqual(s.ctx.store.conferences.get(id).cloud_record, 0, how);
    assert.strictEqual(start(alice), true, how);
  }
});
