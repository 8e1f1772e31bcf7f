'use strict';
// The room's free-layout store as clients use it: who may send what, the latest state per id
// with appended items, the whiteboard's numbered batches, the full list and the snapshot file.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const room = require('../services/conference-room');
const { FreeLayoutStore } = require('../lib/free-layouts');

function service(store) {
  const controls = {};
  const ctx = { control: { get(p, f) { controls[`GET ${p}`] = f; }, post(p, f) { controls[`POST ${p}`] = f; } },
    onReset() {}, store };
  room.register(ctx);
  return { rooms: ctx.conferenceRoom, controls };
}

function connect(rooms, uid, participantId, conferenceId) {
  const sent = [];
  const socket = { connected: true, emit: (event, data) => sent.push([event, data]), disconnect() {} };
  const session = { socket, participantId, roomId: 'r1', uid };
  const reply = rooms.login(session, { roomId: 'r1', uid, conferenceId }, { participant: { nickname: uid } });
  return { session, sent, reply };
}

const ask = (rooms, who, event, body) => rooms.handle(who.session, event, [body]);
const relayed = (who) => who.sent.filter(([e, d]) => e === 'message' && d.t === 'freeLayout').map(([, d]) => d.data);
const message = (type, id, component, data = {}, extra = {}) =>
  ({ id, type, component, timestamp: '1700000000000', data, layout: {}, ...extra });
const batch = (...names) => message('change', 'main-big-blackboard', 'big-blackboard',
  { items: names.map((n) => ({ size: 1, clientId: '', eType: 0, data: Buffer.from(n).toString('base64') })), businessId: 1 },
  { changeMode: 'append' });
const itemNames = (entry) => entry.data.items.map((i) => Buffer.from(i.data, 'base64').toString());

test('tool windows, the whiteboard and the shared screen brought forward are everybody\'s; layers, camera windows and layouts the host\'s', () => {
  const { rooms } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const cases = [
    // [message, may a participant send it]
    [message('add', 'w1', 'clock', { t: 1 }), true],
    [message('change', 'w1', 'clock', { t: 2 }), true],
    [message('remove', 'w1', 'clock'), true],
    [batch('x'), true],
    [message('add', 'main-big-blackboard', 'big-blackboard', { businessId: 1, WHRatio: 1.8 }, { changeMode: 'append' }), true],
    [message('layoutChange', 'w2', 'clock'), false],
    [message('add', 'layer_default_id', 'layer_default'), false],
    [message('change', 'layer_video_list_id', 'layer_video_list', { videoAreaEnabled: false }), false],
    [message('change', 'layer_video_id', 'layer_video', { type: 'grid' }), false],
    // Whoever shares brings the shared screen to the front; hiding it is the host's.
    [message('layoutChange', 'layer_screen_cast_id', 'layer_screen_cast', {}, { layout: { z: 300500, visible: true } }), true],
    [message('layoutChange', 'layer_screen_cast_id', 'layer_screen_cast', {}, { layout: { z: 300500, visible: false } }), false],
    [message('layoutChange', 'layer_screen_cast_id', 'layer_screen_cast'), false],
    [message('change', 'layer_screen_cast_id', 'layer_screen_cast', {}, { layout: { visible: true } }), false],
    [message('add', 'cam-1', 'camera'), false],
    // Removing the board would empty what every late joiner gets.
    [message('remove', 'main-big-blackboard', 'big-blackboard'), false],
    [{ cells: 2 }, false],
  ];
  for (const [m, byAnybody] of cases) {
    const label = `${m.type} ${m.id}`;
    alice.sent.length = 0;
    bob.sent.length = 0;
    assert.strictEqual(ask(rooms, bob, 'freeLayout', m)[0], byAnybody ? 'ok' : 'error', `bob: ${label}`);
    assert.strictEqual(relayed(alice).length, byAnybody ? 1 : 0, `bob: ${label}`);
    assert.strictEqual(ask(rooms, alice, 'freeLayout', m)[0], 'ok', `alice: ${label}`);
    // The relay names its sender, who does not get it back.
    assert.deepStrictEqual(relayed(bob).map((d) => d.pid), ['p-a'], `alice: ${label}`);
    assert.strictEqual(relayed(alice).filter((d) => d.pid === 'p-a').length, 0, label);
  }
  // What bob was refused was not stored either: the host's camera window is there once.
  const list = ask(rooms, bob, 'getFreeLayouts', { version: '0.0.2' })[1].result;
  assert.strictEqual(list.filter((m) => m.id === 'cam-1').length, 1);
});

