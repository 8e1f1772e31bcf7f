'use strict';
// The error-log upload (a crash report among them) is taken under both bases a client posts it to,
// the meeting server's and the log service's, and only as gzip JSON with its fields.
const test = require('node:test');
const assert = require('node:assert');
const zlib = require('zlib');
const meeting = require('../services/meeting');

function service() {
  const routes = {};
  const add = (path, ...handlers) => { for (const p of [].concat(path)) routes[p] = handlers; };
  const router = new Proxy({}, { get: () => add });  // every method of an express router
  const ctx = { app: router, control: router, store: {}, config: {}, hosts: [{ base: 'https://127.0.0.1:1' }],
    onReset() {} };
  meeting.register(ctx);
  const post = (path, body, headers) => {
    let status = 200;
    const res = { status(s) { status = s; return res; }, json() { return res; } };
    const req = { rawBody: body, headers: headers || {} };
    const [read, handle] = routes[path];
    read(req, res, () => handle(req, res));
    return status;
  };
  return { post, logs: () => ctx.store.errorLogs, analytics: () => ctx.store.analytics };
}

const report = (tag, message) => zlib.gzipSync(Buffer.from(JSON.stringify({
  uid: 'u1', os_name: 'linux', os_version: '12', app_version: '1.0',
  logs: [{ tag, message, time: '2026-12-31 04:00:00' }],
})));
const gzip = { 'content-encoding': 'gzip' };

test('a crash report is kept under the log service\'s base as under the meeting server\'s', () => {
  const s = service();
  assert.strictEqual(s.post('/logcmd/v2/api/errorlogs/gzip', report('ERROR-APP-CRASH', 'the stack'), gzip), 200);
  assert.strictEqual(s.post('/v2/api/errorlogs/gzip', report('ERROR-JOIN-FAIL', 'busy'), gzip), 200);
  assert.deepStrictEqual(s.logs().map((e) => [e.logs[0].tag, e.logs[0].message]),
    [['ERROR-APP-CRASH', 'the stack'], ['ERROR-JOIN-FAIL', 'busy']]);
});

test('a body that is no gzip JSON with the fields is refused and nothing is kept', () => {
  const s = service();
  const noLogs = zlib.gzipSync(Buffer.from(JSON.stringify({ uid: 'u1', os_name: 'l', os_version: '1', app_version: '1', logs: [] })));
  for (const [body, headers] of [
    [report('ERROR-APP-CRASH', 'x'), {}],
    [Buffer.from('not gzip'), gzip],
    [noLogs, gzip],
  ]) assert.strictEqual(s.post('/logcmd/v2/api/errorlogs/gzip', body, headers), 400);
  assert.deepStrictEqual(s.logs(), []);
});

test('the usage spool is taken line by line, and a body with any line that is no event keeps nothing', () => {
  const s = service();
  const line = (event) => JSON.stringify({ event, distinct_id: 'u1', login_id: true, time: 1, properties: { k: 'v' } });
  assert.strictEqual(s.post('/sa', Buffer.from(`${line('a')}\n${line('b')}\n`)), 200);
  for (const body of ['', 'not json\n', `${line('c')}\n{"event":"d"}\n`, `${line('e')}\n[1]\n`]) {
    assert.strictEqual(s.post('/sa', Buffer.from(body)), 400, body);
  }
  assert.deepStrictEqual(s.analytics().map((e) => e.event), ['a', 'b']);
});
