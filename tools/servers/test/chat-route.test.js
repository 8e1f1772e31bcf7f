'use strict';
// The meeting server's chat route as the chat page's REST calls meet it: a message posted over HTTP
// reaches the room sockets of its receivers as the sender's text, the sender gets his own copy, the
// group route reaches every breakout room or the one it names, and a receiver who is not there is
// a 404 that nobody hears of.
const test = require('node:test');
const assert = require('node:assert');
const http = require('http');
const { DEFAULT_APP_ID } = require('../lib/accounts');
const { service, rest, participant } = require('../testing/meeting-service');

const post = (svc, token, route, body) => rest(svc, token, 'POST', route, body);

function message(from, tag, content) {
  return { platform: 'linux', deviceId: 'd', pid: from.participantId, id: 'm', uid: from.uid || '', thirdPartyUid: '',
    name: 'n', avatar: '', role: '', 'uc-uid': '', 'mox-app-id': DEFAULT_APP_ID, tag, content, type: 'text',
    scene_id: '' };
}

// The chat page's content as the receiver's socket got it.
function contentOf(text) {
  return JSON.parse(text.message).data.data.data.content;
}

test('messages reach their receivers and the sender over the room sockets; a missing receiver is a 404', async () => {
  const svc = await service();
  try {
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    const bob = await participant(svc, 'ubob', '100002', 'p-bob');
    const carol = await participant(svc, 'ucarol', '100003', 'p-carol');
    alice.uid = 'ualice';
    const room = '/v2/api/chatroom/123456789/room-123456789/ualice/messages';
    const group = '/v2/api/group/chatroom/123456789/room-123456789/ualice';
    const cases = [
      // [route, tag, status, what each of alice, bob and carol gets: the `to` of its text, or null]
      [room, '', 200, ['all', 'all', 'all']],
      [room, 'p-bob', 200, ['all', 'me', null]],
      [room, 'ucarol', 200, ['all', null, 'me']],
      [`${group}/messages`, '', 200, ['all', 'all', 'all']],
      [`${group}/5/messages`, '', 200, ['all', null, null]],
      [room, 'p-nobody', 404, [null, null, null]],
    ];
    let n = 0;
    for (const [route, tag, status, got] of cases) {
      const content = `hello ${++n}`;
      const people = [alice, bob, carol];
      const before = people.map((p) => p.texts().length);
      const r = await post(svc, alice.token, route, message(alice, tag, content));
      assert.strictEqual(r.status, status, `${route} ${tag}: ${JSON.stringify(r.body)}`);
      if (status === 404) assert.strictEqual(r.body.code, 'RECEIVER_NOT_FOUND');
      people.forEach((p, i) => {
        const fresh = p.texts().slice(before[i]);
        if (got[i] === null) {
          assert.deepStrictEqual(fresh, [], `${route} ${tag}: ${p.participantId} got a text`);
          return;
        }
        assert.strictEqual(fresh.length, 1, `${route} ${tag}: ${p.participantId}`);
        assert.strictEqual(fresh[0].from, 'p-alice');
        assert.strictEqual(fresh[0].to, got[i], `${route} ${tag}: ${p.participantId}`);
        assert.strictEqual(contentOf(fresh[0]), content);
      });
    }
    // Only what reached someone is kept.
    assert.strictEqual(svc.ctx.store.conferences.get('123456789').chat.messages.length, cases.length - 1);
  } finally {
    svc.stop();
  }
});

test('a user who is not in the meeting, or a wrong chat room, is refused and nobody hears of it', async () => {
  const svc = await service();
  try {
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    alice.uid = 'ualice';
    svc.ctx.store.meetingTokens.set('token-udave', { uid: 'udave', userId: '100004', expireTime: Date.now() + 3600000 });
    const outsider = await post(svc, 'token-udave', '/v2/api/chatroom/123456789/room-123456789/ualice/messages',
      message({ participantId: 'p-dave', uid: 'udave' }, '', 'hi'));
    assert.strictEqual(outsider.status, 403);
    const wrongRoom = await post(svc, alice.token, '/v2/api/chatroom/123456789/room-other/ualice/messages',
      message(alice, '', 'hi'));
    assert.strictEqual(wrongRoom.status, 404);
    assert.strictEqual(wrongRoom.body.code, 'CHATROOM_NOT_EXIST');
    assert.deepStrictEqual(alice.texts(), []);
  } finally {
    svc.stop();
  }
});

