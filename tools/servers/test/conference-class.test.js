'use strict';
// A class in the room: students watch until the host brings them on stage, hands go up and down,
// the host mutes everyone, and breakout rooms are laid out, started, joined, left and finished.
const test = require('node:test');
const assert = require('node:assert');
const room = require('../services/conference-room');

function service() {
  const ctx = { control: { get() {}, post() {} }, onReset() {} };
  room.register(ctx);
  return ctx.conferenceRoom;
}

function connect(rooms, uid, participantId, appMode) {
  const sent = [];
  const socket = { connected: true, emit: (event, data) => sent.push([event, data]), disconnect() {} };
  const session = { socket, participantId, roomId: 'r1', uid };
  const reply = rooms.login(session, { roomId: 'r1', uid, appMode }, { participant: { nickname: uid } });
  return { session, sent, reply };
}

const ask = (rooms, who, event, body) => rooms.handle(who.session, event, [body]);
const received = (who, event) => who.sent.filter(([e]) => e === event).map(([, d]) => d);
const groupNews = (who) => received(who, 'message').filter((m) => m.t.startsWith('group'));
const roomNow = (rooms, who) => ask(rooms, who, 'conferenceInfo', {})[1].room;

function classOf() {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a', 2);
  const bob = connect(rooms, 'ubob', 'p-b', 2);
  const carol = connect(rooms, 'ucarol', 'p-c', 2);
  return { rooms, alice, bob, carol };
}

test('a class room: the teacher hosts, students join off stage, a meeting room keeps everyone on stage', () => {
  const { alice, bob } = classOf();
  assert.strictEqual(alice.reply.room.mode, 'class');
  assert.strictEqual(alice.reply.room.ifStage, true);
  assert.ok(alice.reply.room.linkNum > 0);
  assert.strictEqual(alice.reply.role, 'presenter');
  assert.strictEqual(bob.reply.role, 'viewer');
  assert.deepStrictEqual(bob.reply.permission.publish, { audio: false, video: false, freeLayout: false });
  const roles = Object.fromEntries(bob.reply.room.roles.map((r) => [r.role, r.publish]));
  assert.deepStrictEqual(roles.viewer, { audio: false, video: false });
  assert.deepStrictEqual(roles.guest, { audio: true, video: true });

  const meeting = service();
  connect(meeting, 'ualice', 'p-a', 1);
  const guest = connect(meeting, 'ubob', 'p-b', 1);
  assert.strictEqual(guest.reply.room.mode, 'meeting');
  assert.strictEqual(guest.reply.room.ifStage, false);
  assert.strictEqual(guest.reply.role, 'guest');
});

test('the stage: only the host moves a student on and off it, the publish right follows, the host role does not move', () => {
  const { rooms, alice, bob, carol } = classOf();
  const cases = [
    // [asker, body, answer, bob's role after]
    [alice, { id: 'p-b', role: 'guest' }, 'ok', 'guest'],
    [carol, { id: 'p-b', role: 'viewer' }, 'error', 'guest'],
    [bob, { id: 'p-b', role: 'viewer', handL: 'up' }, 'error', 'guest'],
    [alice, { id: 'p-b', role: 'presenter' }, 'error', 'guest'],
    [alice, { id: 'p-a', role: 'viewer' }, 'error', 'guest'],
    [alice, { id: 'p-b', role: 'viewer' }, 'ok', 'viewer'],
  ];
  for (const [asker, body, answer, role] of cases) {
    carol.sent.length = 0;
    assert.strictEqual(ask(rooms, asker, 'updateParticipant', body)[0], answer, JSON.stringify(body));
    const bobNow = roomNow(rooms, alice).participants.find((p) => p.id === 'p-b');
    assert.strictEqual(bobNow.role, role, JSON.stringify(body));
    assert.strictEqual(bobNow.permission.publish.video, role === 'guest');
    // A refused change is no news, and nothing of it is kept (the hand stays down).
    assert.strictEqual(received(carol, 'participant').length, answer === 'ok' ? 1 : 0, JSON.stringify(body));
    assert.strictEqual(bobNow.handL, 'down');
  }
  assert.deepStrictEqual(received(bob, 'participant').at(-1), { action: 'update',
    data: { id: 'p-b', updateBy: 'p-a', role: 'viewer', permission: { publish: { audio: false, video: false } } } });
});

