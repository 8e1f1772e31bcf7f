'use strict';
// Shared state of the user centre, the login server and the meeting server: users, organisations,
// user-centre sessions and tokens, meeting tokens and conferences, kept in the service's store so a
// second client sees what the first created.

const crypto = require('crypto');

// The 15-byte salt of password digests and device ids; the client holds the same value as a setting.
const DEFAULT_UC_SALT_BASE64 = Buffer.from('ZUV\xa7uc-salt\xb6\xe920', 'latin1').toString('base64');
const DEFAULT_APP_ID = '6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826';
const LANGUAGES = ['en-US', 'zh-CN', 'ar', 'en', 'zh-cn'];

function md5hex(buf) {
  return crypto.createHash('md5').update(buf).digest('hex');
}

function configure(config) {
  if (config.ucSaltBase64 === undefined) config.ucSaltBase64 = DEFAULT_UC_SALT_BASE64;
  if (config.appIds === undefined) config.appIds = [DEFAULT_APP_ID];
  if (config.meetingTokenLifetimeMs === undefined) config.meetingTokenLifetimeMs = 7 * 24 * 3600 * 1000;
  if (config.ucTokenLifetimeMs === undefined) config.ucTokenLifetimeMs = 30 * 24 * 3600 * 1000;
  if (config.macWindowMs === undefined) config.macWindowMs = 5 * 60 * 1000;
  if (config.tenantId === undefined) config.tenantId = 'tenant-zuv';
}

function salt(config) {
  return Buffer.from(config.ucSaltBase64, 'base64');
}

function passwordDigest(config, password) {
  return md5hex(Buffer.concat([Buffer.from(password, 'utf8'), salt(config)]));
}

function deviceIdPrefix(config, mac) {
  const hex = md5hex(Buffer.concat([Buffer.from(mac, 'utf8'), salt(config)]));
  return Buffer.from(hex, 'latin1').toString('base64')[2];
}

function addUser(store, config, u) {
  const user = {
    uid: u.uid || `u${crypto.randomBytes(6).toString('hex')}`,
    user_id: u.user_id || `${100000 + store.users.size + 1}`,
    login_name: u.login_name,
    org_code: u.org_code,
    password: u.password,
    nick_name: u.nick_name || u.login_name,
    avatar_url: u.avatar_url || '',
    account_id: u.account_id || `acc-${u.login_name}`,
    account_type: u.account_type || 'org',
    tenant_id: u.tenant_id || config.tenantId,
    country_code: u.country_code || '86',
    mobile: u.mobile || '',
    number: u.number || '',
    gender: u.gender || 0,
    broadcast_num: u.broadcast_num || '0',
    signature: u.signature || '',
    broadcast_id: u.broadcast_id || '0',
    broadcast_type: u.broadcast_type || 0,
    broadcast_banner_id: u.broadcast_banner_id || '',
    broadcast_banner_url: u.broadcast_banner_url || '',
    personal_conference_id: u.personal_conference_id || `${800000000 + store.users.size + 1}`,
  };
  store.users.set(user.uid, user);
  return user;
}

function init(ctx) {
  const { store, config } = ctx;
  configure(config);
  if (store.accountsReady) return;
  store.accountsReady = true;
  store.users = store.users || new Map();
  store.sessions = new Map();      // session_id -> {key, deviceId, created}
  store.ucTokens = new Map();      // access_token -> {macKey, userId, uid, expiresAtMs, refreshToken}
  store.meetingTokens = new Map(); // token -> {uid, userId, expireTime}
  store.conferences = store.conferences || new Map();
  store.errorLogs = [];
  store.analytics = [];
  store.tokenExpiryOverrides = []; // lifetimes for the next issued meeting tokens, set by tests
  addUser(store, config, { uid: 'ualice', user_id: '100001', login_name: 'alice', org_code: 'zuv',
    password: 'alice-pass', nick_name: 'Alice' });
  addUser(store, config, { uid: 'ubob', user_id: '100002', login_name: 'bob', org_code: 'zuv',
    password: 'bob-pass', nick_name: 'Bob' });
  // Two more, for a test that changes what the service keeps per user while others run beside it.
  addUser(store, config, { uid: 'ucarol', user_id: '100003', login_name: 'carol', org_code: 'zuv',
    password: 'carol-pass', nick_name: 'Carol' });
  addUser(store, config, { uid: 'udave', user_id: '100004', login_name: 'dave', org_code: 'zuv',
    password: 'dave-pass', nick_name: 'Dave' });
}

function userByUserId(store, userId) {
  for (const u of store.users.values()) if (u.user_id === userId) return u;
  return null;
}

function sendError(res, status, code, message) {
  res.status(status).json({ code, message, request_id: crypto.randomBytes(8).toString('hex'),
    host_id: 'local', server_time: Date.now() });
}

// What a real gateway checks first on every call: a known application id and a language it speaks.
function checkClient(ctx, req, res, { language = true } = {}) {
  const appId = req.headers['mox-app-id'];
  if (!appId || !ctx.config.appIds.includes(appId)) {
    sendError(res, 403, 'APP_ID_INVALID', 'unknown mox-app-id');
    return false;
  }
  if (language) {
    const lang = req.headers['accept-language'];
    if (lang !== undefined && !LANGUAGES.includes(lang)) {
      sendError(res, 400, 'LANGUAGE_UNSUPPORTED', 'unsupported Accept-Language');
      return false;
    }
  }
  return true;
}

// The body as raw bytes: the service frame has read them into req.rawBody on the REST hosts; on the
// control endpoint a JSON parser ran before (req.body is the object).
// req.jsonBody: the parsed object, undefined for an empty body, null for one that is not JSON.
function readBody(req, res, next) {
  const finish = (buf) => {
    req.rawBody = buf;
    if (!buf || buf.length === 0) req.jsonBody = undefined;
    else {
      try { req.jsonBody = JSON.parse(buf.toString('utf8')); } catch (e) { req.jsonBody = null; }
    }
    next();
  };
  if (Buffer.isBuffer(req.rawBody)) return finish(req.rawBody);
  if (req._body) {
    if (Buffer.isBuffer(req.body)) return finish(req.body);
    req.jsonBody = req.body && Object.keys(req.body).length ? req.body : undefined;
    return next();
  }
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => { req._body = true; finish(Buffer.concat(chunks)); });
  req.on('error', () => res.destroy());
}

module.exports = { readBody, init, addUser, userByUserId, passwordDigest, deviceIdPrefix, sendError, checkClient,
  md5hex, DEFAULT_APP_ID, DEFAULT_UC_SALT_BASE64 };
