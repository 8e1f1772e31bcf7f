'use strict';
// The call invitation's user selector, served at a route host's root (the client opens
// "<tool market>/#/user-selector"): it lists the deployment's accounts but the user's own and sends
// the ticked ones back through the bridge as the selector's result.
const test = require('node:test');
const assert = require('node:assert');
const accounts = require('../lib/accounts');
const toolPages = require('../services/tool-pages');
const { runPage } = require('../testing/page-document');

function served() {
  const routes = [];
  const ctx = { app: { get: (route, ...handlers) => routes.push({ route, handlers }) }, store: {}, config: {} };
  accounts.init(ctx);
  toolPages.register(ctx);
  return (path) => {
    const found = routes.find(({ route }) => (typeof route === 'string' ? route === path : route.test(path)));
    if (!found) return null;
    let out = null;
    const res = { set() {}, sendFile: (file) => { out = { file }; }, json: (body) => { out = { body }; } };
    let i = 0;
    const next = () => { const h = found.handlers[i++]; if (h) h({ path }, res, next); };
    next();
    return out;
  };
}

test('the user selector lists the others and posts whom the user ticked, by their numeric ids', async () => {
  const get = served();
  const page = get('/');
  assert.ok(page && page.file.endsWith('user-selector.html'), 'nothing served at the root');
  const people = get('/toolpages/user-selector/people').body;
  assert.ok(people.every((p) => /^[1-9]\d*$/.test(p.uid)), JSON.stringify(people));

  for (const [language, title] of [['en', 'Select users'], ['zh-CN', '选择用户']]) {
    const posted = [];
    const answer = (method, data) => {
      if (method === 'getLanguageType') return { data: language };
      if (method === 'getParticipant') return { uid: 'ualice', name: 'Alice' };
      if (method === 'postMessage') posted.push(data);
      return { data: true };
    };
    const run = runPage(page.file, answer, { hash: '#/user-selector', fetch: () => ({ ok: true, json: async () => people }) });
    await run.settled();
    const { selector } = run.window;
    assert.ok(selector.ready);
    assert.strictEqual(run.document.title, title);
    const names = run.document.getElementById('people').children.map((li) => li.children[0].children[1].textContent.trim());
    assert.ok(names.includes('Bob') && !names.includes('Alice'), names.join());
    const box = (name) => run.document.getElementById('people').children[names.indexOf(name)].children[0].children[0];
    for (const name of ['Bob', 'Carol']) {
      box(name).checked = true;
      box(name).listeners.change();
    }
    run.document.getElementById('confirm').listeners.click();
    run.document.getElementById('cancel').listeners.click();
    await run.settled();
    const bob = people.find((p) => p.name === 'Bob');
    assert.deepStrictEqual(posted[0].id, 'user_selector');
    assert.strictEqual(posted[0].data.key, '@selector/confirm');
    assert.deepStrictEqual(posted[0].data.users.map((u) => u.name), ['Bob', 'Carol']);
    assert.deepStrictEqual(posted[0].data.users[0], { uid: Number(bob.uid), name: 'Bob', avatarUrl: bob.avatarUrl });
    assert.deepStrictEqual(posted[1], { id: 'user_selector', data: { key: '@selector/cancel', users: [] } });
  }
});

test('the root\'s other pages of the tool market (the resource centre) are none of the selector\'s', async () => {
  const calls = [];
  const run = runPage(served()('/').file, (method) => { calls.push(method); return {}; },
    { hash: '#/resources', fetch: () => { calls.push('fetch'); return { ok: false }; } });
  await run.settled();
  assert.deepStrictEqual(calls, []);
  assert.strictEqual(run.document.title, 'Not found');
});
