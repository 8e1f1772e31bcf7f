'use strict';
// WebSocket relay for peer-to-peer signaling between our clients: each connection is one
// user (ws://127.0.0.1:PORT/?user=ID); {"type":"message","to":ID,"data":TEXT} goes to that
// user as {"type":"message","from":SENDER,"data":TEXT}. The sender is always the
// connection's own user, never what a message claims. GET /control/p2p-relay gives the port.
const http = require('http');
const { WebSocketServer } = require('ws');

const USER_ID = /^[A-Za-z0-9._-]{1,64}$/;

function register(ctx) {
  const users = new Map();  // user id -> socket
  const server = http.createServer((req, res) => { res.writeHead(426); res.end(); });
  const wss = new WebSocketServer({ server, maxPayload: 1 << 20 });
  let port = 0;
  const ready = new Promise((resolve) => server.listen(0, '127.0.0.1', () => { port = server.address().port; resolve(); }));

  wss.on('connection', (socket, req) => {
    const user = new URL(req.url, 'ws://relay').searchParams.get('user') || '';
    if (!USER_ID.test(user)) {
      socket.close(4000, 'bad user id');
      return;
    }
    const previous = users.get(user);
    if (previous) previous.close(4001, 'replaced');
    users.set(user, socket);
    ctx.log({ kind: 'p2p', event: 'connect', user });
    socket.send(JSON.stringify({ type: 'connected', id: user }));
    socket.on('message', (raw, binary) => {
      let msg;
      try { msg = JSON.parse(binary ? '' : raw.toString('utf8')); } catch (e) { msg = null; }
      if (!msg || msg.type !== 'message' || typeof msg.to !== 'string' || typeof msg.data !== 'string') {
        socket.send(JSON.stringify({ type: 'error', message: 'malformed message' }));
        return;
      }
      ctx.log({ kind: 'p2p', event: 'relay', from: user, to: msg.to, bytes: msg.data.length });
      const target = users.get(msg.to);
      if (!target) {
        socket.send(JSON.stringify({ type: 'error', message: 'user not connected', to: msg.to }));
        return;
      }
      target.send(JSON.stringify({ type: 'message', from: user, data: msg.data }));
    });
    socket.on('close', () => {
      if (users.get(user) === socket) users.delete(user);
    });
  });

  ctx.control.get('/p2p-relay', async (req, res) => {
    await ready;
    res.json({ port, url: `ws://127.0.0.1:${port}/` });
  });
  ctx.onReset(() => {
    for (const socket of users.values()) socket.close(4002, 'reset');
    users.clear();
  });
}

module.exports = { register };
