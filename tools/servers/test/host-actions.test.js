'use strict';
// One host for the meeting server and the conference room: after Alice, who made the meeting, hands
// the host role to Bob, every host action (over REST and in the room) is Bob's and no longer hers;
// what is anybody's (a local recording of one's own) stays so.
const test = require('node:test');
const assert = require('node:assert');
const { DEFAULT_APP_ID } = require('../lib/accounts');
const { CONFERENCE: CONF, ROOM, service, rest: request, participant } = require('../testing/meeting-service');

const rest = (svc, who, method, route, body) => request(svc, who.token, method, route, body);
const inRoom = (svc, who, event, body) => svc.ctx.conferenceRoom.handle(who.session, event, [body || {}]);
const roomOk = (answer) => answer[0] === 'ok';
const restOk = (answer) => answer.status === 200;

const cloud = { type: 'server', mixStreams: true, connection: { container: 'mp4' },
  media: { audio: { format: { codec: 'aac', sampleRate: 48000, channelNum: 2 } }, video: { format: { codec: 'h264' } } } };
const chat = (who, content) => ({ platform: 'linux', deviceId: 'd', pid: who.participantId, id: 'm', uid: who.uid,
  thirdPartyUid: '', name: who.uid, avatar: '', role: '', 'uc-uid': '', 'mox-app-id': DEFAULT_APP_ID, tag: '', content,
  type: 'text', scene_id: '' });
const live = (who) => ({ participantId: who.participantId, nick_name: who.uid, name: 'Live', summary: '',
  business_extension: { if_link: 0 } });

// Each host action once by `who`: whether it was let through. Kept in an order in which each finds
// what it acts on (a live broadcast to stop, a recording, someone to remove), the meeting's end last.
function hostActions(svc, targets) {
  let cloudId = '';
  let roomRecord = '';
  const layout = { items: [{ id: 1, name: 'Room 1', member: [] }], freeChoice: 0, goMain: 1 };
  return [
    ['going live', async (who) => restOk(await rest(svc, who, 'POST', `/v2/api/conferences/${CONF}/start`, live(who)))],
    ['stopping live', async (who) => restOk(await rest(svc, who, 'POST', `/v2/api/conferences/${CONF}/end`,
      { participantId: who.participantId }))],
    ['live in the room', async (who) => roomOk(inRoom(svc, who, 'live-control', { operation: 'start' }))],
    ['a cloud recording', async (who) => {
      const r = await rest(svc, who, 'POST', '/v2/api/cloud/recording/start',
        { conference_id: CONF, room_id: ROOM, name: 'r', from_id: 0, zrtc: cloud });
      if (restOk(r)) cloudId = r.body.id;
      return restOk(r);
    }],
    ['its stop', async (who) => restOk(await rest(svc, who, 'POST', '/v2/api/cloud/recording/stop',
      { conference_id: CONF, zrtc: { id: cloudId } }))],
    ['a room recording', (who) => {
      const r = inRoom(svc, who, 'record', { type: 'server' });
      if (roomOk(r)) roomRecord = r[1].id;
      return roomOk(r);
    }],
    ['its stop in the room', (who) => roomOk(inRoom(svc, who, 'unrecord', { id: roomRecord }))],
    ['locking the room', (who) => roomOk(inRoom(svc, who, 'updateConference', { lock: true }))],
    ['locking the meeting', async (who) => restOk(await rest(svc, who, 'PATCH', `/v2/api/conferences/${CONF}`,
      { conf_lock: 1 }))],
    ['the live link switch', async (who) => restOk(await rest(svc, who, 'PATCH', `/v2/api/conferences/${CONF}`,
      { extend_json: { if_link: 1 } }))],
    ['mute all', (who) => roomOk(inRoom(svc, who, 'updateConference', { audioMuted: true, allowUnmuteBySelf: false }))],
    // Before the chat's mute, which would refuse the old host's message for that.
    ['a message to every breakout room', async (who) => restOk(await rest(svc, who, 'POST',
      `/v2/api/group/chatroom/${CONF}/${ROOM}/ualice/messages`, chat(who, 'to every room')))],
    ['muting the chat', async (who) => restOk(await rest(svc, who, 'POST', `/v2/api/chatroom/${CONF}/${ROOM}/ualice/white`,
      { users: [], operator_id: who.userId, operator_name: who.uid, whole: true }))],
    ['breakout rooms', (who) => roomOk(inRoom(svc, who, 'startGroup', layout))],
    // No request waits: the host hears so, anybody else that he may not.
    ['admitting', async (who) => (await rest(svc, who, 'POST', `/v2/api/conferences/${CONF}/commands`,
      { cmd: 'accept', data: { uid: 'unone', user_id: '1', account_type: '1', user_name: 'n', extend: { bid: 1 } } }))
      .status !== 403],
    ['removing over REST', async (who) => restOk(await rest(svc, who, 'POST', `/v2/api/conferences/${CONF}/actions/kickout`,
      { type: 0, uid: targets[0].uid }))],
    ['removing in the room', (who) => roomOk(inRoom(svc, who, 'dropParticipant', { id: targets[1].participantId }))],
    ['ending the meeting', (who) => roomOk(inRoom(svc, who, 'closeConference'))],
  ];
}

