'use strict';
// The host's breakout rooms page: the item configuration offers it as the tool "group_discussion_id"
// on the meeting's own server, that address is served, and the page lists the people of every room.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { runPage } = require('../testing/page-document');
const conferenceRoom = require('../services/conference-room');
const itemconfig = require('../services/itemconfig');
const toolPages = require('../services/tool-pages');

const hosts = [{ port: 1, base: 'https://127.0.0.1:1' }, { port: 2, base: 'https://127.0.0.1:2' }];

// The routes tool-pages.js registers, and what each sends for a path.
function pages() {
  const routes = [];
  const app = { get: (route, ...handlers) => routes.push({ route, handlers }) };
  toolPages.register({ app });
  return (path) => {
    const found = routes.find(({ route }) => (typeof route === 'string' ? route === path : route.test(path)));
    if (!found) return null;
    let file = null;
    const res = { set() {}, sendFile: (f) => { file = f; } };
    let i = 0;
    const next = () => { const h = found.handlers[i++]; if (h) h({ path }, res, next); };
    next();
    return file;
  };
}

test('the default tool list offers the breakout page on the meeting server, enabled and out of the tool box', () => {
  const tools = itemconfig.toolList({ hosts });
  const breakout = tools.filter((t) => t.id === 'group_discussion_id');
  assert.strictEqual(breakout.length, 1);
  assert.strictEqual(breakout[0].enable, true);
  assert.strictEqual(breakout[0].showInToolBox, false);
  const url = new URL(breakout[0].url.replace(/\{[a-zA-Z]+\}/g, 'x'));
  assert.strictEqual(url.origin, hosts[0].base);
  // The chat page stays as it was beside it.
  assert.ok(tools.some((t) => t.id === 'chat_id' && t.enable));

  const file = pages()(url.pathname);
  assert.ok(file && fs.existsSync(file), `nothing served at ${url.pathname}`);
  assert.match(fs.readFileSync(file, 'utf8'), /<title>Breakout rooms<\/title>/);
});

// The page's bridge calls answered as the meeting answers them: "getParticipants" with the room the
// host is in, the rest by the room service.
function pageOn(rooms, host) {
  const ask = (event, body) => rooms.handle(host.session, event, [body]);
  const answer = (method, data) => {
    if (method === 'getParticipant') return { pid: 'p-a', role: 'teacher' };
    if (method === 'getParticipants') {
      return ask('conferenceInfo', {})[1].room.participants.map((q) => ({ pid: q.id, name: q.nickname,
        role: q.role === 'presenter' ? 'teacher' : 'student' }));
    }
    const [status, reply] = ask(method, data);
    return status === 'ok' ? reply : { bridgeError: true, message: reply };
  };
  const page = runPage(require.resolve('../toolpages/breakout.html'), answer);
  const listed = () => page.document.getElementById('people').children.map((row) => row.children[0].textContent);
  return { state: () => page.window.breakout, settled: page.settled, listed, event: page.event };
}

test('the breakout page lists the people of every room while the host is in one of them', async () => {
  const ctx = { control: { get() {}, post() {} }, onReset() {} };
  conferenceRoom.register(ctx);
  const rooms = ctx.conferenceRoom;
  const connect = (uid, participantId) => {
    const socket = { connected: true, emit() {}, disconnect() {} };
    const session = { socket, participantId, roomId: 'r1', uid };
    rooms.login(session, { roomId: 'r1', uid, appMode: 2 }, { participant: { nickname: uid.slice(1) } });
    return { session };
  };
  const alice = connect('ualice', 'p-a');
  const bob = connect('ubob', 'p-b');
  const carol = connect('ucarol', 'p-c');
  const dave = connect('udave', 'p-d');
  const layout = { items: [{ id: 1, name: 'Room 1', member: [{ pid: 'p-b' }] }, { id: 2, name: 'Room 2', member: [{ pid: 'p-c' }] }] };
  assert.strictEqual(rooms.handle(alice.session, 'startGroup', [layout])[0], 'ok');
  for (const [who, gid] of [[bob, 1], [carol, 2]]) {
    assert.strictEqual(rooms.handle(who.session, 'joinGroup', [{ gid }])[0], 'ok');
  }
  const page = pageOn(rooms, alice);
  const listed = () => page.listed().sort().join();
  // Opened in the main room: Dave there, Bob and Carol in their rooms.
  await page.settled();
  assert.ok(page.state().ready, 'the page did not read the meeting');
  assert.strictEqual(listed(), 'bob,carol,dave');

  // She visits Bob's room: Carol in room 2 and Dave in the main room stay listed.
  assert.strictEqual(rooms.handle(alice.session, 'joinGroup', [{ gid: 1 }])[0], 'ok');
  page.event('onParticipantChanged', {});
  await page.settled();
  assert.strictEqual(listed(), 'bob,carol,dave');

  // Someone leaves the meeting while she visits: the next reading drops him and keeps the rest.
  rooms.dropped(dave.session, true);
  page.event('onParticipantChanged', {});
  await page.settled();
  assert.strictEqual(listed(), 'bob,carol');
});
