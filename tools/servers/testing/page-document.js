'use strict';
// One of our tool pages' scripts run in a small document of its own, as the meeting's web view runs
// it: its bridge calls go to `answer(method, data)`, whose reply comes back as the bridge's does.
const fs = require('fs');
const vm = require('vm');

function element() {
  const e = { children: [], dataset: {}, value: '', checked: true, listeners: {},
    appendChild(c) { e.children.push(c); return c; }, addEventListener(k, f) { e.listeners[k] = f; } };
  let text = '';
  Object.defineProperty(e, 'textContent', { get: () => text, set: (v) => { text = String(v); e.children = []; } });
  return e;
}

function runPage(file, answer, extra = {}) {
  const html = fs.readFileSync(file, 'utf8');
  const script = html.slice(html.indexOf('<script>') + 8, html.indexOf('</script>'));
  const byId = new Map();
  const document = { title: '', createElement: element, querySelectorAll: () => [],
    getElementById: (id) => { if (!byId.has(id)) byId.set(id, element()); return byId.get(id); } };
  const loaded = [];
  const window = { addEventListener: (k, f) => loaded.push(f) };
  let waiting = 0;
  window.webkit = { messageHandlers: { commonbridge: { postMessage: ({ methodName, data, callbackId }) => {
    const reply = JSON.stringify(answer(methodName, JSON.parse(JSON.stringify(data === undefined ? {} : data))));
    waiting += 1;
    setImmediate(() => { waiting -= 1; window.callbackEventHandler(callbackId, reply); });
  } } } };
  // A fetch the test answers is waited for as a bridge call is.
  const fetch = extra.fetch && ((...args) => {
    waiting += 1;
    return Promise.resolve(extra.fetch(...args)).finally(() => { waiting -= 1; });
  });
  vm.runInNewContext(script, { window, document, location: { search: '', hash: extra.hash || '' }, setImmediate, JSON, Promise, fetch });
  loaded.forEach((f) => f());
  // Every call the page made is answered and what the answers led to has run.
  const settled = () => new Promise((resolve) => {
    const check = () => (waiting === 0 ? resolve() : setImmediate(check));
    setImmediate(check);
  });
  const event = (name, data) => window.H5CommonBridgeMethod(name, JSON.stringify(data));
  return { window, document, settled, event };
}

module.exports = { runPage };
