'use strict';
// The room's answers to what hosts and participants ask: who may publish, the host role handed
// over or taken back, devices asked open or muted, and the end of a meeting as clients are told it.
const test = require('node:test');
const assert = require('node:assert');
const room = require('../services/conference-room');

function service() {
  const ctx = { control: { get() {}, post() {} }, onReset() {} };
  room.register(ctx);
  return ctx.conferenceRoom;
}

// A logged-in connection whose socket records what it was sent.
function connect(rooms, uid, participantId) {
  const sent = [];
  const socket = {
    connected: true,
    emit: (event, data) => sent.push([event, data]),
    disconnect: () => { socket.connected = false; sent.push(['(disconnected)']); },
  };
  const session = { socket, participantId, roomId: 'r1', uid };
  const reply = rooms.login(session, { roomId: 'r1', uid }, { participant: { nickname: uid } });
  return { session, sent, reply };
}

const ask = (rooms, who, event, body) => rooms.handle(who.session, event, [body]);
const updates = (who) => who.sent.filter(([e, d]) => e === 'participant' && d.action === 'update').map(([, d]) => d.data);

test('the first one in hosts; later ones join with a role that may publish both tracks', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  assert.strictEqual(alice.reply.role, 'presenter');
  assert.strictEqual(bob.reply.role, 'guest');
  const roles = Object.fromEntries(bob.reply.room.roles.map((r) => [r.role, r.publish]));
  assert.deepStrictEqual(roles[bob.reply.role], { audio: true, video: true });
  assert.deepStrictEqual(roles[alice.reply.role], { audio: true, video: true });
});

test('a token issued with a role on the control surface joins with it: a scripted host beside the real one', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const session = { socket: { connected: true, emit() {}, disconnect() {} }, participantId: 'p-h', roomId: 'r1', uid: 'uhost' };
  const host = rooms.login(session, { roomId: 'r1', uid: 'uhost', role: 'presenter' }, { participant: {} });
  assert.deepStrictEqual([alice.reply.role, host.role], ['presenter', 'presenter']);
  // Its layout of the shared screen's layer is a host's: taken and kept for joiners.
  const layout = { id: 'layer_screen_cast_id', type: 'layoutChange', component: 'layer_screen_cast',
    timestamp: '1700000000000', data: {}, layout: { z: 300500, visible: false } };
  assert.strictEqual(rooms.handle(session, 'freeLayout', [layout])[0], 'ok');
  const kept = ask(rooms, alice, 'getFreeLayouts', {})[1].result.find((m) => m.id === 'layer_screen_cast_id');
  assert.strictEqual(kept.layout.visible, false);
});

test('participant control: devices asked open or muted, only by the host', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const cases = [
    // [asker, body, answer status, what bob receives]
    [alice, { id: 'p-b', operation: 'unmute', data: { track: 'audio' } }, 'ok',
      ['request', { action: 'openDevice', data: { track: 'audio', from: 'p-a' } }]],
    [alice, { id: 'p-b', operation: 'mute', data: { track: 'video' } }, 'ok',
      ['controlled', { operation: 'mute', data: { track: 'video', from: 'p-a' } }]],
    [alice, { id: 'p-b', operation: 'spin', data: { track: 'audio' } }, 'error', null],
    [bob, { id: 'p-a', operation: 'mute', data: { track: 'audio' } }, 'error', null],
    [alice, { id: 'p-none', operation: 'mute', data: { track: 'audio' } }, 'error', null],
  ];
  for (const [asker, body, status, received] of cases) {
    bob.sent.length = 0;
    assert.strictEqual(ask(rooms, asker, 'participant-control', body)[0], status, body.operation);
    assert.deepStrictEqual(bob.sent, received ? [received] : [], body.operation);
  }
});