test('the stage holds the room\'s links: one more is refused until someone leaves it', () => {
  const { rooms, alice } = classOf();
  const links = alice.reply.room.linkNum;
  for (let i = 0; i <= links; i += 1) connect(rooms, `us${i}`, `p-s${i}`, 2);
  const stage = (id, role) => ask(rooms, alice, 'updateParticipant', { id, role });
  for (let i = 0; i < links; i += 1) assert.strictEqual(stage(`p-s${i}`, 'guest')[0], 'ok', `student ${i}`);
  // The client reads this text as the full stage and tells the host to take someone off first.
  assert.deepStrictEqual(stage(`p-s${links}`, 'guest'), ['error', 'hit linknum limit']);
  const last = () => roomNow(rooms, alice).participants.find((p) => p.id === `p-s${links}`);
  assert.strictEqual(last().role, 'viewer');
  assert.strictEqual(last().permission.publish.video, false);
  // One already on stage may be named again; one taken off makes room.
  assert.strictEqual(stage('p-s0', 'guest')[0], 'ok');
  assert.strictEqual(stage('p-s0', 'viewer')[0], 'ok');
  assert.strictEqual(stage(`p-s${links}`, 'guest')[0], 'ok');
});

test('a hand-over puts the old host on stage only while it has room; the stage never passes its links', () => {
  const cases = [
    // [students on stage before, the new host is on stage, the old host's role after]
    [0, false, 'guest'],
    ['full', false, 'viewer'],
    ['full', true, 'guest'],
    ['one short', false, 'guest'],
  ];
  for (const [before, targetOnStage, oldRole] of cases) {
    const { rooms, alice } = classOf();
    const links = alice.reply.room.linkNum;
    const onStage = before === 'full' ? links : before === 'one short' ? links - 1 : before;
    const students = Array.from({ length: links + 1 }, (_, i) => connect(rooms, `us${i}`, `p-s${i}`, 2));
    for (let i = 0; i < onStage; i += 1) ask(rooms, alice, 'updateParticipant', { id: `p-s${i}`, role: 'guest' });
    const target = targetOnStage ? 'p-s0' : `p-s${links}`;
    const label = JSON.stringify([before, targetOnStage]);
    assert.deepStrictEqual(ask(rooms, alice, 'participant-control', { operation: 'setPresenter', id: target }),
      ['ok', { id: target }], label);
    const people = roomNow(rooms, alice).participants;
    const role = (id) => people.find((q) => q.id === id).role;
    assert.deepStrictEqual([role('p-a'), role(target)], [oldRole, 'presenter'], label);
    assert.ok(people.filter((q) => q.role === 'guest').length <= links, label);
    // Everyone hears the old host's new role, the publish right following it.
    const publish = oldRole === 'guest' ? { freeLayout: false } : { audio: false, video: false, freeLayout: false };
    assert.deepStrictEqual(received(students[1], 'participant').filter((m) => m.data.id === 'p-a').at(-1),
      { action: 'update', data: { id: 'p-a', role: oldRole, updateBy: 'p-a', permission: { publish, record: { server: false } } } },
      label);
    assert.strictEqual(people.find((q) => q.id === 'p-a').permission.publish.video, oldRole === 'guest', label);
  }
});