test('the full list: the latest message per id, appended items, removed windows gone, no sender', () => {
  const { rooms } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const send = (who, m) => assert.strictEqual(ask(rooms, who, 'freeLayout', m)[0], 'ok');
  send(alice, message('add', 'layer_default_id', 'layer_default', {}, { layout: { z: 300100 } }));
  send(bob, message('add', 'w1', 'vote', { items: ['a'] }, { changeMode: 'append' }));
  send(bob, message('change', 'w1', 'vote', { items: ['b', 'c'] }, { changeMode: 'append' }));
  send(alice, message('add', 'w2', 'clock', { t: 1 }));
  send(alice, message('change', 'w2', 'clock', { t: 2 }, { changeMode: 'replace' }));
  send(bob, message('add', 'w3', 'dice'));
  send(bob, message('remove', 'w3', 'dice'));
  const answer = ask(rooms, bob, 'getFreeLayouts', { version: '0.0.2' });
  assert.strictEqual(answer[0], 'ok');
  assert.ok(!('pid' in answer[1]), 'the full list names no sender');
  const byId = Object.fromEntries(answer[1].result.map((m) => [m.id, m]));
  assert.deepStrictEqual(Object.keys(byId), ['layer_default_id', 'w1', 'w2']);
  assert.deepStrictEqual(byId.w1.data.items, ['a', 'b', 'c']);
  assert.deepStrictEqual(byId.w2.data, { t: 2 });
  assert.deepStrictEqual(byId.layer_default_id.layout, { z: 300100 });
});

// A joiner opens every window from its stored message: a change (which carries no layout) or a
// move of an open window keeps the window's opening, its layout and, for a move, its data.
test('a window changed or moved after it opened reaches a joiner with its layout and latest data', () => {
  const { rooms } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const send = (m) => assert.strictEqual(ask(rooms, alice, 'freeLayout', m)[0], 'ok');
  const opened = { left: 0.2, top: 0.1, width: 0.5, height: 0.4, z: 300001, layer: 'layer_tools_id' };
  const moved = { ...opened, left: 0.3, z: 300002 };
  send(message('add', 'quiz', 'h5', { q: 1 }, { layout: opened }));
  send(message('change', 'quiz', 'h5', { q: 2 }, { timestamp: '1700000000500' }));
  send(message('add', 'clock', 'h5', { t: 1 }, { layout: opened }));
  send(message('layoutChange', 'clock', 'h5', { modes: [] }, { layout: moved }));
  send(message('change', 'clock', 'h5', { t: 2 }));
  const byId = Object.fromEntries(ask(rooms, alice, 'getFreeLayouts', {})[1].result.map((m) => [m.id, m]));
  const cases = [
    ['quiz', 'add', opened, { q: 2 }],
    ['clock', 'add', moved, { t: 2 }],
  ];
  for (const [id, type, layout, data] of cases) {
    assert.strictEqual(byId[id].type, type, id);
    assert.deepStrictEqual(byId[id].layout, layout, id);
    assert.deepStrictEqual(byId[id].data, data, id);
  }
  assert.strictEqual(byId.quiz.timestamp, '1700000000500');
});

test('a late joiner gets a window where it stands with what it shows: a change keeps its layout, a move its data', () => {
  const { rooms } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const send = (who, m) => assert.strictEqual(ask(rooms, who, 'freeLayout', m)[0], 'ok');
  const placed = { z: 300301, layer: 'layer_tools_id', left: 0.2, top: 0.1, width: 0.5, height: 0.5, visible: true };
  send(alice, message('add', 'w1', 'h5', { url: 'https://tools/a', title: 'A' }, { layout: { ...placed, z: 300300 } }));
  send(alice, message('layoutChange', 'w1', 'h5', { url: 'https://tools/a', title: 'A' }, { layout: placed }));
  send(bob, message('change', 'w1', 'h5', { url: 'https://tools/a', title: 'A', step: 2 }));
  send(bob, message('change', 'w1', 'h5', { url: 'https://tools/a', items: ['x'] }, { changeMode: 'append' }));
  const camera = { z: 300400, layer: 'layer_video_id', left: 0.6, top: 0, width: 0.3, height: 0.3 };
  send(alice, message('add', 'cam-1', 'camera', { uid: 'ubob', did: '0' }, { layout: camera }));
  send(alice, message('layoutChange', 'cam-1', 'camera', {}, { layout: { ...camera, left: 0.1, z: 300402 } }));
  // Opened again: the new message is the window.
  send(bob, message('add', 'w2', 'clock', { t: 1 }, { layout: { z: 300303 } }));
  send(bob, message('add', 'w2', 'clock', { t: 9 }));
  const byId = Object.fromEntries(ask(rooms, bob, 'getFreeLayouts', {})[1].result.map((m) => [m.id, m]));
  assert.deepStrictEqual(byId.w1.layout, placed);
  assert.deepStrictEqual(byId.w1.data, { url: 'https://tools/a', items: ['x'] });
  assert.deepStrictEqual(byId['cam-1'].data, { uid: 'ubob', did: '0' });
  assert.deepStrictEqual(byId['cam-1'].layout, { ...camera, left: 0.1, z: 300402 });
  assert.deepStrictEqual([byId.w2.data, byId.w2.layout], [{ t: 9 }, {}]);
});