test('the host role handed over: the giver steps down first, then the other is promoted', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const carol = connect(rooms, 'ucarol', 'p-c');
  assert.strictEqual(ask(rooms, bob, 'participant-control', { id: 'p-c', operation: 'setPresenter' })[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'participant-control', { id: 'p-b', operation: 'setPresenter', data: { track: '' } })[0], 'ok');
  const down = { publish: { freeLayout: false }, record: { server: false } };
  const up = { publish: { freeLayout: true }, record: { server: true } };
  assert.deepStrictEqual(updates(carol), [
    { id: 'p-a', role: 'guest', updateBy: 'p-a', permission: down },
    { id: 'p-b', role: 'presenter', updateBy: 'p-a', permission: up },
  ]);
  // The new host rules the room; the old one no longer does.
  assert.strictEqual(ask(rooms, alice, 'participant-control', { id: 'p-c', operation: 'mute' })[0], 'error');
  assert.strictEqual(ask(rooms, bob, 'participant-control', { id: 'p-c', operation: 'mute' })[0], 'ok');
  // The host leaving after the handover leaves the room hosted: the next one in is a guest.
  rooms.dropped(alice.session, true);
  assert.strictEqual(connect(rooms, 'udave', 'p-d').reply.role, 'guest');

  // The creator takes it back from whoever holds it; nobody else may.
  carol.sent.length = 0;
  assert.strictEqual(ask(rooms, carol, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' })[0], 'error');
  const again = connect(rooms, 'ualice', 'p-a2');
  assert.strictEqual(ask(rooms, again, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' })[0], 'ok');
  assert.deepStrictEqual(updates(carol), [
    { id: 'p-b', role: 'guest', updateBy: 'p-a2', permission: down },
    { id: 'p-a2', role: 'presenter', updateBy: 'p-a2', permission: up },
  ]);
  // The creator, no longer host, may also hand it on: whoever holds it steps down; nobody else may.
  assert.strictEqual(ask(rooms, again, 'participant-control', { id: 'p-b', operation: 'setPresenter' })[0], 'ok');
  assert.strictEqual(ask(rooms, carol, 'participant-control', { id: 'p-d', operation: 'setPresenter' })[0], 'error');
  carol.sent.length = 0;
  assert.strictEqual(ask(rooms, again, 'participant-control', { id: 'p-c', operation: 'setPresenter' })[0], 'ok');
  assert.deepStrictEqual(updates(carol), [
    { id: 'p-b', role: 'guest', updateBy: 'p-a2', permission: down },
    { id: 'p-c', role: 'presenter', updateBy: 'p-a2', permission: up },
  ]);
});

test('the meeting\'s creator is its record\'s: one who comes in first does not become it', () => {
  const ctx = { control: { get() {}, post() {} }, onReset() {},
    store: { conferences: new Map([['c1', { app_mode: 1, uid: 'ualice' }]]) } };
  room.register(ctx);
  const rooms = ctx.conferenceRoom;
  const join = (uid, participantId) => {
    const session = { socket: { connected: true, emit() {}, disconnect() {} }, participantId, roomId: 'r1', uid };
    rooms.login(session, { roomId: 'r1', conferenceId: 'c1', uid }, {});
    return { session };
  };
  const bob = join('ubob', 'p-b');
  const alice = join('ualice', 'p-a');
  const carol = join('ucarol', 'p-c');
  assert.strictEqual(ask(rooms, carol, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' })[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' })[0], 'ok');
  assert.strictEqual(ask(rooms, bob, 'participant-control', { id: 'p-a', operation: 'recyclePresenter' })[0], 'error');
});

test('a closed conference tells everyone it closed before their links go; a dropped one is told why', async () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const carol = connect(rooms, 'ucarol', 'p-c');
  assert.strictEqual(ask(rooms, bob, 'closeConference', {})[0], 'error');
  assert.deepStrictEqual(ask(rooms, alice, 'dropParticipant', { id: 'p-c' }), ['ok', { id: 'p-c' }]);
  assert.deepStrictEqual(carol.sent.slice(-2), [['drop', { reason: 'dropped by host', code: 10012 }], ['(disconnected)']]);

  assert.deepStrictEqual(ask(rooms, alice, 'closeConference', {}), ['ok']);
  // The closer's answer goes out first: the drops follow on the next turn.
  assert.ok(!bob.sent.some(([e]) => e === 'drop'));
  await new Promise((resolve) => setImmediate(resolve));
  for (const who of [alice, bob]) {
    assert.deepStrictEqual(who.sent.slice(-2), [['drop', { reason: 'conference closed', code: 10013 }], ['(disconnected)']]);
  }
  // The room is gone: a link that drops now leaves nothing waiting, and a new login opens a new meeting.
  rooms.dropped(bob.session, false);
  assert.strictEqual(connect(rooms, 'ubob', 'p-b2').reply.role, 'presenter');
});

test('a meeting runs on after one leaves and stops when its host closes it', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  assert.strictEqual(rooms.isRunning('r1'), true);
  rooms.dropped(bob.session, true);
  assert.strictEqual(rooms.isRunning('r1'), true, 'one who left ends nothing');
  assert.deepStrictEqual(ask(rooms, alice, 'closeConference', {}), ['ok']);
  assert.strictEqual(rooms.isRunning('r1'), false);
  assert.strictEqual(rooms.isRunning('r-never'), false);
  connect(rooms, 'ucarol', 'p-c');
  rooms.closeRoom('r1');
  assert.strictEqual(rooms.isRunning('r1'), false, 'a room closed from outside is over');
});