// What the others are told of a participant's rights adds up to what the room holds of them:
// a host stepping down no longer shows as authorised, a student's granted brush stays his on and
// off the stage, and a right the host names beside a role is his word on top of the role's.
test('role changes tell the rights they change: the host\'s brush goes with the host role, a student\'s stays', () => {
  const { rooms, alice, bob, carol } = classOf();
  // Carol's view of everyone's rights, from the login records and the updates as she reads them.
  const view = new Map(roomNow(rooms, carol).participants.map((q) => [q.id, JSON.parse(JSON.stringify(q.permission))]));
  const follow = () => {
    for (const m of received(carol, 'participant')) {
      if (m.action !== 'update' || !m.data.permission) continue;
      for (const [kind, rights] of Object.entries(m.data.permission)) Object.assign(view.get(m.data.id)[kind], rights);
    }
    carol.sent.length = 0;
  };
  const held = (id) => roomNow(rooms, alice).participants.find((q) => q.id === id).permission;
  const steps = [
    // [label, asker, event, body, [participant, free-layout right after]...]
    ['brush given', alice, 'updateParticipant', { id: 'p-b', permission: { publish: { freeLayout: true } } }, ['p-b', true]],
    ['on stage', alice, 'updateParticipant', { id: 'p-b', role: 'guest' }, ['p-b', true]],
    ['off stage', alice, 'updateParticipant', { id: 'p-b', role: 'viewer' }, ['p-b', true]],
    ['on stage without the brush', alice, 'updateParticipant',
      { id: 'p-b', role: 'guest', permission: { publish: { freeLayout: false } } }, ['p-b', false]],
    ['host handed to bob', alice, 'participant-control', { id: 'p-b', operation: 'setPresenter' }, ['p-a', false], ['p-b', true]],
    ['host taken back', alice, 'participant-control', { id: 'p-b', operation: 'recyclePresenter' }, ['p-a', true], ['p-b', false]],
  ];
  for (const [label, asker, event, body, ...after] of steps) {
    assert.strictEqual(ask(rooms, asker, event, body)[0], 'ok', label);
    follow();
    for (const [id, freeLayout] of after) assert.strictEqual(held(id).publish.freeLayout, freeLayout, `${label}: ${id}`);
    for (const id of ['p-a', 'p-b']) assert.deepStrictEqual(view.get(id), held(id), `${label}: carol's view of ${id}`);
  }
});

test('a hand: the student raises his own, the host lowers it, another student cannot', () => {
  const { rooms, alice, bob, carol } = classOf();
  assert.strictEqual(ask(rooms, bob, 'updateParticipant', { id: 'p-b', handL: 'up' })[0], 'ok');
  assert.deepStrictEqual(received(alice, 'participant').at(-1).data, { id: 'p-b', updateBy: 'p-b', handL: 'up' });
  assert.strictEqual(ask(rooms, carol, 'updateParticipant', { id: 'p-b', handL: 'down' })[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'updateParticipant', { id: 'p-b', handL: 'down' })[0], 'ok');
  assert.deepStrictEqual(received(bob, 'participant').at(-1).data, { id: 'p-b', updateBy: 'p-a', handL: 'down' });
  // Whoever joins while a hand is up sees it up.
  ask(rooms, carol, 'updateParticipant', { id: 'p-c', handL: 'up' });
  const dave = connect(rooms, 'udave', 'p-d', 2);
  const hands = Object.fromEntries(dave.reply.room.participants.map((p) => [p.id, p.handL]));
  assert.deepStrictEqual(hands, { 'p-a': 'down', 'p-b': 'down', 'p-c': 'up', 'p-d': 'down' });
});

test('a reward and the chat flags are the host\'s to give, not a student\'s to take; his client type is his', () => {
  const { rooms, alice, bob } = classOf();
  const extensionOf = (id) => roomNow(rooms, alice).participants.find((q) => q.id === id).extension;
  for (const extension of [{ reward: 5 }, { white_mute: true }, { black_mute: false, clientType: '2D' }]) {
    assert.strictEqual(ask(rooms, bob, 'updateParticipant', { id: 'p-b', extension })[0], 'error', JSON.stringify(extension));
  }
  assert.strictEqual(ask(rooms, bob, 'updateParticipant', { id: 'p-b', extension: { clientType: '2D' } })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'updateParticipant', { id: 'p-b', extension: { reward: 1 } })[0], 'ok');
  assert.deepStrictEqual([extensionOf('p-b').reward, extensionOf('p-b').clientType], [1, '2D']);
});

