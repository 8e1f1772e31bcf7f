'use strict';
// The conference service's fault controls as a client meets them, over a real TLS WebSocket:
// a link dropped without a close frame (then taken up again by a relogin, whose answer is the new
// ticket as a JSON string), a relogin refused a given number of times, and a server exception
// pushed to one connection. The client side is a few lines of the engine.io 4 and socket.io 5
// packet framing.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { spawn } = require('child_process');
const { Link } = require('../testing/socket-link');

function controlCall(base, method, route, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${base}/control${route}`, { method, headers: { 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve(text ? JSON.parse(text) : null));
    });
    req.on('error', reject);
    req.end(body ? JSON.stringify(body) : undefined);
  });
}

async function startService() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-controls-'));
  const info = path.join(dir, 'info.json');
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'main.js'), '--free-ports', '--state-dir', dir,
    '--info-file', info], { stdio: 'ignore' });
  for (let i = 0; i < 600 && !fs.existsSync(info); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(fs.existsSync(info), 'the service did not start');
  const got = JSON.parse(fs.readFileSync(info, 'utf8'));
  return { ...got, ca: fs.readFileSync(got.caFile), stop: () => child.kill('SIGTERM') };
}

async function loggedIn(service, roomId, participant, role) {
  const { token } = await controlCall(service.controlBase, 'POST', '/conference/token', { roomId, uid: `u-${roomId}`, role });
  const link = new Link(service);
  await link.connected;
  const reply = await link.request('login', { token, protocol: '1.1', userAgent: {}, participant });
  assert.strictEqual(reply[0], 'ok');
  const sessions = await controlCall(service.controlBase, 'GET', '/conference/sessions');
  const sid = sessions.find((s) => s.participantId === reply[1].id).sid;
  return { link, ticket: reply[1].reconnectionTicket, sid, participantId: reply[1].id };
}

test('fault controls of the conference service', async (t) => {
  const service = await startService();
  t.after(() => service.stop());

  await t.test('a reset drops the link without a close frame; a relogin takes the participant up again', async () => {
    const first = await loggedIn(service, 'r-drop');
    await controlCall(service.controlBase, 'POST', '/conference/fault', { kind: 'reset', sid: first.sid });
    assert.strictEqual(await first.link.closed, 1006); // no close frame came
    const again = new Link(service);
    await again.connected;
    const reply = await again.request('relogin', first.ticket);
    assert.strictEqual(reply[0], 'ok');
    assert.strictEqual(typeof reply[1], 'string'); // the new ticket, as a JSON string
    const rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
    const room = rooms.find((r) => r.id === 'r-drop');
    assert.deepStrictEqual(room.connected, [first.participantId]);
    again.ws.close();
  });

  await t.test('a ticket whose relogin answer went with its link is good for the next relogin', async () => {
    const first = await loggedIn(service, 'r-lost-answer');
    first.link.ws.terminate();
    // The service takes the relogin, but its link drops before the client reads the answer: the
    // client knows no newer ticket than the one it sent.
    const lost = new Link(service);
    await lost.connected;
    assert.strictEqual((await lost.request('relogin', first.ticket))[0], 'ok');
    lost.ws.terminate();
    const again = new Link(service);
    await again.connected;
    const reply = await again.request('relogin', first.ticket);
    assert.deepStrictEqual([reply[0], typeof reply[1]], ['ok', 'string']);
    const rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
    assert.deepStrictEqual(rooms.find((r) => r.id === 'r-lost-answer').connected, [first.participantId]);
    again.ws.close();
  });

  await t.test('a relogin that must take the participant in again keeps who it was', async () => {
    const first = await loggedIn(service, 'r-again', { nickname: 'Ann' });
    first.link.ws.terminate();
    // The room forgot the participant (as when its grace ran out); the ticket is still good.
    await controlCall(service.controlBase, 'POST', '/reset');
    const again = new Link(service);
    await again.connected;
    assert.strictEqual((await again.request('relogin', first.ticket))[0], 'ok');
    const rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
    const back = rooms.find((r) => r.id === 'r-again').participants.find((p) => p.id === first.participantId);
    assert.deepStrictEqual([back.user, back.userId, back.nickname], ['u-r-again', 'u-r-again', 'Ann']);
    again.ws.close();
  });

  await t.test('a logout ends the participant\'s tickets; a stale link\'s logout leaves the one who came back', async () => {
    const gone = await loggedIn(service, 'r-logout');
    const refreshed = await gone.link.request('refreshReconnectionTicket');
    assert.deepStrictEqual(await gone.link.request('logout'), ['ok']);
    for (const ticket of [gone.ticket, refreshed[1]]) {
      const link = new Link(service);
      await link.connected;
      assert.deepStrictEqual(await link.request('relogin', ticket), ['error', 'Invalid reconnection ticket']);
      link.ws.close();
    }
    let rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
    assert.deepStrictEqual(rooms.find((r) => r.id === 'r-logout').participants, []);

    // His old link, still open, says goodbye after he came back on another.
    const stays = await loggedIn(service, 'r-logout');
    const again = new Link(service);
    await again.connected;
    const back = await again.request('relogin', stays.ticket);
    assert.strictEqual(back[0], 'ok');
    assert.deepStrictEqual(await stays.link.request('logout'), ['ok']);
    again.ws.terminate();
    const later = new Link(service);
    await later.connected;
    assert.strictEqual((await later.request('relogin', back[1]))[0], 'ok');
    rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
    assert.deepStrictEqual(rooms.find((r) => r.id === 'r-logout').connected, [stays.participantId]);
    for (const l of [gone.link, stays.link, later]) l.ws.close();
  });

  await t.test('the log of received events keeps only the newest', async () => {
    await controlCall(service.controlBase, 'POST', '/conference/settings', { eventLogLimit: 3 });
    const { link } = await loggedIn(service, 'r-log');
    for (const message of ['a', 'b', 'c', 'd']) await link.request('text', { message, to: 'all' });
    const events = await controlCall(service.controlBase, 'GET', '/conference/events');
    assert.strictEqual(events.length, 3);
    assert.deepStrictEqual([events[2].event, events[2].args[0].message], ['text', 'd']);
    await controlCall(service.controlBase, 'POST', '/reset');
    link.ws.close();
  });

  await t.test('a relogin refused a given number of times, then taken', async () => {
    const first = await loggedIn(service, 'r-refuse');
    const refusal = { reason: 'client does not exist', code: 200003 };
    await controlCall(service.controlBase, 'POST', '/conference/ack',
      { event: 'relogin', policy: { kind: 'errorObject', ...refusal }, times: 2 });
    first.link.ws.terminate();
    let ticket = first.ticket;
    const answers = [];
    for (let i = 0; i < 3; i++) {
      const link = new Link(service);
      await link.connected;
      const reply = await link.request('relogin', ticket);
      answers.push(reply[0]);
      if (reply[0] === 'ok') ticket = reply[1];
      else assert.deepStrictEqual(reply[1], refusal);
      link.ws.close();
    }
    assert.deepStrictEqual(answers, ['error', 'error', 'ok']);
  });

  await t.test('a policy naming a participant meets only that participant, other policies everyone', async () => {
    const a = await loggedIn(service, 'r-scoped');
    const b = await loggedIn(service, 'r-scoped');
    await controlCall(service.controlBase, 'POST', '/conference/ack',
      { event: 'probe', policy: { kind: 'error', text: 'refused' }, times: 2, participantId: a.participantId });
    const answers = [];
    for (const [who, link] of [['b', b.link], ['a', a.link], ['b', b.link], ['a', a.link], ['a', a.link]]) {
      answers.push(`${who}:${(await link.request('probe', {}))[0]}`);
    }
    assert.deepStrictEqual(answers, ['b:ok', 'a:error', 'b:ok', 'a:error', 'a:ok']);
    const bad = await controlCall(service.controlBase, 'POST', '/conference/ack',
      { event: 'probe', policy: { kind: 'error', text: 'x' }, participantId: 7 });
    assert.match(bad.message, /participantId/);
    await controlCall(service.controlBase, 'POST', '/conference/ack',
      { event: 'probe', policy: { kind: 'error', text: 'refused' }, times: 1 });
    assert.strictEqual((await b.link.request('probe', {}))[0], 'error');
    a.link.ws.close();
    b.link.ws.close();
  });

  await t.test('a server exception reaches the one connection it is pushed to', async () => {
    const a = await loggedIn(service, 'r-exception');
    const b = await loggedIn(service, 'r-exception');
    const sent = await controlCall(service.controlBase, 'POST', '/conference/push',
      { event: 'serverException', args: [{ reason: 'portal restarted' }], sid: a.sid });
    assert.deepStrictEqual(sent, { sent: 1 });
    assert.deepStrictEqual(await a.link.event('serverException'), ['serverException', { reason: 'portal restarted' }]);
    assert.ok(!b.link.events.some(([e]) => e === 'serverException'));
    a.link.ws.close();
    b.link.ws.close();
  });
});

test('a publish needs the participant\'s right to publish each kind it carries', async (t) => {
  const service = await startService();
  t.after(() => service.stop());
  const host = await loggedIn(service, 'r-rights', undefined, 'presenter');
  const viewer = await loggedIn(service, 'r-rights', undefined, 'viewer');
  const guest = await loggedIn(service, 'r-rights', undefined, 'guest');
  const publish = (who, audio, video) => who.link.request('publish', { attributes: {},
    media: { audio: audio && { source: 'mic' }, video: video && { source: 'camera' } } });
  const asHost = async (body) => assert.strictEqual((await host.link.request('updateParticipant', body))[0], 'ok');
  const cases = [
    ['a viewer\'s sound', viewer, true, false, false],
    ['a viewer\'s picture', viewer, false, true, false],
    ['a viewer\'s both', viewer, true, true, false],
    ['a guest\'s both', guest, true, true, true],
    ['the host\'s both', host, true, true, true],
    // The host takes the guest's sound: his picture alone may go.
    [() => asHost({ id: guest.participantId, permission: { publish: { audio: false } } })],
    ['a guest\'s sound, no longer his', guest, true, true, false],
    ['a guest\'s picture, still his', guest, false, true, true],
    // On stage the viewer publishes; off it again, no more.
    [() => asHost({ id: viewer.participantId, role: 'guest' })],
    ['a viewer brought on stage', viewer, true, true, true],
    [() => asHost({ id: viewer.participantId, role: 'viewer' })],
    ['a viewer sent off the stage', viewer, true, false, false],
  ];
  let taken = 0;
  for (const [name, who, audio, video, allowed] of cases) {
    if (typeof name === 'function') {
      await name();
      continue;
    }
    const reply = await publish(who, audio, video);
    if (allowed) assert.strictEqual(reply[0], 'ok', name);
    else assert.deepStrictEqual(reply, ['error', 'Not allowed'], name);
    taken += allowed;
  }
  // A refused publish makes no media session, nor a stream of the room.
  const { sessions } = await controlCall(service.controlBase, 'GET', '/conference/media');
  assert.strictEqual(sessions.length, taken);
  const rooms = await controlCall(service.controlBase, 'GET', '/conference/rooms');
  assert.strictEqual(rooms.find((r) => r.id === 'r-rights').streams.length, taken);
  for (const who of [host, viewer, guest]) who.link.ws.close();
});

test('a link that is not logged in gets no media session', async (t) => {
  const service = await startService();
  t.after(() => service.stop());
  const offers = require('../testing/client-offers.json');
  const link = new Link(service);
  await link.connected;
  const requests = [
    ['publish', { attributes: {}, media: { audio: { source: 'mic' }, video: false } }],
    ['subscribe', { media: { audio: { from: 'any' }, video: false } }],
    ['soac', { id: 'guessed', signaling: { type: 'offer', sdp: offers.publish, offer_type: 'new', stream_infos: [] } }],
  ];
  for (const [event, body] of requests) {
    assert.deepStrictEqual(await link.request(event, body), ['error', 'Not logged in'], event);
  }
  const { sessions } = await controlCall(service.controlBase, 'GET', '/conference/media');
  assert.deepStrictEqual(sessions, []);
  // Logged in, the same requests are taken.
  const member = await loggedIn(service, 'r-media');
  const published = await member.link.request('publish', requests[0][1]);
  assert.strictEqual(published[0], 'ok');
  const after = await controlCall(service.controlBase, 'GET', '/conference/media');
  assert.deepStrictEqual(after.sessions.map((s) => [s.id, s.participantId]), [[published[1].id, member.participantId]]);
  link.ws.close();
  member.link.ws.close();
});