test('whiteboard batches are numbered; the full list holds the batches after the snapshot', () => {
  const { rooms, controls } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const creation = message('add', 'main-big-blackboard', 'big-blackboard', { businessId: 1, WHRatio: 1.8 },
    { changeMode: 'append', layout: { z: 300000, layer: 'layer_blackboard_id' } });
  ask(rooms, alice, 'freeLayout', creation);
  assert.strictEqual(relayed(bob)[0].data.dataID, undefined, 'the creation is no batch');
  for (const names of [['s1', 's2'], ['s3'], ['s4']]) ask(rooms, alice, 'freeLayout', batch(...names));
  assert.deepStrictEqual(relayed(bob).slice(1).map((d) => d.data.dataID), [1, 2, 3]);
  // Another participant's batch follows on in the same count.
  ask(rooms, bob, 'freeLayout', batch('b1'));
  assert.strictEqual(relayed(alice)[0].data.dataID, 4);

  const board = () => ask(rooms, bob, 'getFreeLayouts', {})[1].result.find((m) => m.id === 'main-big-blackboard');
  let entry = board();
  assert.deepStrictEqual(itemNames(entry), ['s1', 's2', 's3', 's4', 'b1']);
  assert.deepStrictEqual([entry.data.dataID, entry.data.lastDataID, entry.snapId], [4, 4, undefined]);
  assert.deepStrictEqual([entry.data.WHRatio, entry.layout.z, entry.type], [1.8, 300000, 'add'], 'the creation stands');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'snap-'));
  const file = path.join(dir, 'board.zip');
  fs.writeFileSync(file, 'zip');
  let status = 0;
  const res = { status(s) { status = s; return res; }, json() { return res; } };
  controls['POST /conference/room/snap']({ body: { roomId: 'r1', snapId: 'snap-7', path: file, lastDataID: 2 } }, res);
  assert.strictEqual(status, 0);
  controls['POST /conference/room/snap']({ body: { roomId: 'r1', snapId: 'snap-8', path: path.join(dir, 'none') } }, res);
  assert.strictEqual(status, 400, 'a snapshot needs its file');
  entry = board();
  assert.deepStrictEqual(itemNames(entry), ['s4', 'b1']);
  assert.deepStrictEqual([entry.data.dataID, entry.data.lastDataID, entry.snapId], [4, 4, 'snap-7']);
});

// A late joiner judges each stored unit as the live relay's: by who posted its batch, as the
// service knows him, never by what a message says of itself.
test('the full list names who posted each batch after the snapshot, beside its items', () => {
  const { rooms, controls } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const forged = [{ dataID: 9, count: 3, pid: 'p-a', updateBy: 'p-a', userId: 'ualice' }];
  ask(rooms, bob, 'freeLayout', message('add', 'main-big-blackboard', 'big-blackboard',
    { businessId: 1, batches: forged }, { changeMode: 'append', pid: 'p-a', updateBy: 'p-a' }));
  ask(rooms, alice, 'freeLayout', batch('a1', 'a2'));
  ask(rooms, bob, 'freeLayout', { ...batch('b1'), pid: 'p-a', updateBy: 'p-a', userId: 'ualice' });
  ask(rooms, alice, 'freeLayout', batch('a3'));
  const by = (dataID, count, who, uid) => ({ dataID, count, pid: who, updateBy: who, userId: uid });
  const board = () => ask(rooms, bob, 'getFreeLayouts', {})[1].result.find((m) => m.id === 'main-big-blackboard');
  let entry = board();
  assert.deepStrictEqual(itemNames(entry), ['a1', 'a2', 'b1', 'a3']);
  assert.deepStrictEqual(entry.data.batches,
    [by(1, 2, 'p-a', 'ualice'), by(2, 1, 'p-b', 'ubob'), by(3, 1, 'p-a', 'ualice')]);

  // After a snapshot, the batches it holds are gone from both.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'snap-'));
  fs.writeFileSync(path.join(dir, 'board.zip'), 'zip');
  const res = { status() { return res; }, json() { return res; } };
  controls['POST /conference/room/snap']({ body: { roomId: 'r1', snapId: 's1', path: path.join(dir, 'board.zip'),
    lastDataID: 2 } }, res);
  entry = board();
  assert.deepStrictEqual([itemNames(entry), entry.data.batches], [['a3'], [by(3, 1, 'p-a', 'ualice')]]);

  // A batch the store was handed with no sender is the service's own: it names nobody.
  const store = new FreeLayoutStore();
  store.take(batch('s1'), false);
  const own = store.fullList()[0];
  assert.deepStrictEqual([itemNames(own), own.data.batches], [['s1'], [by(1, 1, '', '')]]);
});