test('a kick-out of the meeting server drops that user from the room, and only that user', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  assert.strictEqual(rooms.dropUser('r1', 'u-nobody'), 0);
  assert.strictEqual(rooms.dropUser('r-none', 'ubob'), 0);
  assert.strictEqual(rooms.dropUser('r1', 'ubob'), 1);
  assert.deepStrictEqual(bob.sent.slice(-2), [['drop', { reason: 'dropped by host', code: 10012 }], ['(disconnected)']]);
  assert.ok(alice.sent.some(([e, d]) => e === 'participant' && d.action === 'leave' && d.data === 'p-b'));
  assert.ok(!alice.sent.some(([e]) => e === 'drop'));
});

test('a room opens in the mode of its meeting: a class as a class, anything else as a meeting', () => {
  const ctx = { control: { get() {}, post() {} }, onReset() {},
    store: { conferences: new Map([['c-class', { app_mode: 2 }], ['c-meeting', { app_mode: 1 }]]) } };
  room.register(ctx);
  const rooms = ctx.conferenceRoom;
  const modes = [['r-class', 'c-class'], ['r-meeting', 'c-meeting'], ['r-unknown', 'c-none']].map(([roomId, conferenceId]) => {
    const socket = { connected: true, emit() {}, disconnect() {} };
    const session = { socket, participantId: `p-${roomId}`, roomId, uid: 'ualice' };
    return rooms.login(session, { roomId, conferenceId, uid: 'ualice' }, {}).room.mode;
  });
  assert.deepStrictEqual(modes, ['class', 'meeting', 'meeting']);
});

test('a local recording the meeting server started is announced to the room, and its end too', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  rooms.recordStarted('r1', { id: 'rec-1', owner: 'p-a', type: 'local' });
  rooms.recordEnded('r1', 'rec-1');
  rooms.recordEnded('r1', 'rec-1'); // ended once: the second end is no news
  const records = (who) => who.sent.filter(([e, d]) => e === 'message' && d.t === 'record').map(([, d]) => d.data);
  for (const who of [alice, bob]) {
    assert.deepStrictEqual(records(who), [
      { id: 'rec-1', status: 'add', data: { id: 'rec-1', info: { owner: 'p-a', type: 'local' } } },
      { id: 'rec-1', status: 'remove', reason: 'stopped' },
    ]);
  }
  // A room that has never opened hears nothing and nothing breaks.
  rooms.recordStarted('r-none', { id: 'rec-2', owner: 'p-x', type: 'local' });
});

