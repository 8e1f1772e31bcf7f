'use strict';
// Login server: trades a MAC-signed user-centre identity for a meeting token, refreshes meeting tokens,
// tells the time and the application configuration. The meeting token names this same service as
// every server kind, with the other route hosts as extra hosts.

const crypto = require('crypto');
const accounts = require('../lib/accounts');
const mac = require('../lib/mac');

function hostBases(ctx) {
  return ctx.hosts.map((h) => h.base);
}

// A tenant's switches as its administrator sets them; `own` are the ones a test set for this user
// (such as if_device_testing_open, the device check before each meeting). if_authorize (drawing in a
// class needs the host's authorisation) belongs to the class section, where clients read it.
function pcConfig(own) {
  const { if_authorize: authorize, ...rest } = own || {};
  return JSON.stringify({ app_mode: 1, project_name: 'ZUV Meeting', app_name: 'ZUVMeeting', if_feedback: 1,
    if_invite: 1, if_cloud_record: 1, if_local_record: 1, if_live: 1, if_link_supported: 1, link_req_max: 50,
    max_video_num_per_page: 9, max_video_num_in_float: 4,
    mode_config: { class: { if_authorize: authorize === undefined ? 1 : authorize } }, ...rest });
}

function issueMeetingToken(ctx, user) {
  const { store, config } = ctx;
  const now = Date.now();
  const lifetime = store.tokenExpiryOverrides.length ? store.tokenExpiryOverrides.shift()
    : config.meetingTokenLifetimeMs;
  const token = crypto.randomBytes(20).toString('hex');
  store.meetingTokens.set(token, { uid: user.uid, userId: user.user_id, expireTime: now + lifetime });
  const [first, ...others] = hostBases(ctx);
  const kinds = (h) => ({ file_url: h, record_url: h, meeting_broadcast_url: h, extend_url: h, meeting_url: h,
    log_url: h, user_url: h, sign_url: h, login_url: h });
  return {
    server_time: now,
    expire_time: now + lifetime,
    token,
    meeting_url: first,
    record_url: first,
    user_url: first,
    meeting_broadcast_url: first,
    default_banner_id: 'banner-default',
    route: [{ start: '1', end: '2147483647', domain: first }],
    extend_url: first,
    log_url: first,
    file_url: first,
    login_url: first,
    user_info: { uid: user.uid, account_type: user.account_type, avatar_url: user.avatar_url,
      user_id: user.user_id, nick_name: user.nick_name, tenant_id: user.tenant_id },
    tenant_info: { tenant_id: user.tenant_id, max_num: 16, app_mode: 1, product_type: 0,
      feedback_url: `${first}/feedback`, pc_config: pcConfig(store.pcConfigFlags && store.pcConfigFlags.get(user.uid)) },
    tenant_mode_config: [{ max_num: 16 }],
    items: others,
    domain_list: others.map(kinds),
  };
}

function register(ctx) {
  accounts.init(ctx);
  const { app, store, config, control } = ctx;
  const fail = accounts.sendError;

  app.post('/v2/api/login', accounts.readBody, (req, res) => {
    if (!accounts.checkClient(ctx, req, res)) return;
    const b = req.jsonBody;
    if (!b || b.type !== 'uc') return fail(res, 400, 'INVALID_ARGUMENT', 'type must be "uc"');
    const now = Date.now();
    const r = mac.verifyMac(req, req.headers.authorization, (id) => {
      const t = store.ucTokens.get(id);
      return t && t.expiresAtMs > now ? t.macKey : null;
    }, { windowMs: config.macWindowMs });
    if (!r.ok) return fail(res, 401, r.code, r.message);
    const user = store.users.get(store.ucTokens.get(r.id).uid);
    if (!user) return fail(res, 401, 'AUTH_INVALID_TOKEN', 'account is gone');
    res.json(issueMeetingToken(ctx, user));
  });

  app.post('/v2/api/refresh_token', accounts.readBody, (req, res) => {
    if (!accounts.checkClient(ctx, req, res)) return;
    const value = req.headers['zuv-meeting-token'];
    const t = value && store.meetingTokens.get(value);
    if (!t) return fail(res, 401, 'AUTH_INVALID_TOKEN', 'unknown meeting token');
    if (t.expireTime <= Date.now()) return fail(res, 401, 'AUTH_TOKEN_EXPIRED', 'meeting token expired');
    const user = store.users.get(t.uid);
    if (!user) return fail(res, 401, 'AUTH_INVALID_TOKEN', 'account is gone');
    res.json(issueMeetingToken(ctx, user));
  });

  // Shared by the login server and the meeting server; the time is public.
  app.get('/v2/api/time', (req, res) => {
    const now = Date.now();
    res.json({ cur_time: new Date(now).toISOString(), server_time: now });
  });

  app.get('/v2/api/app/config', (req, res) => {
    if (!accounts.checkClient(ctx, req, res)) return;
    res.json({ tenant_id: config.tenantId, max_num: 16, app_mode: 1, product_type: 0,
      if_config: req.query.if_config === '1' ? 1 : 0 });
  });

  store.pcConfigFlags = new Map(); // uid -> the tenant switches set for that user
  // The switches a user's client runs with, for the rooms to hold him to them; null for one who is
  // no account of the tenant (a scripted participant of the control surface).
  ctx.tenantSwitches = (uid) => (store.users && store.users.has(uid)
    ? JSON.parse(pcConfig(store.pcConfigFlags.get(uid))) : null);
  ctx.onReset(() => { store.tokenExpiryOverrides.length = 0; store.pcConfigFlags.clear(); });

  // The tenant switches ("if_..." flags, 0 or 1) that the user's next meeting tokens carry, as
  // an administrator turns them on for his account, and the most videos a page of his meetings
  // holds (max_video_num_per_page, 1 to 25); nothing else, so a test cannot replace the rest of
  // the configuration.
  const takes = ([k, v]) => (/^if_[a-z0-9_]+$/.test(k) && (v === 0 || v === 1)) ||
    (k === 'max_video_num_per_page' && Number.isInteger(v) && v >= 1 && v <= 25);
  control.post('/login/pc-config', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const user = typeof b.uid === 'string' && store.users.get(b.uid);
    if (!user) return res.status(404).json({ error: 'no such user' });
    const flags = b.flags;
    if (!flags || typeof flags !== 'object' || Array.isArray(flags) || !Object.entries(flags).every(takes))
      return res.status(400).json({ error: 'flags must map if_... names to 0 or 1, or max_video_num_per_page to 1..25' });
    store.pcConfigFlags.set(user.uid, { ...store.pcConfigFlags.get(user.uid), ...flags });
    res.json({ uid: user.uid, flags: store.pcConfigFlags.get(user.uid) });
  });

  // The next meeting tokens get these lifetimes (ms), so a test can force an early refresh.
  control.post('/login/expiry', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const list = Array.isArray(b.lifetimes) ? b.lifetimes : [b.ms].filter((v) => typeof v === 'number');
    if (!list.every((v) => Number.isFinite(v))) return res.status(400).json({ error: 'lifetimes must be numbers' });
    store.tokenExpiryOverrides.push(...list);
    res.json({ pending: store.tokenExpiryOverrides.length });
  });

  // Issues a meeting token for a user directly, for tests that start past the sign-in.
  control.post('/login/token', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const user = store.users.get(b.uid || 'ualice');
    if (!user) return res.status(404).json({ error: 'no such user' });
    res.json(issueMeetingToken(ctx, user));
  });
}

module.exports = { register, issueMeetingToken };