test('mute-all: the host mutes everyone, with or without their own unmute, and a late student joins muted', () => {
  const { rooms, alice, bob, carol } = classOf();
  assert.strictEqual(ask(rooms, bob, 'updateConference', { audioMuted: true, allowUnmuteBySelf: false })[0], 'error');
  assert.deepStrictEqual(ask(rooms, alice, 'updateConference', { audioMuted: true, allowUnmuteBySelf: false }),
    ['ok', { audioMuted: true, allowUnmuteBySelf: false, updateBy: 'p-a' }]);
  for (const who of [bob, carol]) {
    assert.deepStrictEqual(received(who, 'conference').at(-1),
      { action: 'update', data: { audioMuted: true, allowUnmuteBySelf: false, updateBy: 'p-a' } });
  }
  const dave = connect(rooms, 'udave', 'p-d', 2);
  assert.strictEqual(dave.reply.room.audioMuted, true);
  assert.strictEqual(dave.reply.room.allowUnmuteBySelf, false);
  ask(rooms, alice, 'updateConference', { audioMuted: false, allowUnmuteBySelf: true, requestUnmute: true });
  assert.strictEqual(received(bob, 'conference').at(-1).data.audioMuted, false);
});

test('breakout rooms: laid out, started, joined, left and finished; the host is called in', () => {
  const { rooms, alice, bob, carol } = classOf();
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }, { id: 2, name: 'Room 2', member: [] }],
    freeChoice: 0, goMain: 1 };
  // Only the host lays them out, and only a layout that is one.
  assert.strictEqual(ask(rooms, bob, 'startGroup', layout)[0], 'error');
  for (const bad of [{}, { items: [{ id: 0, name: 'x' }] }, { items: [{ id: 1, name: 'a' }, { id: 1, name: 'b' }] },
    { items: [{ id: 1, name: 'a', member: [{}] }] }, { items: [{ id: 1, name: 'a' }], goMain: 'yes' }]) {
    assert.strictEqual(ask(rooms, alice, 'updateGroup', bad)[0], 'error', JSON.stringify(bad));
  }
  assert.strictEqual(ask(rooms, alice, 'startGroup', { items: [] })[0], 'error');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'error', 'nothing started yet');
  assert.strictEqual(ask(rooms, alice, 'updateGroup', layout)[0], 'ok');
  assert.strictEqual(groupNews(bob).at(-1).t, 'groupUpdated');
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  const started = groupNews(bob).at(-1);
  assert.strictEqual(started.t, 'groupStarted');
  assert.strictEqual(started.data.discussionStatus, 'started');
  assert.deepStrictEqual(started.data.items[0].member, [{ pid: 'p-b' }]);
  assert.deepStrictEqual(ask(rooms, carol, 'getGroup', {})[1].items.map((i) => i.name), ['Room 1', 'Room 2']);
  // One who comes in meanwhile reads it from his login reply, where clients look on joining.
  assert.deepStrictEqual(connect(rooms, 'udave', 'p-d', 2).reply.room.discussion, { status: 'started', gid: 0 });

  // Bob joins his room, not another one; Carol, in none, joins none until she is assigned.
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 2 })[0], 'error');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.strictEqual(roomNow(rooms, bob).discussion.gid, 1);
  assert.strictEqual(ask(rooms, carol, 'joinGroup', { gid: 2 })[0], 'error');
  assert.strictEqual(ask(rooms, carol, 'assignGroup', { gid: 2, pid: 'p-c' })[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'assignGroup', { gid: 2, pid: 'p-c' })[0], 'ok');
  assert.deepStrictEqual(groupNews(carol).filter((m) => m.t === 'groupAssigned').at(-1).data, { gid: 2 });
  // The assignment puts her in the room: her client only reads the meeting again.
  assert.strictEqual(roomNow(rooms, carol).discussion.gid, 2);
  assert.strictEqual(ask(rooms, carol, 'joinGroup', { gid: 2 })[0], 'ok');

  // From his room Bob calls the host in: the hosts hear it, the other students do not.
  assert.strictEqual(ask(rooms, bob, 'inviteGroup', { op: 'invited' })[0], 'ok');
  assert.deepStrictEqual(groupNews(alice).at(-1), { t: 'groupInvited', data: { op: 'invited', gid: 1, pid: 'p-b' } });
  assert.ok(!groupNews(carol).some((m) => m.t === 'groupInvited'));

  // Bob goes back to the main room; the host finishes, and Carol is back in it too.
  assert.strictEqual(ask(rooms, bob, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(roomNow(rooms, bob).discussion.gid, 0);
  assert.strictEqual(ask(rooms, bob, 'leaveGroup', {})[0], 'error');
  assert.strictEqual(ask(rooms, bob, 'finishGroup', {})[0], 'error');
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'ok');
  const finished = groupNews(carol).at(-1);
  assert.strictEqual(finished.t, 'groupFinished');
  assert.strictEqual(finished.data.discussionStatus, 'finished');
  assert.ok(Number.isInteger(finished.data.finishedTime));
  assert.strictEqual(roomNow(rooms, carol).discussion.gid, 0);
  assert.strictEqual(roomNow(rooms, carol).discussion.status, 'finished');
  assert.strictEqual(ask(rooms, carol, 'joinGroup', { gid: 2 })[0], 'error');
});

