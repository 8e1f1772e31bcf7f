'use strict';
// The portal page's sign-in and its resume with the kept user-centre token: both hand the page the
// token with its key, which the page stores and a client started anew holds only from there.
const test = require('node:test');
const assert = require('node:assert');
const http = require('http');
const express = require('express');
const frame = require('../lib/frame');
const portal = require('../services/portal');

async function service() {
  const app = express();
  app.use(frame.bodyReader);
  app.use((req, res, next) => { req.hostIndex = 0; next(); });
  const ctx = { app, control: { get() {}, post() {} }, store: {}, config: {}, hosts: [], onReset() {}, log() {} };
  portal.register(ctx);
  const server = http.createServer(app);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  ctx.hosts.push({ port: server.address().port, base: `http://127.0.0.1:${server.address().port}` });
  const post = (route, body) => new Promise((resolve, reject) => {
    const req = http.request(`${ctx.hosts[0].base}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' } },
      (res) => {
        let text = '';
        res.on('data', (d) => { text += d; });
        res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
      });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
  return { ctx, post, stop: () => server.close() };
}

test('a resume hands the page its kept token with the key, as the sign-in did; a refused one hands none', async () => {
  const svc = await service();
  try {
    const signedIn = await svc.post('/portal/api/signin', { login_name: 'alice', org_code: 'zuv', password: 'alice-pass' });
    assert.strictEqual(signedIn.status, 200, JSON.stringify(signedIn.body));
    const kept = signedIn.body.uc;
    assert.ok(kept.access_token && kept.mac_key);

    const resumed = await svc.post('/portal/api/resume', { access_token: kept.access_token });
    assert.strictEqual(resumed.status, 200, JSON.stringify(resumed.body));
    const { uc } = resumed.body;
    assert.ok(uc, 'the resume handed no token to store');
    assert.deepStrictEqual([uc.access_token, uc.mac_key], [kept.access_token, kept.mac_key]);
    assert.ok(!Number.isNaN(Date.parse(uc.server_time)), uc.server_time);
    assert.ok(resumed.body.login.token, 'no meeting token');

    for (const token of ['unknown', 42]) {
      const refused = await svc.post('/portal/api/resume', { access_token: token });
      assert.deepStrictEqual([refused.status, refused.body.uc], [401, undefined], String(token));
    }
  } finally {
    svc.stop();
  }
});
