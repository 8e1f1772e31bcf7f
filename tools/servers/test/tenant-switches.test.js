'use strict';
// The tenant switches a test turns on for one account reach that account's meeting tokens only.
const test = require('node:test');
const assert = require('node:assert');
const login = require('../services/login');

// The login service on a store of its own; its control routes by path.
function service() {
  const routes = {};
  const router = { get() {}, post(path, ...handlers) { routes[path] = handlers; } };
  const resets = [];
  const ctx = { app: router, control: router, store: {}, config: {}, hosts: [{ base: 'https://127.0.0.1:1' }],
    onReset: (h) => resets.push(h) };
  login.register(ctx);
  const post = (path, body) => {
    let status = 200;
    let json;
    const res = { status(s) { status = s; return res; }, json(j) { json = j; return res; } };
    const req = { body, _body: true, headers: {} };
    const [read, handle] = routes[path];
    read(req, res, () => handle(req, res));
    return { status, json };
  };
  const switches = (uid) => JSON.parse(login.issueMeetingToken(ctx, ctx.store.users.get(uid)).tenant_info.pc_config);
  return { post, switches, held: ctx.tenantSwitches, reset: () => resets.forEach((h) => h()) };
}

test('a switch set for one user is in his tokens, not in another user\'s, and goes on reset', () => {
  const s = service();
  assert.strictEqual(s.switches('ualice').if_device_testing_open, undefined);
  assert.strictEqual(s.post('/login/pc-config', { uid: 'ualice', flags: { if_device_testing_open: 1 } }).status, 200);
  assert.strictEqual(s.switches('ualice').if_device_testing_open, 1);
  assert.strictEqual(s.switches('ualice').if_live, 1, 'the other switches stay');
  assert.strictEqual(s.switches('ubob').if_device_testing_open, undefined);
  s.reset();
  assert.strictEqual(s.switches('ualice').if_device_testing_open, undefined);
});

test('only plain switches of a known user are taken', () => {
  const s = service();
  for (const [body, status] of [
    [{ uid: 'nobody', flags: { if_live: 0 } }, 404],
    [{ flags: { if_live: 0 } }, 404],
    [{ uid: 'ualice', flags: { app_name: 'x' } }, 400],
    [{ uid: 'ualice', flags: { if_live: 'yes' } }, 400],
    [{ uid: 'ualice', flags: [1] }, 400],
    [{ uid: 'ualice' }, 400],
    [{ uid: 'ualice', flags: { max_video_num_per_page: 0 } }, 400],
    [{ uid: 'ualice', flags: { max_video_num_per_page: 26 } }, 400],
    [{ uid: 'ualice', flags: { max_video_num_per_page: 4.5 } }, 400],
    [{ uid: 'ualice', flags: { max_video_num_in_float: 2 } }, 400],
  ]) assert.strictEqual(s.post('/login/pc-config', body).status, status, JSON.stringify(body));
  assert.strictEqual(s.switches('ualice').app_name, 'ZUVMeeting');
  assert.strictEqual(s.switches('ualice').max_video_num_per_page, 9);
});

test('a page limit set for a user is in his next tokens, beside the switches', () => {
  const s = service();
  assert.strictEqual(s.post('/login/pc-config', { uid: 'ualice', flags: { max_video_num_per_page: 16 } }).status, 200);
  assert.strictEqual(s.switches('ualice').max_video_num_per_page, 16);
  assert.strictEqual(s.post('/login/pc-config', { uid: 'ualice', flags: { max_video_num_per_page: 4 } }).status, 200);
  assert.strictEqual(s.switches('ualice').max_video_num_per_page, 4);
  assert.strictEqual(s.switches('ubob').max_video_num_per_page, 9);
});

// The class section's switch is where clients read it, and the rooms hold a user to what his tokens say.
test('the authorisation switch goes into the class section; the rooms read the switches the tokens carry', () => {
  const s = service();
  const authorise = (uid) => s.switches(uid).mode_config.class.if_authorize;
  assert.strictEqual(authorise('ualice'), 1, 'asked for by default');
  assert.strictEqual(s.post('/login/pc-config', { uid: 'ualice', flags: { if_authorize: 0 } }).status, 200);
  assert.strictEqual(authorise('ualice'), 0);
  assert.strictEqual(s.switches('ualice').if_authorize, undefined, 'not a switch of the top level');
  assert.strictEqual(authorise('ubob'), 1);
  assert.deepStrictEqual(s.held('ualice'), s.switches('ualice'));
  assert.strictEqual(s.held('upeer'), null, 'no account of the tenant');
});