test('a muted participant is refused in the room as on the chat route, the host is not, and the right moves with the role',
  async () => {
    const svc = await service();
    try {
      // Alice is first in, so she hosts the room.
      const alice = await participant(svc, 'ualice', '100001', 'p-alice');
      const bob = await participant(svc, 'ubob', '100002', 'p-bob');
      alice.uid = 'ualice';
      bob.uid = 'ubob';
      const chatroom = '/v2/api/chatroom/123456789/room-123456789/ualice';
      // A chat page's message as the client posts it into the room.
      const chatText = (content) => JSON.stringify({ type: 'signaling', data: { action: 'chat', to: 'others',
        data: { id: 'chat_id', component: 'chat', data: { type: 'text', content, time: '1' } } } });
      const say = (who, content) => svc.ctx.conferenceRoom.handle(who.session, 'text',
        [{ message: chatText(content), to: 'others' }]);
      const heard = (who) => who.texts().filter((t) => JSON.parse(t.message).data.action === 'chat').map(contentOf);
      const list = (token, kind, method, body) => new Promise((resolve, reject) => {
        const req = http.request(`${svc.base}${chatroom}/${kind}`, { method, headers: { 'content-type': 'application/json',
          'mox-app-id': DEFAULT_APP_ID, 'zuv-meeting-token': token } }, (res) => {
          res.resume();
          res.on('end', () => resolve(res.statusCode));
        });
        req.on('error', reject);
        req.end(JSON.stringify(body));
      });
      const aliceUser = { uid: 'ualice', user_id: '100001', username: 'Alice' };
      const bobUser = { uid: 'ubob', user_id: '100002', username: 'Bob' };

      // The whole room muted by its host, who is the one on the white list.
      assert.strictEqual(await list(alice.token, 'white', 'POST',
        { users: [aliceUser], operator_id: '100001', operator_name: 'Alice', whole: true }), 200);
      assert.deepStrictEqual(say(bob, 'muted msg'), ['error', 'Chat muted']);
      const rest = await post(svc, bob.token, `${chatroom}/messages`, message(bob, '', 'muted rest'));
      assert.strictEqual(rest.status, 403);
      assert.strictEqual(rest.body.code, 'CHAT_MUTED');
      // Nor by naming the white-listed host as the sender.
      const named = await post(svc, bob.token, `${chatroom}/messages`, message(alice, '', 'muted as alice'));
      assert.strictEqual(named.status, 403);
      assert.deepStrictEqual(heard(alice), []);
      // Texts that are not chat (the free layouts, the tools) still go; so does the host's chat.
      const other = JSON.stringify({ type: 'signaling', data: { action: 'freeLayout', to: 'others', data: {} } });
      assert.deepStrictEqual(svc.ctx.conferenceRoom.handle(bob.session, 'text', [{ message: other, to: 'others' }]), ['ok']);
      assert.strictEqual(alice.texts().length, 1);
      // Nor does another action for the chat pages get through.
      const disguised = JSON.stringify({ type: 'signaling', data: { action: 'note', to: 'others',
        data: { id: 'Chat_Id', component: 'chat', data: { type: 'text', content: 'muted too', time: '2' } } } });
      assert.deepStrictEqual(svc.ctx.conferenceRoom.handle(bob.session, 'text', [{ message: disguised, to: 'others' }]),
        ['error', 'Chat muted']);
      assert.deepStrictEqual(say(alice, 'host msg'), ['ok']);
      assert.deepStrictEqual(heard(bob), ['host msg']);

      // Bob made host may write while the room stays muted.
      assert.deepStrictEqual(svc.ctx.conferenceRoom.handle(alice.session, 'participant-control',
        [{ operation: 'setPresenter', id: 'p-bob' }]), ['ok', { id: 'p-bob' }]);
      assert.deepStrictEqual(say(bob, 'new host'), ['ok']);
      assert.deepStrictEqual(heard(alice).slice(-1), ['new host']);

      // Unmuted, then Alice alone on the black list: she is refused, Bob is not.
      assert.strictEqual(await list(bob.token, 'white', 'PUT', { users: [], operator_id: '100002', operator_name: 'Bob',
        whole: true }), 200);
      assert.strictEqual(await list(bob.token, 'black', 'POST',
        { users: [aliceUser], operator_id: '100002', operator_name: 'Bob' }), 200);
      assert.deepStrictEqual(say(alice, 'black listed'), ['error', 'Chat muted']);
      assert.deepStrictEqual(say(bob, 'open again'), ['ok']);
      assert.strictEqual(await list(bob.token, 'black', 'PUT', { users: [aliceUser, bobUser], operator_id: '100002',
        operator_name: 'Bob' }), 200);
      assert.deepStrictEqual(say(alice, 'back'), ['ok']);
      assert.deepStrictEqual(heard(bob).slice(-1), ['back']);
      assert.ok(!heard(bob).includes('black listed') && !heard(alice).includes('muted msg'));
    } finally {
      svc.stop();
    }
  });

