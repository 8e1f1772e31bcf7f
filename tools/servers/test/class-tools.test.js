'use strict';
// The classroom tools a deployment of the local service gives every account: the item
// configuration's tool list (the same for any user), the program's deployment settings beside it
// (tool plug-ins on, the classroom portals and the meeting-tools server on this service) and the
// pages those addresses name.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const itemconfig = require('../services/itemconfig');
const toolPages = require('../services/tool-pages');

const RESOURCES = path.join(__dirname, '..', '..', '..', 'resources');
const hosts = [{ port: 18441, base: 'https://127.0.0.1:18441' }, { port: 18442, base: 'https://127.0.0.1:18442' }];

function ini(file) {
  const out = {};
  let group = '';
  for (const line of fs.readFileSync(path.join(RESOURCES, file), 'utf8').split('\n')) {
    const l = line.trim();
    if (!l || l.startsWith(';')) continue;
    const g = l.match(/^\[(.*)\]$/);
    if (g) { group = g[1]; continue; }
    const eq = l.indexOf('=');
    if (eq > 0) out[`${group}/${l.slice(0, eq)}`] = l.slice(eq + 1);
  }
  return out;
}

// The page tool-pages.js sends for a path, or null.
function servedFile(pathname) {
  const routes = [];
  toolPages.register({ app: { get: (route, ...handlers) => routes.push({ route, handlers }) } });
  const found = routes.find(({ route }) => (typeof route === 'string' ? route === pathname : route.test(pathname)));
  if (!found) return null;
  let file = null;
  const res = { set() {}, sendFile: (f) => { file = f; } };
  let i = 0;
  const next = () => { const h = found.handlers[i++]; if (h) h({ path: pathname }, res, next); };
  next();
  return file;
}

// Whether a tool gets a button in the box of this role and scene (enabled, in the box, shown to
// the role, with a mode for the scene when it names modes).
function inBox(tool, host, scene) {
  if (!tool.enable || tool.showInToolBox === false) return false;
  const mode = String(tool.visibleMode || '').toLowerCase();
  if (mode === 'none' || (mode === 'host' && !host) || (mode === 'non_host' && host)) return false;
  return !Array.isArray(tool.modes) || !tool.modes.length || tool.modes.some((m) => m.name === scene);
}

test('every account gets the same tool list, and the teacher of a class gets the classroom tools in the box', () => {
  const answers = ['ualice', 'ubob', 'usomeonenew'].map((uid) => {
    const answered = {};
    let handler;
    const app = { all() {}, get: (route, h) => { if (route.startsWith('/v2/guest/itemconfig')) handler = h; } };
    itemconfig.register({ app, control: { get() {}, post() {} }, store: {}, config: {}, hosts });
    handler({ headers: { 'mox-app-id': 'app' }, query: { uid }, params: { ver: '5', platform: 'mac' }, hostIndex: 0 },
      { json: (body) => Object.assign(answered, body), status() { return this; } });
    return answered.plugin_config;
  });
  assert.ok(answers[0]);
  assert.deepStrictEqual(answers[1], answers[0]);
  assert.deepStrictEqual(answers[2], answers[0]);
  const tools = JSON.parse(answers[0]).widgets;
  const ids = (host, scene) => tools.filter((t) => inBox(t, host, scene)).map((t) => t.id).sort();

  assert.deepStrictEqual(ids(true, 'class'), ['live_link_id', 'random_roll_call_id', 'rush_to_answer_id', 'setting',
    'temporary_question_id', 'web_browser_id', 'web_page_id']);
  assert.deepStrictEqual(ids(false, 'class'), ['setting']);
  assert.deepStrictEqual(ids(true, 'meeting'), ['live_link_id', 'setting', 'web_browser_id', 'web_page_id']);
  // Every button of the box has its picture, on this service, one of its own.
  const boxed = tools.filter((t) => inBox(t, true, 'class') || inBox(t, false, 'class'));
  for (const t of boxed) {
    const icon = new URL(t.icon && t.icon.default);
    assert.ok(hosts.some((h) => h.base === icon.origin), `${t.id}: ${icon} is not on this service`);
    const file = servedFile(icon.pathname);
    assert.ok(file && fs.existsSync(file) && /<svg /.test(fs.readFileSync(file, 'utf8')), `${t.id}: no picture at ${icon}`);
  }
  assert.strictEqual(new Set(boxed.map((t) => t.icon.default)).size, boxed.length);
  assert.strictEqual(servedFile('/toolpages/icons/../classroom.js'), null);
  // The page tools need their hosts; the chat overlay shows over the meeting, not in the box; the
  // share tool is the program's own.
  const byId = Object.fromEntries(tools.map((t) => [t.id, t]));
  for (const id of ['h5', 'browser', 'chat_overlay_id']) assert.strictEqual(byId[id].enable, true, id);
  assert.strictEqual(byId.chat_overlay_id.window, false);
  assert.strictEqual(byId.web_page_id.type, 2);
  assert.strictEqual(byId.web_browser_id.type, 4);
  assert.ok(!byId.share);
  // The question page beside the chat page, for everybody in any scene.
  assert.strictEqual(byId.qa_id.enable, true);
  assert.strictEqual(byId.qa_id.component, 'qa');
  assert.ok(!byId.qa_id.visibleMode && !byId.qa_id.modes);
});

test('the deployment settings turn tool plug-ins on and point the classroom tools at pages served here', () => {
  const app = ini('AppSettings.ini');
  assert.ok(parseInt(app['APP/CONFIG_VERSION'], 10) > 4, 'tool plug-ins stay off');
  const portals = ini('MeetConfig.ini');
  const addresses = [];
  for (const group of ['Exercise', 'RandomRoll']) {
    for (const env of ['Pre', 'Pro']) {
      addresses.push(`${portals[`${group}/Teacher${env}Url`]}?channel=tavora`);
      addresses.push(`${portals[`${group}/Student${env}Url`]}/quick-join/L1?channel=tavora`);
    }
  }
  addresses.push(`${app['APP/MEETING_TOOLS_SERVER']}/#/rushanswer`, `${app['APP/MEETING_TOOLS_SERVER']}/?lessonCode=L1#/rushanswer`);
  const tools = itemconfig.toolList({ hosts });
  for (const t of tools.filter((t) => t.url && typeof t.url === 'string')) addresses.push(t.url.replace(/\{[a-zA-Z]+\}/g, 'x'));
  for (const address of addresses) {
    const url = new URL(address);
    assert.ok(hosts.some((h) => h.base === url.origin), `${address} is not on this service`);
    const file = servedFile(url.pathname);
    assert.ok(file && fs.existsSync(file), `nothing served at ${url.pathname}`);
  }
  // Each tool its own page; the shared script is served too.
  const page = (p) => path.basename(servedFile(new URL(p).pathname));
  assert.strictEqual(page(`${portals['Exercise/StudentProUrl']}/quick-join/L1`), 'exercise.html');
  assert.strictEqual(page(`${portals['RandomRoll/TeacherPreUrl']}`), 'rollcall.html');
  assert.strictEqual(page(`${app['APP/MEETING_TOOLS_SERVER']}/`), 'buzzer.html');
  assert.strictEqual(path.basename(servedFile('/toolpages/classroom.js')), 'classroom.js');
  assert.strictEqual(servedFile('/toolpages/exercise/student/quick-join/a/b'), null);
});