test('a participant who leaves while recording on his computer takes his recording with him, not a server one', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  ask(rooms, bob, 'record', { type: 'local' });
  const bobs = ask(rooms, bob, 'record', { type: 'local' });
  rooms.recordStarted('r1', { id: 'rec-s', owner: 'p-b', type: 'server' });
  const records = (who) => who.sent.filter(([e, d]) => e === 'message' && d.t === 'record').map(([, d]) => d.data);
  const before = records(alice).length;
  rooms.dropped(bob.session, true);
  const removed = records(alice).slice(before);
  assert.strictEqual(removed.length, 2, JSON.stringify(removed));
  assert.ok(removed.every((r) => r.status === 'remove' && r.id !== 'rec-s'));
  assert.ok(removed.some((r) => r.id === bobs[1].id));
  // A later joiner finds only the server's recording.
  const carol = connect(rooms, 'ucarol', 'p-c');
  assert.deepStrictEqual(carol.reply.room.records, [{ id: 'rec-s', info: { owner: 'p-b', type: 'server' } }]);

  // One whose link dropped keeps his through the grace and after it: his client may come back
  // still recording, and the others stay told.
  const cut = ask(rooms, carol, 'record', { type: 'local' })[1].id;
  const told = records(alice).length;
  rooms.dropped(carol.session, false);
  t.mock.timers.tick(60000);
  assert.deepStrictEqual(records(alice).slice(told), []);
  const dave = connect(rooms, 'udave', 'p-d');
  assert.ok(dave.reply.room.records.some((r) => r.id === cut));
});

test('a live broadcast started or ended is told to the room as its live flag, once per change', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  rooms.liveChanged('r1', true);
  rooms.liveChanged('r1', true); // already live: no news
  assert.deepStrictEqual(ask(rooms, bob, 'live-control', { operation: 'stop' }), ['error', 'Not allowed']);
  ask(rooms, alice, 'live-control', { operation: 'stop' });
  const live = (who) => who.sent.filter(([e, d]) => e === 'conference' && d.action === 'update').map(([, d]) => d.data);
  for (const who of [alice, bob]) assert.deepStrictEqual(live(who), [{ inlivecast: true }, { inlivecast: false }]);
  // A room that has never opened hears nothing and nothing breaks.
  rooms.liveChanged('r-none', true);
});

// The question page's earlier questions: a page that opens later asks the room for them and gets
// each again from its own sender.
// As the client sends a page's message: inside its signaling envelope.
const qa = (data) => JSON.stringify({ type: 'signaling',
  data: { to: 'others', action: 'qa', data: { id: 'qa_id', component: 'qa', data } } });
const say = (rooms, who, message) => rooms.handle(who.session, 'text', [{ message, to: 'others' }]);
const texts = (who) => who.sent.filter(([e]) => e === 'text').map(([, d]) => d);

test('a page opened later gets the questions and answers asked before it, each from its sender', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const question = qa({ type: 'question', id: 'q1', content: 'Why?' });
  const answer = qa({ type: 'answer', question: 'q1', content: 'Because.' });
  assert.strictEqual(say(rooms, bob, question)[0], 'ok');
  assert.strictEqual(say(rooms, alice, answer)[0], 'ok');
  // Neither the chat's messages nor what is no JSON is kept.
  say(rooms, bob, JSON.stringify({ type: 'signaling', data: { action: 'chat', data: { id: 'chat_id', component: 'chat', data: { content: 'hi' } } } }));
  say(rooms, bob, 'not json');

  const carol = connect(rooms, 'ucarol', 'p-c');
  bob.sent.length = 0;
  alice.sent.length = 0;
  assert.strictEqual(say(rooms, carol, qa({ type: 'history' }))[0], 'ok');
  assert.deepStrictEqual(texts(carol), [
    { from: 'p-b', message: question, to: 'me' },
    { from: 'p-a', message: answer, to: 'me' },
  ]);
  // The request is nobody else's business.
  assert.deepStrictEqual(texts(bob), []);
  assert.deepStrictEqual(texts(alice), []);
});