test('muting the whole chat again leaves only the host to write: whom the host let write one by one before is muted too',
  async () => {
    const svc = await service();
    try {
      const alice = await participant(svc, 'ualice', '100001', 'p-alice');
      const bob = await participant(svc, 'ubob', '100002', 'p-bob');
      const carol = await participant(svc, 'ucarol', '100003', 'p-carol');
      const chatroom = '/v2/api/chatroom/123456789/room-123456789/ualice';
      const user = (who, name) => ({ uid: who.uid, user_id: who.userId, username: name });
      const white = (method, users, whole) => rest(svc, alice.token, method, `${chatroom}/white`,
        { users, operator_id: '100001', operator_name: 'Alice', whole });
      const writes = async (who) => (await post(svc, who.token, `${chatroom}/messages`,
        { ...message(who, '', 'hello'), uid: who.uid })).status === 200;

      assert.strictEqual((await white('POST', [user(alice, 'Alice')], true)).status, 200);
      assert.strictEqual((await white('POST', [user(bob, 'Bob')], false)).status, 200, 'Bob let write alone');
      assert.deepStrictEqual([await writes(alice), await writes(bob), await writes(carol)], [true, true, false]);
      // Unmuted and muted again: Bob's old permission is gone with the old white list.
      assert.strictEqual((await white('PUT', [], true)).status, 200);
      assert.deepStrictEqual([await writes(bob), await writes(carol)], [true, true]);
      assert.strictEqual((await white('POST', [user(alice, 'Alice')], true)).status, 200);
      assert.deepStrictEqual([await writes(alice), await writes(bob), await writes(carol)], [true, false, false]);
      // Mute all straight after letting one write, without an unmute between, likewise.
      assert.strictEqual((await white('POST', [user(carol, 'Carol')], false)).status, 200);
      assert.strictEqual((await white('POST', [user(alice, 'Alice')], true)).status, 200);
      assert.deepStrictEqual([await writes(bob), await writes(carol)], [false, false]);
      // The host is not kept on it: once he hands the role on he is held as everyone else.
      assert.deepStrictEqual([...svc.ctx.store.conferences.get('123456789').chat.white.keys()], []);
    } finally {
      svc.stop();
    }
  });

test('while the whole room is muted the white list decides, also for one on the black list; after it the black list',
  async () => {
    const svc = await service();
    try {
      const alice = await participant(svc, 'ualice', '100001', 'p-alice');
      const bob = await participant(svc, 'ubob', '100002', 'p-bob');
      const chatroom = '/v2/api/chatroom/123456789/room-123456789/ualice';
      const user = (who, name) => ({ uid: who.uid, user_id: who.userId, username: name });
      const list = (kind, method, users, whole) => rest(svc, alice.token, method, `${chatroom}/${kind}`,
        { users, operator_id: '100001', operator_name: 'Alice', whole });
      const writes = async (who) => (await post(svc, who.token, `${chatroom}/messages`,
        { ...message(who, '', 'hello'), uid: who.uid })).status === 200;
      const chatText = JSON.stringify({ type: 'signaling', data: { action: 'chat', to: 'others',
        data: { id: 'chat_id', component: 'chat', data: { type: 'text', content: 'hi', time: '1' } } } });
      const says = (who) => svc.ctx.conferenceRoom.handle(who.session, 'text', [{ message: chatText, to: 'others' }])[0];

      assert.strictEqual((await list('black', 'POST', [user(bob, 'Bob')])).status, 200);
      assert.strictEqual((await list('white', 'POST', [user(alice, 'Alice')], true)).status, 200);
      // Let write again in the muted room, as the client does it: onto the white list.
      assert.strictEqual((await list('white', 'POST', [user(bob, 'Bob')], false)).status, 200);
      assert.deepStrictEqual([await writes(bob), says(bob)], [true, 'ok']);
      assert.strictEqual((await list('white', 'PUT', [], true)).status, 200);
      assert.deepStrictEqual([await writes(bob), says(bob)], [false, 'error']);
    } finally {
      svc.stop();
    }
  });