test('breakout time: the hosts are told when the limit is reached, closing gives those in a room time to come back', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
  const { rooms, alice, bob, carol } = classOf();
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }, { pid: 'p-c' }] }], autoEnd: 1, autoGoMain: 10 };
  const timeUps = (who) => groupNews(who).filter((m) => m.t === 'groupTimeUp').length;
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  t.mock.timers.tick(59000);
  assert.strictEqual(timeUps(alice), 0);
  // A delay of two minutes moves the limit to three.
  assert.strictEqual(ask(rooms, alice, 'delayGroup', { delay: 2 })[0], 'ok');
  assert.deepStrictEqual(groupNews(bob).at(-1), { t: 'groupDelayed', data: { delay: 2, autoEndDelay: 2 } });
  t.mock.timers.tick(2 * 60000);
  assert.strictEqual(timeUps(alice), 0);
  t.mock.timers.tick(1000);
  assert.strictEqual(timeUps(alice), 1, 'the host hears the time is up');
  assert.strictEqual(timeUps(bob), 0, 'the members do not');
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'started', 'the rooms stay open until the host decides');

  // Closed with Bob and Carol in the room: exited, then finished when the last is back.
  for (const who of [bob, carol]) assert.strictEqual(ask(rooms, who, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'ok');
  const exited = groupNews(bob).at(-1);
  assert.strictEqual(exited.t, 'groupExited');
  assert.strictEqual(exited.data.discussionStatus, 'exited');
  assert.ok(Number.isInteger(exited.data.exitedTime));
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'error', 'already closing');
  assert.strictEqual(ask(rooms, bob, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'exited');
  assert.strictEqual(ask(rooms, carol, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(groupNews(bob).at(-1).t, 'groupFinished');
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'finished');

  // Again, with Bob staying in his room: finished once his return time is over; continued rooms have no limit.
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'continueGroup', {})[0], 'ok');
  t.mock.timers.tick(5 * 60000);
  assert.strictEqual(timeUps(alice), 1, 'no limit after continuing');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'ok');
  t.mock.timers.tick(10000);
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'exited');
  t.mock.timers.tick(2000);
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'finished');
  assert.strictEqual(roomNow(rooms, bob).discussion.gid, 0);
});