test('a chat message the meeting server took goes to the room as its sender\'s text, and back to him', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const carol = connect(rooms, 'ucarol', 'p-c');
  const cases = [
    // [sender uid, his participant, to, answer, [who gets the text, with its "to"]]
    ['ubob', 'p-b', 'all', 3, [[alice, 'all'], [bob, 'all'], [carol, 'all']]],
    ['ubob', 'p-gone', 'all', 3, [[alice, 'all'], [bob, 'all'], [carol, 'all']]],
    ['ubob', 'p-b', 'p-a', 2, [[alice, 'me'], [bob, 'all']]],
    ['ubob', 'p-b', 'ucarol', 2, [[bob, 'all'], [carol, 'me']]],
    ['ubob', 'p-b', 'p-nobody', -1, []],
    ['udave', 'p-d', 'all', null, []],
  ];
  for (const [uid, pid, to, answer, reached] of cases) {
    for (const who of [alice, bob, carol]) who.sent.length = 0;
    assert.strictEqual(rooms.chatMessage('r1', uid, pid, 'hello', to, undefined), answer, `${uid} to ${to}`);
    for (const who of [alice, bob, carol]) {
      const got = reached.find(([w]) => w === who);
      assert.deepStrictEqual(texts(who), got ? [{ from: 'p-b', message: 'hello', to: got[1] }] : [],
        `${uid} to ${to}: ${who.session.uid}`);
    }
  }
});

test('the host gives and takes a right with a participant update, and everyone sees it; nobody else may', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const carol = connect(rooms, 'ucarol', 'p-c');
  const freeLayout = (allow) => ({ id: 'p-b', permission: { publish: { freeLayout: allow } } });
  const cases = [
    // [asker, body, answer status, Bob's free-layout right after]
    [alice, freeLayout(true), 'ok', true],
    [bob, { permission: { publish: { freeLayout: false } } }, 'error', true],
    [carol, freeLayout(false), 'error', true],
    [alice, { id: 'p-b', permission: { publish: { freeLayout: 'no' } } }, 'error', true],
    [alice, { id: 'p-b', permission: { publish: { everything: true } } }, 'error', true],
    [alice, { id: 'p-b', permission: ['publish'] }, 'error', true],
    [alice, freeLayout(false), 'ok', false],
  ];
  const rightOf = () => rooms.handle(carol.session, 'conferenceInfo', [{}])[1].room.participants
    .find((q) => q.id === 'p-b').permission.publish;
  for (const [asker, body, status, allowed] of cases) {
    for (const who of [alice, bob, carol]) who.sent.length = 0;
    const label = JSON.stringify(body);
    assert.strictEqual(ask(rooms, asker, 'updateParticipant', body)[0], status, label);
    assert.strictEqual(rightOf().freeLayout, allowed, label);
    // A refusal changes nothing else either.
    assert.deepStrictEqual(rightOf().audio, true, label);
    const told = status === 'ok' ? [{ id: 'p-b', updateBy: 'p-a', permission: { publish: { freeLayout: allowed } } }] : [];
    for (const who of [alice, bob, carol]) assert.deepStrictEqual(updates(who), told, `${label} to ${who.session.uid}`);
  }
});