test('a change of the chat lists reaches every client as the named participants\' extension, and a joiner brings his',
  async () => {
    const svc = await service();
    try {
      const alice = await participant(svc, 'ualice', '100001', 'p-alice');
      const bob = await participant(svc, 'ubob', '100002', 'p-bob');
      const chatroom = '/v2/api/chatroom/123456789/room-123456789/ualice';
      const bobUser = { uid: 'ubob', user_id: '100002', username: 'Bob' };
      const aliceUser = { uid: 'ualice', user_id: '100001', username: 'Alice' };
      const list = (kind, method, users, whole) => rest(svc, alice.token, method, `${chatroom}/${kind}`,
        { users, operator_id: '100001', operator_name: 'Alice', whole });
      // What `who` last heard of `pid`'s chat flags, as [white_mute, black_mute].
      const flags = (who, pid) => {
        const updates = who.sent.filter(([e, d]) => e === 'participant' && d.action === 'update' && d.data.id === pid &&
          d.data.extension);
        const last = updates.length ? updates[updates.length - 1][1].data.extension : {};
        return [Boolean(last.white_mute), Boolean(last.black_mute)];
      };
      const cases = [
        // [list, method, users, whole, what alice and bob then know of Bob]
        ['black', 'POST', [bobUser], undefined, [false, true]],
        ['black', 'PUT', [bobUser], undefined, [false, false]],
        ['white', 'POST', [bobUser], false, [true, false]],
        // Muting the whole room starts the white list afresh: Bob is held again.
        ['white', 'POST', [aliceUser], true, [false, false]],
      ];
      for (const [kind, method, users, whole, known] of cases) {
        assert.strictEqual((await list(kind, method, users, whole)).status, 200);
        assert.deepStrictEqual([flags(alice, 'p-bob'), flags(bob, 'p-bob')], [known, known], `${kind} ${method}`);
      }
      // The host who muted the room is not let write by it: handing the role on, she is held as the clients hold her.
      assert.deepStrictEqual(flags(bob, 'p-alice'), [false, false]);
      assert.strictEqual(svc.ctx.chatMuted('room-123456789', 'ualice'), true);
      // Someone listed before he joins brings it along in his own record.
      assert.strictEqual((await list('black', 'POST', [{ uid: 'ucarol', user_id: '100003', username: 'Carol' }])).status,
        200);
      const carol = await participant(svc, 'ucarol', '100003', 'p-carol');
      const joined = alice.sent.find(([e, d]) => e === 'participant' && d.action === 'join' && d.data.id === 'p-carol');
      assert.ok(joined && joined[1].data.extension.black_mute === true, JSON.stringify(joined));
      assert.ok(carol);
    } finally {
      svc.stop();
    }
  });

test('a participant update of the extension keeps its other keys, as the clients merge them', async () => {
  const svc = await service();
  try {
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    const bob = await participant(svc, 'ubob', '100002', 'p-bob');
    const chatroom = '/v2/api/chatroom/123456789/room-123456789/ualice';
    assert.strictEqual((await rest(svc, alice.token, 'POST', `${chatroom}/black`, { users: [{ uid: 'ubob',
      user_id: '100002', username: 'Bob' }], operator_id: '100001', operator_name: 'Alice' })).status, 200);
    assert.deepStrictEqual(svc.ctx.conferenceRoom.handle(alice.session, 'updateParticipant',
      [{ id: 'p-bob', extension: { reward: 2 } }])[0], 'ok');
    const [answer, records] = svc.ctx.conferenceRoom.handle(alice.session, 'listParticipant', [{ pids: [bob.participantId] }]);
    assert.strictEqual(answer, 'ok');
    assert.deepStrictEqual(records[0].extension, { white_mute: false, black_mute: true, reward: 2 });
  } finally {
    svc.stop();
  }
});

const user = (who) => ({ uid: who.uid, user_id: who.userId, username: who.uid.slice(1) });
const groupChat = '/v2/api/group/chatroom/123456789/room-123456789/ualice';
const chatText = JSON.stringify({ type: 'signaling', data: { action: 'chat', to: 'others',
  data: { id: 'chat_id', component: 'chat', data: { type: 'text', content: 'in a room', time: '3' } } } });

