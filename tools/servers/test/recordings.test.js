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
