'use strict';
const fs = require('fs');
const path = require('path');
// Item configuration of the meeting server: GET /v2/guest/itemconfig/<ver>/mac?uid=<user id>.
// Tests script per-user answers (gray or not, tool icons, the pre-meeting web package) through
// /control/itemconfig and upload packages and icons that the same REST hosts then serve.

// The tool list: the tools the bundle ships (resources/Plugins/Config.json: the page hosts, the chat
// overlay, the exercise, the roll call and the buzzer), and what a school's meeting server adds on
// the first route host, the meeting's own server: the meeting's chat page, the chat panel's question
// page, the host's breakout rooms page (opened from the class bar, not from the tool box), a web page
// tool and a browser tool (the teacher's), and the settings (everybody's) and the live viewers'
// requests to speak (the host's), as the bottom bar's More shows this box in place of its menu.
// Each tool of the box names its picture.
const BUNDLED_TOOLS = path.join(__dirname, '..', '..', '..', 'resources', 'Plugins', 'Config.json');

const WINDOW_LAYOUT = { x: 0.2, y: 0.12, width: 0.6, height: 0.7, layer: 'layer_tools_id', titlebar: true,
  movable: true, closable: true, resizable: true, minimizable: true, maximizable: true, reloadable: true };

function servedTools(base) {
  return [{
    id: 'chat_id', type: 3, enable: true, component: 'chat', showInToolBox: false,
    url: `${base}/toolpages/chat/?conferenceId={conferenceId}&uid={uid}&lang={lang}`,
  }, {
    id: 'qa_id', type: 3, enable: true, component: 'qa', showInToolBox: false,
    url: `${base}/toolpages/question/?conferenceId={conferenceId}&uid={uid}&lang={lang}`,
  }, {
    id: 'group_discussion_id', type: 3, enable: true, component: 'breakout', showInToolBox: false,
    url: `${base}/toolpages/breakout/?conferenceId={conferenceId}&uid={uid}&lang={lang}`,
  }, {
    id: 'web_page_id', type: 2, enable: true, component: 'WebPage', visibleMode: 'host',
    title: { 'zh-CN': '网页', default: 'Web page' },
    description: { 'zh-CN': '课堂网页', default: 'A web page for the class' },
    url: `${base}/toolpages/webpage/?tool=page&page=1&lang={lang}`, layout: { ...WINDOW_LAYOUT, sort: 1 },
  }, {
    id: 'web_browser_id', type: 4, enable: true, component: 'WebBrowser', visibleMode: 'host',
    title: { 'zh-CN': '浏览器', default: 'Browser' },
    description: { 'zh-CN': '课堂浏览器', default: 'A browser for the class' },
    url: `${base}/toolpages/webpage/?tool=browser&page=1&lang={lang}`, layout: { ...WINDOW_LAYOUT, sort: 2 },
    browserbar: { back: true, forward: true, reload: true, home: true, url: true, share: true, max: true },
  }, {
    id: 'live_link_id', type: 2, enable: true, component: 'live_link', visibleMode: 'host',
    title: { 'zh-CN': '连麦申请', default: 'Requests to Speak' },
    description: { 'zh-CN': '直播观众的连麦申请', default: 'Live viewers asking to speak' }, layout: { sort: 3 },
  }, {
    id: 'setting', type: 2, enable: true, component: 'Settings', visibleMode: 'all',
    title: { 'zh-CN': '设置', default: 'Settings' },
    description: { 'zh-CN': '设置', default: 'Settings' }, layout: { sort: 9 },
  }];
}

// The picture of each tool of the box, served beside the pages (the bundle's entries name none).
const TOOL_ICONS = {
  temporary_question_id: 'exercise', random_roll_call_id: 'rollcall', rush_to_answer_id: 'buzzer',
  web_page_id: 'webpage', web_browser_id: 'browser', live_link_id: 'requests', setting: 'settings',
};

function withIcon(tool, base) {
  const name = TOOL_ICONS[tool.id];
  if (!name || tool.icon || !base) return tool;
  return { ...tool, icon: { default: `${base}/toolpages/icons/${name}.svg` } };
}

function toolList(ctx) {
  let widgets = [];
  try {
    const bundled = JSON.parse(fs.readFileSync(BUNDLED_TOOLS, 'utf8'));
    if (Array.isArray(bundled.widgets)) widgets = bundled.widgets;
  } catch (e) {
    widgets = [];
  }
  const base = ctx.hosts && ctx.hosts.length ? ctx.hosts[0].base : '';
  return widgets.concat(servedTools(base)).map((tool) => withIcon(tool, base));
}