// Participants alice (the host, first in), bob, ... by name, their ids numbered in order.
async function participants(svc, names) {
  const people = [];
  for (const [i, name] of names.entries()) {
    people.push(await participant(svc, `u${name}`, `10000${i + 1}`, `p-${name}`));
  }
  return people;
}
// The status his message gets on the chat route; his chat text in the room must fare alike.
async function writes(svc, who) {
  const r = await post(svc, who.token, '/v2/api/chatroom/123456789/room-123456789/ualice/messages',
    { ...message(who, '', 'hello'), uid: who.uid });
  if (r.status === 403) assert.strictEqual(r.body.code, 'CHAT_MUTED');
  const said = svc.ctx.conferenceRoom.handle(who.session, 'text', [{ message: chatText, to: 'others' }])[0];
  assert.strictEqual(said === 'ok', r.status === 200, `${who.uid}: the room and the route differ`);
  return r.status;
}
// The chat modes he was told, in order.
const modes = (who) => who.sent.filter(([e, d]) => e === 'conference' && d.data.extension &&
  d.data.extension.chatMode).map(([, d]) => d.data.extension.chatMode);
// The list flags he was told of himself, in order.
const ownFlags = (who) => who.sent.filter(([e, d]) => e === 'participant' && d.action === 'update' &&
  d.data.id === who.participantId && d.data.extension && 'white_mute' in d.data.extension).map(([, d]) => d.data.extension);
// A change of a chat room's list by the host alice: `gid` null for the main room.
async function listChange(svc, alice, gid, kind, method, users, whole) {
  const route = gid === null ? `/v2/api/chatroom/123456789/room-123456789/ualice/${kind}` : `${groupChat}/${gid}/${kind}`;
  const r = await rest(svc, alice.token, method, route, { users, operator_id: '100001', operator_name: 'Alice', whole });
  assert.strictEqual(r.status, 200, JSON.stringify(r.body));
}

test('a breakout room\'s chat room keeps its own lists: its mutes hold its members only and its mode reaches them alone',
  async () => {
    const svc = await service();
    try {
      const people = await participants(svc, ['alice', 'bob', 'carol', 'dave']);
      const [alice, bob, carol, dave] = people;
      const rooms = svc.ctx.conferenceRoom;
      const layout = { items: [{ id: 5, name: 'Room 5', member: [{ pid: 'p-bob' }] },
        { id: 2, name: 'Room 2', member: [{ pid: 'p-dave' }] }] };
      assert.strictEqual(rooms.handle(alice.session, 'startGroup', [layout])[0], 'ok');
      // The host visits room 5, Bob is in it, Dave in room 2, Carol stays in the main session.
      for (const [who, gid] of [[alice, 5], [bob, 5], [dave, 2]]) {
        assert.strictEqual(rooms.handle(who.session, 'joinGroup', [{ gid }])[0], 'ok');
      }
      const cases = [
        // [breakout room, list, method, users, whole, statuses of bob (5), carol (main) and dave (2),
        //  the chat modes alice, bob, carol and dave are told]
        ['5', 'white', 'POST', [user(alice)], true, [403, 200, 200], [['white'], ['white'], [], []]],
        ['5', 'white', 'PUT', [], true, [200, 200, 200], [['black'], ['black'], [], []]],
        // Carol named too: room 2's list holds her only once she is in room 2.
        ['2', 'black', 'POST', [user(dave), user(carol)], undefined, [200, 200, 403], [[], [], [], []]],
        ['5', 'black', 'POST', [user(bob)], undefined, [403, 200, 403], [[], [], [], []]],
      ];
      for (const [gid, kind, method, users, whole, statuses, told] of cases) {
        const before = people.map((p) => modes(p).length);
        await listChange(svc, alice, gid, kind, method, users, whole);
        const what = `${gid} ${kind} ${method}`;
        assert.deepStrictEqual([await writes(svc, bob), await writes(svc, carol), await writes(svc, dave)], statuses, what);
        assert.deepStrictEqual(people.map((p, i) => modes(p).slice(before[i])), told, what);
      }
      // The main session's chat room is as it was.
      const chat = svc.ctx.store.conferences.get('123456789').chat;
      assert.deepStrictEqual([chat.whole, [...chat.black.keys()], [...chat.white.keys()]], [false, [], []]);
      const [answer, records] = rooms.handle(alice.session, 'listParticipant', [{ pids: ['p-carol', 'p-dave'] }]);
      assert.strictEqual(answer, 'ok');
      assert.deepStrictEqual(records.map((q) => Boolean(q.extension && q.extension.black_mute)), [false, true]);
    } finally {
      svc.stop();
    }
  });