test('a host made by hand-over may do every host action, the old host none of them', async () => {
  const svc = await service();
  try {
    // Alice made the meeting and is first in: she hosts the room.
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    const bob = await participant(svc, 'ubob', '100002', 'p-bob');
    const targets = [await participant(svc, 'ucarol', '100003', 'p-carol'),
      await participant(svc, 'udave', '100004', 'p-dave')];
    const actions = hostActions(svc, targets);
    // Before the hand-over Bob may not, as a guest.
    assert.strictEqual(await actions[0][1](bob), false, 'Bob went live before he hosted');

    assert.deepStrictEqual(inRoom(svc, alice, 'participant-control', { operation: 'setPresenter', id: 'p-bob' }),
      ['ok', { id: 'p-bob' }]);
    // Her meeting still cannot lose its creator, over REST nor in the room.
    const creator = await rest(svc, bob, 'POST', `/v2/api/conferences/${CONF}/actions/kickout`, { type: 1, uid: 'ualice' });
    assert.deepStrictEqual([creator.status, creator.body.code], [403, 'CANNOT_REMOVE_CREATOR']);
    assert.deepStrictEqual(inRoom(svc, bob, 'dropParticipant', { id: 'p-alice' }), ['error', 'Unable to remove creator']);
    assert.strictEqual(svc.ctx.conferenceRoom.holdsParticipant(ROOM, 'ualice', 'p-alice'), true, 'the creator was dropped');
    for (const [name, act] of actions) {
      assert.strictEqual(await act(alice), false, `the old host was let through: ${name}`);
      assert.strictEqual(await act(bob), true, `the new host was refused: ${name}`);
    }
    const record = svc.ctx.store.conferences.get(CONF);
    assert.deepStrictEqual([record.live, record.conf_lock, record.chat.whole, record.extend_json.if_link],
      [false, 1, true, '1']);
    assert.ok(!svc.ctx.conferenceRoom.isRunning(ROOM), 'the new host did not end the meeting');
  } finally {
    svc.stop();
  }
});