// The batch numbers and the snapshot's id are the service's alone: a participant's board message
// that names its own would stop every receiver's count (each later batch then reads as old) or
// send a late joiner after a snapshot nobody stored.
test('a participant\'s whiteboard message cannot name a batch number or a snapshot, live or for a joiner', () => {
  const { rooms } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const cases = [
    ['a change without items', message('change', 'main-big-blackboard', 'big-blackboard',
      { dataID: 999, lastDataID: 999 }, { snapId: 'forged' })],
    ['the creation', message('add', 'main-big-blackboard', 'big-blackboard',
      { businessId: 1, WHRatio: 1.8, dataID: 999, lastDataID: 999 }, { changeMode: 'append', snapId: 'forged' })],
    ['a batch', { ...batch('x'), snapId: 'forged', data: { ...batch('x').data, lastDataID: 999 } }],
  ];
  for (const [name, m] of cases) {
    ask(rooms, bob, 'freeLayout', m);
    const live = relayed(alice).at(-1);
    assert.strictEqual(live.snapId, undefined, name);
    assert.strictEqual(live.data.lastDataID, undefined, name);
    assert.ok(live.data.dataID === undefined || live.data.dataID <= 1, `${name}: dataID ${live.data.dataID}`);
    const entry = ask(rooms, alice, 'getFreeLayouts', {})[1].result.find((e) => e.id === 'main-big-blackboard');
    assert.strictEqual(entry.snapId, undefined, name);
  }
});

test('a snapshot asked for comes in Base64 chunks after the answer; an unknown one is refused', async () => {
  const { rooms, controls } = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'snap-'));
  const file = path.join(dir, 'board.zip');
  const bytes = Buffer.alloc(150 * 1024);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7) & 0xff;
  fs.writeFileSync(file, bytes);
  const res = { status() { return res; }, json() { return res; } };
  controls['POST /conference/room/snap']({ body: { roomId: 'r1', snapId: 'snap-1', path: file } }, res);
  // Even before anybody made the board, the snapshot is its state.
  const entry = ask(rooms, alice, 'getFreeLayouts', {})[1].result.find((m) => m.id === 'main-big-blackboard');
  assert.deepStrictEqual([entry.snapId, entry.data.items], ['snap-1', []]);

  assert.strictEqual(ask(rooms, alice, 'blackboardSnap', { layoutId: 'main-big-blackboard', snapId: 'snap-2' })[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'blackboardSnap', { layoutId: 'other', snapId: 'snap-1' })[0], 'error');
  alice.sent.length = 0;
  assert.strictEqual(ask(rooms, alice, 'blackboardSnap', { layoutId: 'main-big-blackboard', snapId: 'snap-1' })[0], 'ok');
  assert.strictEqual(alice.sent.length, 0, 'the chunks follow the answer');
  await new Promise((resolve) => setImmediate(resolve));
  const chunks = alice.sent.filter(([e, d]) => e === 'message' && d.t === 'blackboardSnap').map(([, d]) => d.data);
  assert.ok(chunks.length > 1);
  assert.deepStrictEqual(chunks.map((c) => c.end), chunks.map((c, i) => i === chunks.length - 1));
  assert.strictEqual(new Set(chunks.map((c) => c.notifyId)).size, 1);
  const joined = Buffer.alloc(bytes.length);
  for (const c of chunks) Buffer.from(c.data, 'base64').copy(joined, c.offset);
  assert.ok(joined.equals(bytes));

  // The file gone: refused, nothing sent.
  fs.unlinkSync(file);
  alice.sent.length = 0;
  assert.strictEqual(ask(rooms, alice, 'blackboardSnap', { layoutId: 'main-big-blackboard', snapId: 'snap-1' })[0], 'error');
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(alice.sent.length, 0);
});

