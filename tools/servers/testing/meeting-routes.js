'use strict';
// The meeting and room modules on routers that keep their handlers, called with the caller's
// account set as the gateway would; and a participant logged into a room with a socket that keeps
// what it is sent.
const meeting = require('../services/meeting');
const room = require('../services/conference-room');

function service() {
  const routes = new Map();
  const router = (kind) => ['get', 'post', 'patch', 'put', 'delete'].reduce((r, m) => {
    r[m] = (path, ...handlers) => routes.set(`${kind} ${m} ${path}`, handlers[handlers.length - 1]);
    return r;
  }, {});
  const ctx = { app: router('app'), control: router('control'), store: {}, config: {}, hosts: [{ base: 'https://h' }],
    conferencePort: 1, onReset() {} };
  meeting.register(ctx);
  room.register(ctx);
  const call = (kind, method, path, { params = {}, body, user } = {}) => {
    let status = 200;
    let answer;
    const res = { status(s) { status = s; return res; }, json(v) { answer = v; return res; } };
    routes.get(`${kind} ${method} ${path}`)({ params, query: {}, jsonBody: body, headers: {}, user }, res);
    return { status, body: answer };
  };
  return { ctx, call };
}

function joined(ctx, uid, participantId, roomId) {
  const sent = [];
  const socket = { connected: true, emit: (event, data) => sent.push([event, data]), disconnect() {} };
  const session = { socket, participantId, roomId, uid };
  ctx.conferenceRoom.login(session, { roomId, uid }, { participant: { nickname: uid } });
  return { session, sent, news: (t) => sent.filter(([e, d]) => e === 'message' && d.t === t).map(([, d]) => d.data) };
}

module.exports = { service, joined };
