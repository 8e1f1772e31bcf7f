'use strict';
// The host's breakout rooms page: the item configuration offers it as the tool "group_discussion_id"
// on the meeting's own server, and that address is served.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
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