test('a class meeting\'s room is in class mode, also when its snapshot came before anybody', () => {
  const store = { conferences: new Map([['c-class', { app_mode: 2 }], ['c-meet', { app_mode: 1 }]]) };
  for (const [conference, mode] of [['c-class', 'class'], ['c-meet', 'meeting'], ['c-none', 'meeting']]) {
    const { rooms } = service(store);
    assert.strictEqual(connect(rooms, 'ualice', 'p-a', conference).reply.room.mode, mode, conference);
  }
  const { rooms, controls } = service(store);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'snap-'));
  fs.writeFileSync(path.join(dir, 'board.zip'), 'zip');
  const res = { status() { return res; }, json() { return res; } };
  controls['POST /conference/room/snap']({ body: { roomId: 'r1', conferenceId: 'c-class', snapId: 's1',
    path: path.join(dir, 'board.zip') } }, res);
  const alice = connect(rooms, 'ualice', 'p-a', 'c-meet');
  assert.deepStrictEqual([alice.reply.role, alice.reply.room.mode], ['presenter', 'class'], 'the room was made for the class');
  assert.strictEqual(ask(rooms, alice, 'getFreeLayouts', {})[1].result[0].snapId, 's1');
});

// A class whose tenant ties drawing to the host's authorisation: the board takes a student's strokes
// only while he holds the right, as his client draws only then; other tenants and meetings draw freely.
test('drawing on a class\'s board needs the host\'s authorisation where the tenant asks for it', () => {
  const cases = [
    // [label, room's app mode, the student's tenant switches, his batch taken before he is authorised]
    ['class, authorisation asked', 2, { mode_config: { class: { if_authorize: 1 } } }, false],
    ['class, authorisation not asked', 2, { mode_config: { class: { if_authorize: 0 } } }, true],
    ['class, no tenant known', 2, null, true],
    ['meeting, authorisation asked', 1, { mode_config: { class: { if_authorize: 1 } } }, true],
  ];
  for (const [label, appMode, switches, free] of cases) {
    const ctx = { control: { get() {}, post() {} }, onReset() {}, tenantSwitches: (uid) => (uid === 'ualice' ? {} : switches) };
    room.register(ctx);
    const rooms = ctx.conferenceRoom;
    const join = (uid, participantId) => {
      const sent = [];
      const session = { socket: { connected: true, emit: (e, d) => sent.push([e, d]), disconnect() {} }, participantId, roomId: 'r1', uid };
      rooms.login(session, { roomId: 'r1', uid, appMode }, { participant: { nickname: uid } });
      return { session, sent };
    };
    const alice = join('ualice', 'p-a');
    const bob = join('ubob', 'p-b');
    const strokes = () => ask(rooms, alice, 'getFreeLayouts', {})[1].result
      .filter((m) => m.id === 'main-big-blackboard').flatMap(itemNames);
    const draws = (name, taken, step) => {
      alice.sent.length = 0;
      const answer = ask(rooms, bob, 'freeLayout', batch(name));
      assert.deepStrictEqual(answer, taken ? ['ok'] : ['error', 'Not allowed'], `${label}: ${step}`);
      assert.strictEqual(relayed(alice).length, taken ? 1 : 0, `${label}: ${step}, relayed`);
      assert.strictEqual(strokes().includes(name), taken, `${label}: ${step}, kept`);
    };
    const authorise = (allow) => assert.strictEqual(ask(rooms, alice, 'updateParticipant',
      { id: 'p-b', permission: { publish: { freeLayout: allow } } })[0], 'ok');
    assert.strictEqual(ask(rooms, alice, 'freeLayout', batch('a1'))[0], 'ok', `${label}: the host draws`);
    draws('b1', free, 'before');
    // A tool window is no drawing: anybody's still.
    assert.strictEqual(ask(rooms, bob, 'freeLayout', message('add', 'w1', 'clock', { t: 1 }))[0], 'ok', label);
    authorise(true);
    draws('b2', true, 'authorised');
    assert.strictEqual(ask(rooms, alice, 'updateParticipant', { id: 'p-b', role: 'guest' })[0], 'ok');
    draws('b3', true, 'authorised, on stage');
    authorise(false);
    draws('b4', free, 'authorisation taken back');
    // Given the host role, he draws; handing it back ends that.
    assert.strictEqual(ask(rooms, alice, 'participant-control', { id: 'p-b', operation: 'setPresenter' })[0], 'ok');
    draws('b5', true, 'host');
    assert.strictEqual(ask(rooms, alice, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' })[0], 'ok');
    draws('b6', free, 'host no more');
  }
});
