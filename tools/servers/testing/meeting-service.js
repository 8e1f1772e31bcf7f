'use strict';
// The meeting server and the conference room on one HTTP port of the service's own tests, with the
// seeded meeting: REST calls as a client makes them, and users joined over REST and logged into its
// room with a socket that records what it is sent.
const assert = require('node:assert');
const http = require('http');
const express = require('express');
const frame = require('../lib/frame');
const meeting = require('../services/meeting');
const conferenceRoom = require('../services/conference-room');
const { DEFAULT_APP_ID } = require('../lib/accounts');

const CONFERENCE = '123456789';
const ROOM = `room-${CONFERENCE}`;

async function service() {
  const app = express();
  app.use(frame.bodyReader);
  const ctx = { app, control: { get() {}, post() {} }, store: {}, config: {}, hosts: [], conferencePort: 1,
    onReset() {}, log() {} };
  meeting.register(ctx);
  conferenceRoom.register(ctx);
  const server = http.createServer(app);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  ctx.hosts.push({ port: server.address().port, base });
  return { ctx, base, stop: () => server.close() };
}

// { status, body } of one request with the caller's meeting token.
function rest(svc, token, method, route, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${svc.base}${route}`, { method, headers: { 'content-type': 'application/json',
      'mox-app-id': DEFAULT_APP_ID, 'zuv-meeting-token': token } }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body === undefined ? {} : body));
  });
}

// A user joined over REST and logged into the room as the conference's login does it: refused
// ({ refused: why }) when the room does not take him in.
async function join(svc, uid, userId, participantId) {
  const token = `token-${uid}`;
  svc.ctx.store.meetingTokens.set(token, { uid, userId, expireTime: Date.now() + 3600000 });
  const joined = await rest(svc, token, 'POST', `/v2/api/conferences/${CONFERENCE}/adds`,
    { plat: 'linux', from_device_detail: 'test', mute: 0, video: 0, if_v4: 1 });
  assert.strictEqual(joined.status, 200, JSON.stringify(joined.body));
  const issued = { roomId: ROOM, conferenceId: CONFERENCE, uid };
  const refused = svc.ctx.conferenceRoom.refusesLogin(issued);
  if (refused) return { refused };
  const sent = [];
  const socket = { connected: true, emit: (event, data) => sent.push([event, data]), disconnect() {} };
  const session = { socket, participantId, roomId: ROOM, uid };
  svc.ctx.conferenceRoom.login(session, issued, { participant: { nickname: uid } });
  return { uid, userId, token, participantId, session, texts: () => sent.filter(([e]) => e === 'text').map(([, d]) => d), sent };
}

async function participant(svc, uid, userId, participantId) {
  const joined = await join(svc, uid, userId, participantId);
  assert.ok(!joined.refused, joined.refused);
  return joined;
}

module.exports = { CONFERENCE, ROOM, service, rest, join, participant };