test('one moved between rooms is told the chat mode of the room he comes into and his flags on its lists', async () => {
  const svc = await service();
  try {
    const people = await participants(svc, ['alice', 'bob', 'carol']);
    const [alice, bob, carol] = people;
    const rooms = svc.ctx.conferenceRoom;
    const layout = { items: [{ id: 5, name: 'Room 5', member: [{ pid: 'p-carol' }] }, { id: 2, name: 'Room 2' }] };
    assert.strictEqual(rooms.handle(alice.session, 'startGroup', [layout])[0], 'ok');
    // Room 5 muted as a whole, Carol let write there; the main session's black list holds her.
    await listChange(svc, alice, 5, 'white', 'POST', [user(alice)], true);
    await listChange(svc, alice, 5, 'white', 'POST', [user(carol)], false);
    await listChange(svc, alice, null, 'black', 'POST', [user(carol)]);
    const no = { white_mute: false, black_mute: false };
    const cases = [
      // [the move, who moves, the chat mode he is told, his flags, whether they changed, his message's status]
      ['assigned in', () => rooms.handle(alice.session, 'assignGroup', [{ pid: 'p-bob', gid: 5 }]), bob, 'white', no, false, 403],
      ['joins his room', () => rooms.handle(carol.session, 'joinGroup', [{ gid: 5 }]), carol, 'white',
        { white_mute: true, black_mute: false }, true, 200],
      ['back to main', () => rooms.handle(carol.session, 'leaveGroup', [{}]), carol, 'black',
        { white_mute: false, black_mute: true }, true, 403],
      ['the rooms end', () => rooms.handle(alice.session, 'finishGroup', [{}]), bob, 'black', no, false, 200],
    ];
    for (const [what, move, mover, mode, flags, changed, status] of cases) {
      const before = people.map((p) => modes(p).length);
      const flagsBefore = ownFlags(mover).length;
      assert.strictEqual(move()[0], 'ok', what);
      // Only he is told: the others' rooms did not change.
      assert.deepStrictEqual(people.map((p, i) => modes(p).slice(before[i])), people.map((p) => (p === mover ? [mode] : [])), what);
      assert.deepStrictEqual(ownFlags(mover).slice(flagsBefore), changed ? [flags] : [], what);
      const [, [record]] = rooms.handle(alice.session, 'listParticipant', [{ pids: [mover.participantId] }]);
      assert.deepStrictEqual([Boolean(record.extension.white_mute), Boolean(record.extension.black_mute)],
        [flags.white_mute, flags.black_mute], what);
      assert.strictEqual(await writes(svc, mover), status, what);
    }
  } finally {
    svc.stop();
  }
});

test('a new discussion\'s breakout room keeps no mutes of an earlier room with its id', async () => {
  const cases = [
    // [how the discussion starts anew, whether bob joins room 1 again, the chat modes he is told since]
    ['finished, then started', ['finishGroup', 'startGroup'], true, ['black', 'black']],
    ['started again while open', ['startGroup'], false, ['black']],
  ];
  for (const [what, commands, joinsAgain, told] of cases) {
    const svc = await service();
    try {
      const [alice, bob] = await participants(svc, ['alice', 'bob']);
      const rooms = svc.ctx.conferenceRoom;
      const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-bob' }] }] };
      assert.strictEqual(rooms.handle(alice.session, 'startGroup', [layout])[0], 'ok');
      assert.strictEqual(rooms.handle(bob.session, 'joinGroup', [{ gid: 1 }])[0], 'ok');
      await listChange(svc, alice, 1, 'white', 'POST', [user(alice)], true);
      await listChange(svc, alice, 1, 'black', 'POST', [user(bob)]);
      assert.strictEqual(await writes(svc, bob), 403, what);
      const before = modes(bob).length;
      for (const command of commands) {
        assert.strictEqual(rooms.handle(alice.session, command, [layout])[0], 'ok', `${what}: ${command}`);
      }
      if (joinsAgain) assert.strictEqual(rooms.handle(bob.session, 'joinGroup', [{ gid: 1 }])[0], 'ok', what);
      assert.deepStrictEqual(modes(bob).slice(before), told, what);
      assert.deepStrictEqual(ownFlags(bob).at(-1), { white_mute: false, black_mute: false }, what);
      assert.strictEqual(await writes(svc, bob), 200, what);
    } finally {
      svc.stop();
    }
  }
});