test('a breakout room is a room of its own: its members see only it, a visiting host, and the main room again after', () => {
  const { rooms, alice, bob, carol } = classOf();
  const publish = (who, id) => rooms.answered(who.session, 'publish', [{ media: { audio: { source: 'mic' } } }], ['ok', { id }]);
  publish(alice, 's-a');
  publish(bob, 's-b');
  publish(carol, 's-c');
  const ids = (who) => roomNow(rooms, who).participants.map((q) => q.id).sort();
  const streams = (who) => roomNow(rooms, who).streams.map((s) => s.id).sort();
  const news = (who) => who.sent.filter(([e]) => e === 'participant' || e === 'stream')
    .map(([e, d]) => (e === 'participant' ? `${d.action} ${d.action === 'leave' ? d.data : d.data.id}` : `${d.status} ${d.id}`));
  const fresh = () => { for (const who of [alice, bob, carol]) who.sent.length = 0; };
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }, { id: 2, name: 'Room 2', member: [{ pid: 'p-c' }] }] };
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');

  // Bob goes into his room: he and the main room lose sight of each other, publications first.
  fresh();
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.deepStrictEqual(news(bob), ['remove s-a', 'leave p-a', 'remove s-c', 'leave p-c']);
  assert.deepStrictEqual(news(alice), ['remove s-b', 'leave p-b']);
  assert.deepStrictEqual([ids(bob), streams(bob)], [['p-b'], ['s-b']]);
  assert.deepStrictEqual(ids(alice), ['p-a', 'p-c']);
  assert.strictEqual(rooms.streamHidden(bob.session, 's-a'), true, 'no subscription to the main room from a breakout room');
  assert.strictEqual(rooms.streamHidden(bob.session, 's-b'), false);
  // What he says and does stays in his room.
  fresh();
  ask(rooms, bob, 'text', { message: 'hi', to: 'all' });
  ask(rooms, bob, 'updateParticipant', { handL: 'up' });
  assert.deepStrictEqual([received(alice, 'text').length, received(alice, 'participant').length], [0, 0]);

  // The host visits: Bob sees her come in with her publication and she sees his room.
  fresh();
  assert.strictEqual(ask(rooms, alice, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.deepStrictEqual(news(bob), ['join p-a', 'add s-a']);
  assert.deepStrictEqual(news(alice), ['remove s-c', 'leave p-c', 'join p-b', 'add s-b']);
  assert.deepStrictEqual(ids(bob), ['p-a', 'p-b']);
  // Carol's room move while the host is away from the main room.
  assert.strictEqual(ask(rooms, carol, 'joinGroup', { gid: 2 })[0], 'ok');
  fresh();
  assert.strictEqual(ask(rooms, alice, 'leaveGroup', {})[0], 'ok');
  assert.deepStrictEqual(news(bob), ['remove s-a', 'leave p-a']);
  assert.deepStrictEqual(ids(alice), ['p-a']);

  // Finished: everyone is back in the main room and sees everyone.
  fresh();
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'ok');
  for (const who of [alice, bob, carol]) {
    assert.deepStrictEqual([ids(who), streams(who)], [['p-a', 'p-b', 'p-c'], ['s-a', 's-b', 's-c']]);
  }
  assert.deepStrictEqual(news(alice).sort(), ['add s-b', 'add s-c', 'join p-b', 'join p-c']);
});

test('a participant list names whom it is asked for in every room of the meeting, with his room', () => {
  const { rooms, alice, bob, carol } = classOf();
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }, { id: 2, name: 'Room 2', member: [] }] };
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  // The host visits room 2: Bob in room 1 and Carol in the main room are listed all the same.
  assert.strictEqual(ask(rooms, alice, 'joinGroup', { gid: 2 })[0], 'ok');
  assert.deepStrictEqual(roomNow(rooms, alice).participants.map((q) => q.id), ['p-a']);
  const list = (who, body) => ask(rooms, who, 'listParticipant', body);
  const [status, found] = list(alice, { pids: ['p-b', 'p-c', 'p-gone', 'p-b'] });
  assert.strictEqual(status, 'ok');
  assert.deepStrictEqual(found.map((q) => [q.id, q.nickname, q.gid]), [['p-b', 'ubob', 1], ['p-c', 'ucarol', 0]]);
  assert.deepStrictEqual(list(carol, { pids: [] }), ['ok', []]);
  for (const bad of [{}, { pids: 'p-b' }, { pids: [1] }]) assert.strictEqual(list(alice, bad)[0], 'error', JSON.stringify(bad));
});