test('a room update that names the room anew or gives a setting another type leaves the room readable to joiners', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  connect(rooms, 'ubob', 'p-b');
  const before = alice.reply.room;
  // [body, answer]
  const cases = [
    [{ audioMuted: 'yes' }, 'error'],
    [{ allowUnmuteBySelf: 1 }, 'error'],
    [{ recordPermission: null }, 'error'],
    [{ mode: 2 }, 'error'],
    [{ lock: 'on' }, 'error'],
    [{ ifMultiCameras: 1 }, 'error'],
    [{ ifPublishMultiStream: 'true' }, 'error'],
    [{ confId: 'another' }, 'ok'],
    [{ audioMuted: true, recordPermission: 'presenter' }, 'ok'],
  ];
  for (const [body, answer] of cases) {
    assert.strictEqual(ask(rooms, alice, 'updateConference', body)[0], answer, JSON.stringify(body));
  }
  const carol = connect(rooms, 'ucarol', 'p-c').reply.room;
  assert.strictEqual(carol.confId, before.confId);
  for (const key of ['audioMuted', 'allowUnmuteBySelf', 'lock', 'ifMultiCameras', 'ifPublishMultiStream']) assert.strictEqual(typeof carol[key], 'boolean', key);
  for (const key of ['recordPermission', 'mode']) assert.strictEqual(typeof carol[key], 'string', key);
  assert.deepStrictEqual([carol.audioMuted, carol.recordPermission], [true, 'presenter']);
});

// Her relogin refused, a client comes back under a fresh login of the same account while the room
// still holds its old participant, away for the grace.
test('a new login of an away participant\'s account is the same person back; a live one is another device', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const enter = (rooms, uid, pid, appMode) => {
    const sent = [];
    const session = { socket: { connected: true, emit: (e, d) => sent.push([e, d]), disconnect() {} },
      participantId: pid, roomId: 'r1', uid };
    return { session, sent, reply: rooms.login(session, { roomId: 'r1', uid, appMode }, { participant: { nickname: uid } }) };
  };
  const cases = [
    // [case, room mode, who comes back, whether his link is down, the role he had, the role he comes back with]
    ['the host', 0, 'ualice', true, 'presenter', 'presenter'],
    ['a guest', 0, 'ubob', true, 'guest', 'guest'],
    ['a class\'s student on stage', 2, 'ubob', true, 'guest', 'guest'],
    ['a class\'s viewer', 2, 'ubob', true, 'viewer', 'viewer'],
    ['the host on a second device', 0, 'ualice', false, 'presenter', 'guest'],
    ['a guest on a second device', 0, 'ubob', false, 'guest', 'guest'],
  ];
  for (const [name, appMode, uid, away, had, back] of cases) {
    const rooms = service();
    const alice = enter(rooms, 'ualice', 'p-a', appMode);
    const bob = enter(rooms, 'ubob', 'p-b', appMode);
    const carol = enter(rooms, 'ucarol', 'p-c', appMode);
    if (uid === 'ubob' && had !== bob.reply.role) ask(rooms, alice, 'updateParticipant', { id: 'p-b', role: had });
    // The host gave Bob the brush: the same person back keeps it, another device of his has none.
    ask(rooms, alice, 'updateParticipant', { id: 'p-b', permission: { publish: { freeLayout: true } } });
    const old = uid === 'ualice' ? alice : bob;
    // A viewer publishes nothing.
    const published = had !== 'viewer';
    if (published) rooms.answered(old.session, 'publish', [{ media: { audio: { source: 'mic' } } }], ['ok', { id: 's-old' }]);
    if (away) rooms.dropped(old.session, false);
    carol.sent.length = 0;
    const again = enter(rooms, uid, 'p-new', appMode);
    const heard = carol.sent.filter(([e]) => e === 'participant' || e === 'stream').map(([e, d]) => [e, d.action || d.status, d.id || d.data.id || d.data]);
    const ids = again.reply.room.participants.map((q) => q.id).sort();
    const hosts = again.reply.room.participants.filter((q) => q.role === 'presenter').map((q) => q.id);
    assert.strictEqual(again.reply.role, back, name);
    assert.strictEqual(again.reply.permission.publish.freeLayout, back === 'presenter' || (uid === 'ubob' && away), name);
    if (away) {
      assert.deepStrictEqual(ids, [...['p-a', 'p-b', 'p-c'].filter((id) => id !== old.session.participantId), 'p-new'].sort(), name);
      assert.deepStrictEqual(heard, [...published ? [['stream', 'remove', 's-old']] : [],
        ['participant', 'leave', old.session.participantId], ['participant', 'join', 'p-new']], name);
      assert.ok(!again.reply.room.streams.some((s) => s.id === 's-old'), name);
    } else {
      assert.deepStrictEqual(ids, ['p-a', 'p-b', 'p-c', 'p-new'], name);
      assert.deepStrictEqual(heard, [['participant', 'join', 'p-new']], name);
    }
    // One host, the room's owner: the newcomer when he took the host role back, else still alice.
    const host = back === 'presenter' ? 'p-new' : 'p-a';
    assert.deepStrictEqual([hosts, again.reply.room.owner], [[host], host], name);
    // The grace of the one gone ends with no more news.
    carol.sent.length = 0;
    t.mock.timers.tick(60000);
    assert.deepStrictEqual(carol.sent.filter(([e]) => e === 'participant'), [], name);
  }
});