function defaultAnswer(ctx) {
  return {
    function_config: JSON.stringify({ Gray: 0, if_ol_pre: 0 }),
    code_config: JSON.stringify({}),
    other_config: JSON.stringify({}),
    plugin_config: JSON.stringify({ widgets: toolList(ctx) }),
  };
}

function register(ctx) {
  const { app, control, store } = ctx;
  // `held`: the answers kept back while a test holds them (a list), else null.
  const state = (store.itemconfig = { users: {}, files: {}, requests: [], held: null });
  const release = () => { const held = state.held || []; state.held = null; held.forEach((answer) => answer()); };
  const reset = () => { state.users = {}; state.files = {}; state.requests = []; release(); };
  if (Array.isArray(ctx.resetHooks)) ctx.resetHooks.push(reset);

  app.get('/v2/guest/itemconfig/:ver/:platform', (req, res) => {
    const appId = req.headers['mox-app-id'];
    const uid = typeof req.query.uid === 'string' ? req.query.uid : '';
    state.requests.push({ uid, ver: req.params.ver, platform: req.params.platform, host: req.hostIndex,
      appId: appId || '', language: req.headers['accept-language'] || '', at: Date.now() });
    const known = ctx.config.appIds || [];
    if (!appId || (known.length && !known.includes(appId))) {
      return res.status(400).json({ code: 'INVALID_APP_ID', message: 'unknown mox-app-id' });
    }
    const answer = () => {
      const scripted = state.users[uid];
      if (scripted && scripted.raw !== undefined) {
        return res.status(200).type('application/json').send(String(scripted.raw));
      }
      res.json(scripted ? scripted.answer : defaultAnswer(ctx));
    };
    if (state.held) state.held.push(answer);
    else answer();
  });

  // Files uploaded by tests (web packages, icons), served over the same TLS hosts.
  app.get('/itemconfig/files/:name', (req, res) => {
    const file = state.files[req.params.name];
    if (!file) return res.status(404).json({ code: 'NOT_FOUND', message: 'no such file' });
    if (file.disposition) res.set('Content-Disposition', file.disposition);
    res.type(file.type || 'application/octet-stream').send(file.data);
  });

  // Any status with a JSON body given as text, for the web-page request tests.
  app.all('/itemconfig/status/:code', (req, res) => {
    const code = Number.parseInt(req.params.code, 10);
    const body = typeof req.query.body === 'string' ? req.query.body : '';
    res.status(code >= 200 && code < 600 ? code : 500).type(req.query.type || 'application/json').send(body);
  });

  // {uid, gray?, functionConfig?, pluginConfig?, extra?} or {uid, raw} for a body sent as is.
  control.post('/itemconfig', (req, res) => {
    const b = req.body || {};
    const uid = typeof b.uid === 'string' ? b.uid : '';
    if (b.raw !== undefined) {
      state.users[uid] = { raw: b.raw };
      return res.json({ ok: true });
    }
    const answer = defaultAnswer(ctx);
    const fc = Object.assign({ Gray: b.gray ? 1 : 0 }, b.functionConfig || {});
    answer.function_config = JSON.stringify(fc);
    if (b.pluginConfig !== undefined) answer.plugin_config = JSON.stringify(b.pluginConfig);
    Object.assign(answer, b.extra || {});
    state.users[uid] = { answer };
    res.json({ ok: true });
  });

  // {name, base64, type?, disposition?}
  control.post('/itemconfig/file', (req, res) => {
    const b = req.body || {};
    if (typeof b.name !== 'string' || typeof b.base64 !== 'string') {
      return res.status(400).json({ code: 'BAD_REQUEST', message: 'name and base64 needed' });
    }
    state.files[b.name] = { data: Buffer.from(b.base64, 'base64'), type: b.type, disposition: b.disposition };
    res.json({ ok: true });
  });

  // {hold: true} keeps the answers back, as from a server slower than the client's wait at a join;
  // {hold: false} sends the held ones.
  control.post('/itemconfig/hold', (req, res) => {
    const held = state.held ? state.held.length : 0;
    if (req.body && req.body.hold) state.held = state.held || [];
    else release();
    res.json({ ok: true, held });
  });

  control.get('/itemconfig/requests', (req, res) => {
    const uid = req.query.uid;
    res.json(uid === undefined ? state.requests : state.requests.filter((r) => r.uid === uid));
  });

  control.post('/itemconfig/reset', (req, res) => { reset(); res.json({ ok: true }); });
}

module.exports = { register, toolList };
