'use strict';
// A scripted participant of a meeting, for road tests of what a misbehaving peer or a host of another
// sends: it logs into a room of a running service and sends the whiteboard packets it is given
// as the board's batches, as a client's board would.
//
//   node board-peer.js [--info <service info file, else $ZUV_TEST_SERVICE_INFO>] --room <room id> [--uid <user>] [--name <nick>]
//                      [--role presenter|guest|viewer]
//
// Prints "IN <participant id>" once in the room. Each line it reads is a JSON array of the
// batch's items ({ clientId, eType, data: Base64 packet }), or a JSON object sent as a whole
// free-layout message (a host's layout of a layer, say); it prints "SENT <n>" once the server
// took message n, or "REFUSED <n> <answer>". It leaves at the end of its input.
const fs = require('fs');
const http = require('http');
const readline = require('readline');
const { Link } = require('./socket-link');

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function controlPost(base, route, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${base}/control${route}`, { method: 'POST', headers: { 'content-type': 'application/json' } },
      (res) => {
        let text = '';
        res.on('data', (d) => { text += d; });
        res.on('end', () => resolve(text ? JSON.parse(text) : null));
      });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

async function main() {
  const info = JSON.parse(fs.readFileSync(arg('info', process.env.ZUV_TEST_SERVICE_INFO), 'utf8'));
  const roomId = arg('room');
  const uid = arg('uid', 'upeer');
  const { token } = await controlPost(info.controlBase, '/conference/token', { roomId, uid, role: arg('role') });
  const link = new Link({ conferencePort: info.conferencePort, ca: fs.readFileSync(info.caFile) });
  await link.connected;
  const reply = await link.request('login',
    { token, protocol: '1.1', userAgent: {}, participant: { nickname: arg('name', 'Scripted peer') } });
  if (reply[0] !== 'ok') throw new Error(`login refused: ${JSON.stringify(reply)}`);
  console.log(`IN ${reply[1].id}`);
  let n = 0;
  for await (const line of readline.createInterface({ input: process.stdin })) {
    if (!line.trim()) continue;
    n += 1;
    const read = JSON.parse(line);
    const message = Array.isArray(read) ? { id: 'main-big-blackboard', type: 'change', component: 'big-blackboard',
      changeMode: 'append', data: { items: read, businessId: 1 }, layout: {} } : read;
    const answer = await link.request('freeLayout', message);
    console.log(answer[0] === 'ok' ? `SENT ${n}` : `REFUSED ${n} ${JSON.stringify(answer)}`);
  }
  await link.request('logout', {});
  link.ws.close();
}

main().catch((e) => {
  console.error(`board peer: ${e.message}`);
  process.exit(1);
});