// A text to one whose link dropped is kept for his return within the grace: on a relogin or on a
// fresh login of his account he gets it, in order, before what is sent to him after; one too many
// is refused, never answered "ok" and lost.
test('texts to a participant whose link is down reach him when he is back; past the bound they are refused', async () => {
  const textsOf = (who) => who.sent.filter(([e]) => e === 'text').map(([, d]) => d.message);
  // A new link of the same participant, whose socket tells when it has `n` texts.
  const link = (pid, uid) => {
    const sent = [];
    let wanted = 0;
    let done = () => {};
    const socket = { connected: true, disconnect() {}, emit: (e, d) => {
      sent.push([e, d]);
      if (sent.filter(([k]) => k === 'text').length >= wanted) done();
    } };
    const texts = (n) => new Promise((resolve) => {
      wanted = n;
      done = resolve;
      if (sent.filter(([k]) => k === 'text').length >= n) resolve();
    });
    return { session: { socket, participantId: pid, roomId: 'r1', uid }, sent, texts };
  };
  for (const back of ['relogin', 'new login']) {
    const rooms = service();
    const alice = connect(rooms, 'ualice', 'p-a');
    const bob = connect(rooms, 'ubob', 'p-b');
    const say = (message, to = 'p-b') => ask(rooms, alice, 'text', { to, message });
    rooms.dropped(bob.session, false);
    assert.deepStrictEqual([say('one'), say('two')], [['ok'], ['ok']], back);
    const again = link(back === 'relogin' ? 'p-b' : 'p-b2', 'ubob');
    if (back === 'relogin') rooms.relogin(again.session);
    else rooms.login(again.session, { roomId: 'r1', uid: 'ubob' }, { participant: { nickname: 'ubob' } });
    assert.deepStrictEqual(say('three', again.session.participantId), ['ok'], back);
    await again.texts(3);
    assert.deepStrictEqual(textsOf(again), ['one', 'two', 'three'], back);
    assert.ok(again.sent.filter(([e]) => e === 'text').every(([, d]) => d.from === 'p-a' && d.to === 'me'), back);
    assert.deepStrictEqual(textsOf(bob), [], `${back}: nothing went to the dead link`);
  }

  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  rooms.dropped(bob.session, false);
  const answers = Array.from({ length: 65 }, (_, i) => ask(rooms, alice, 'text', { to: 'p-b', message: `m${i}` })[0]);
  assert.deepStrictEqual(answers.filter((a) => a === 'ok').length, 64);
  assert.deepStrictEqual(ask(rooms, alice, 'text', { to: 'p-b', message: 'late' }), ['error', 'Participant not connected']);
  const again = link('p-b', 'ubob');
  rooms.relogin(again.session);
  await again.texts(64);
  assert.deepStrictEqual(textsOf(again), Array.from({ length: 64 }, (_, i) => `m${i}`));
  // Delivered, the room holds nothing more for him: the next one goes straight out.
  assert.deepStrictEqual(ask(rooms, alice, 'text', { to: 'p-b', message: 'now' }), ['ok']);
  assert.strictEqual(textsOf(again).at(-1), 'now');
});