test('a call for the host is of the room it was made from: taken back after a move, it names that room', () => {
  const { rooms, alice, bob } = classOf();
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }, { id: 2, name: 'Room 2', member: [] }] };
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  const calls = () => groupNews(alice).filter((m) => m.t === 'groupInvited').map((m) => `${m.data.op} ${m.data.gid}`);
  const call = (op) => assert.strictEqual(ask(rooms, bob, 'inviteGroup', { op })[0], 'ok');

  // Called from Room 1, moved straight to Room 2 by the host, he takes the call back.
  call('invited');
  assert.strictEqual(ask(rooms, alice, 'assignGroup', { gid: 2, pid: 'p-b' })[0], 'ok');
  call('disinvited');
  assert.deepStrictEqual(calls(), ['invited 1', 'disinvited 1']);
  // With no call standing a withdrawal names his room; a new call is of the room he is in.
  call('disinvited');
  call('invited');
  assert.deepStrictEqual(calls().slice(2), ['disinvited 2', 'invited 2']);
  // The host who comes into that room answers it: what he takes back later names the room he is in.
  assert.strictEqual(ask(rooms, alice, 'joinGroup', { gid: 2 })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'assignGroup', { gid: 1, pid: 'p-b' })[0], 'ok');
  call('disinvited');
  assert.deepStrictEqual(calls().slice(4), ['disinvited 1']);
});

test('rooms opened without the way back keep their members until they close; a host comes and goes', () => {
  const { rooms, alice, bob, carol } = classOf();
  const cases = [
    { goMain: 0, member: 'error' },
    { goMain: 2, member: 'error' },
    { goMain: 1, member: 'ok' },
    { goMain: undefined, member: 'ok' },
  ];
  for (const { goMain, member } of cases) {
    const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }], autoGoMain: 10 };
    if (goMain !== undefined) layout.goMain = goMain;
    const rooms1 = service();
    const [a, b] = [connect(rooms1, 'ualice', 'p-a', 2), connect(rooms1, 'ubob', 'p-b', 2)];
    assert.strictEqual(ask(rooms1, a, 'startGroup', layout)[0], 'ok');
    assert.strictEqual(ask(rooms1, b, 'joinGroup', { gid: 1 })[0], 'ok');
    assert.strictEqual(ask(rooms1, b, 'leaveGroup', {})[0], member, `goMain ${goMain}`);
    assert.strictEqual(roomNow(rooms1, b).discussion.gid, member === 'ok' ? 0 : 1, `goMain ${goMain}`);
  }

  // Kept in, Bob goes back once the host closes the rooms; she visits and leaves as she likes.
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }], goMain: 0, autoGoMain: 10 };
  assert.strictEqual(ask(rooms, alice, 'startGroup', layout)[0], 'ok');
  assert.strictEqual(ask(rooms, bob, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'joinGroup', { gid: 1 })[0], 'ok');
  assert.strictEqual(ask(rooms, alice, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(ask(rooms, carol, 'leaveGroup', {})[0], 'error', 'in no room');
  assert.strictEqual(ask(rooms, alice, 'finishGroup', {})[0], 'ok');
  assert.strictEqual(roomNow(rooms, bob).discussion.status, 'exited');
  assert.strictEqual(ask(rooms, bob, 'leaveGroup', {})[0], 'ok');
  assert.strictEqual(roomNow(rooms, bob).discussion.gid, 0);
});