test('a local recording is whom the room\'s record permission lets; its recorder or the host stops it', async () => {
  const svc = await service();
  try {
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    const bob = await participant(svc, 'ubob', '100002', 'p-bob');
    const carol = await participant(svc, 'ucarol', '100003', 'p-carol');
    const local = (who) => rest(svc, who, 'POST', '/v2/api/cloud/recording/start',
      { conference_id: CONF, room_id: ROOM, name: 'r', from_id: 0, zrtc: { type: 'local', participantId: who.participantId } });
    const stop = (who, id) => rest(svc, who, 'POST', '/v2/api/cloud/recording/stop', { conference_id: CONF, zrtc: { id } });
    const started = [await local(bob), await local(carol)];
    assert.deepStrictEqual(started.map((r) => r.status), [200, 200], 'a guest may record on his computer');
    const [bobs, carols] = started.map((r) => r.body.id);
    assert.strictEqual((await stop(carol, bobs)).status, 403, 'another guest stopped his recording');
    assert.strictEqual((await stop(bob, bobs)).status, 200);
    assert.strictEqual((await stop(alice, carols)).status, 200, 'the host may stop it');

    // The host narrows the record permission to herself and opens it again. Under "assign" each one's
    // flag decides; a client sets everyone's flag when the permission changes (true under "all", else
    // whether he hosts then) and a joiner's starts false: the room lets whom the clients let.
    // The room's own record requests of a local recording likewise, as the clients send them.
    const statuses = (who) => Promise.all(who.map(async (w) => {
      const rest = (await local(w)).status;
      const room = inRoom(svc, w, 'record', { type: 'local' })[0] === 'ok' ? 200 : 403;
      assert.strictEqual(room, rest, `the room and the meeting server differ for ${w.uid}`);
      return rest;
    }));
    const permitted = async (permission, who, host = alice) => {
      assert.strictEqual(inRoom(svc, host, 'updateConference', { recordPermission: permission })[0], 'ok');
      return statuses(who || [alice, bob, carol]);
    };
    assert.deepStrictEqual(await permitted('host'), [200, 403, 403]);
    assert.deepStrictEqual(await permitted('assign'), [200, 403, 403], 'a guest records under "assign"');
    // Whom the room lets: the host gives Carol the right to record on her computer, and takes her own away.
    for (const [whose, on] of [[carol, true], [alice, false]]) {
      assert.strictEqual(inRoom(svc, alice, 'updateParticipant', { id: whose.participantId,
        permission: { record: { local: on } } })[0], 'ok');
    }
    assert.deepStrictEqual(await statuses([alice, bob, carol]), [403, 403, 200]);
    // The flag is set when the permission changes, not when the host role moves, and a joiner has none.
    assert.deepStrictEqual(await permitted('assign'), [200, 403, 403]);
    assert.deepStrictEqual(inRoom(svc, alice, 'participant-control', { operation: 'setPresenter', id: bob.participantId })[0], 'ok');
    const dave = await participant(svc, 'udave', '100004', 'p-dave');
    assert.deepStrictEqual(await statuses([alice, bob, carol, dave]), [200, 403, 403, 403]);
    assert.deepStrictEqual(await permitted('host', [alice, bob, dave], bob), [403, 200, 403]);
    assert.deepStrictEqual(await permitted('all', [alice, bob, dave], bob), [200, 200, 200]);
    // Back to Alice, who hosts the rest of the test.
    assert.deepStrictEqual(inRoom(svc, bob, 'participant-control', { operation: 'setPresenter', id: alice.participantId })[0], 'ok');

    // A recording on the server is the host's.
    const mine = inRoom(svc, bob, 'record', { type: 'server' });
    assert.strictEqual(mine[0], 'error', 'a guest recorded on the server, which is the host\'s');
    const hers = inRoom(svc, alice, 'record', { type: 'server' })[1].id;
    assert.deepStrictEqual(inRoom(svc, carol, 'unrecord', { id: hers }), ['error', 'Not allowed']);
    assert.deepStrictEqual(inRoom(svc, alice, 'unrecord', { id: hers }), ['ok']);
  } finally {
    svc.stop();
  }
});

test('one removed for good is refused his rejoin with the code clients show as removed for good', async () => {
  const svc = await service();
  try {
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    const bob = await participant(svc, 'ubob', '100002', 'p-bob');
    const removed = await rest(svc, alice, 'POST', `/v2/api/conferences/${CONF}/actions/kickout`, { type: 1, uid: 'ubob' });
    assert.strictEqual(removed.status, 200, JSON.stringify(removed.body));
    const again = await rest(svc, bob, 'POST', `/v2/api/conferences/${CONF}/adds`,
      { plat: 'linux', from_device_detail: 'test', mute: 0, video: 0, if_v4: 1 });
    assert.deepStrictEqual([again.status, again.body.code], [403, 'IMP/USER_KICKED_OUT_ALWAYS']);
  } finally {
    svc.stop();
  }
});
