'use strict';
// User centre: sessions (id and DES key) and tokens. The token request carries the login name and the
// salted password digest DES-encrypted with the session key; the reply carries the MAC key and the
// user id encrypted the same way.

const crypto = require('crypto');
const des = require('../lib/des');
const accounts = require('../lib/accounts');

function b64des(text, key) {
  return des.encrypt(Buffer.from(text, 'utf8'), key).toString('base64');
}

function undes(b64, key) {
  if (typeof b64 !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(b64)) return null;
  const plain = des.decrypt(Buffer.from(b64, 'base64'), key);
  return plain ? plain.toString('utf8') : null;
}

function register(ctx) {
  accounts.init(ctx);
  const { app, store, config, control } = ctx;
  const fail = accounts.sendError;

  app.post('/v1.1/sessions', accounts.readBody, (req, res) => {
    if (!accounts.checkClient(ctx, req, res)) return;
    const body = req.jsonBody;
    if (!body || typeof body !== 'object' || body.session_type !== 1 || typeof body.device_id !== 'string') {
      return fail(res, 400, 'INVALID_ARGUMENT', 'session_type 1 and device_id are required');
    }
    // Device id: one check character, "w", then the hardware address.
    const m = /^(.)w(.*)$/s.exec(body.device_id);
    if (!m || accounts.deviceIdPrefix(config, m[2]) !== m[1]) {
      return fail(res, 400, 'INVALID_DEVICE_ID', 'device_id does not match its hardware address');
    }
    const id = crypto.randomBytes(16).toString('hex');
    const key = crypto.randomBytes(6).toString('base64'); // 8 printable characters
    store.sessions.set(id, { key, deviceId: body.device_id, created: Date.now() });
    res.json({ session_id: id, session_key: key, session_type: 1, expires_at: new Date(Date.now() + 600000).toISOString() });
  });

  app.post('/v1.1/tokens', accounts.readBody, (req, res) => {
    if (!accounts.checkClient(ctx, req, res)) return;
    const b = req.jsonBody;
    if (!b || typeof b !== 'object') return fail(res, 400, 'INVALID_ARGUMENT', 'body must be a JSON object');
    const session = typeof b.session_id === 'string' && store.sessions.get(b.session_id);
    if (!session) return fail(res, 401, 'UC/SESSION_INVALID', 'unknown session');
    if (b.device_type !== 'mac' || b.login_name_type !== 'org_user_code' || b.account_type !== 'org') {
      return fail(res, 400, 'INVALID_ARGUMENT', 'unsupported login type');
    }
    const name = undes(b.login_name, session.key);
    const digest = undes(b.password, session.key);
    if (name === null || digest === null) {
      return fail(res, 400, 'UC/DECRYPT_FAILED', 'credentials are not encrypted with the session key');
    }
    const org = typeof b.org_code === 'string' ? b.org_code : '';
    let user = null;
    for (const u of store.users.values()) if (u.login_name === name && u.org_code === org) user = u;
    if (!user || accounts.passwordDigest(config, user.password) !== digest) {
      return fail(res, 401, 'UC/ACCOUNT_OR_PASSWORD_ERROR', 'wrong account or password');
    }
    store.sessions.delete(b.session_id); // a session carries one login
    const accessToken = crypto.randomBytes(16).toString('hex');
    const macKey = crypto.randomBytes(12).toString('base64');
    const now = Date.now();
    const expiresAtMs = now + config.ucTokenLifetimeMs;
    store.ucTokens.set(accessToken, { macKey, userId: user.user_id, uid: user.uid, expiresAtMs,
      refreshToken: crypto.randomBytes(16).toString('hex') });
    res.json({
      access_token: accessToken,
      expires_at: new Date(expiresAtMs).toISOString(),
      mac_algorithm: 'hmac-sha-256',
      mac_key: b64des(macKey, session.key),
      refresh_token: store.ucTokens.get(accessToken).refreshToken,
      server_time: new Date(now).toISOString(),
      user_id: b64des(user.user_id, session.key),
    });
  });

  // Tests add accounts here: {login_name, org_code, password, nick_name?}.
  control.post('/usercenter/users', accounts.readBody, (req, res) => {
    const b = req.jsonBody;
    if (!b || typeof b.login_name !== 'string' || typeof b.org_code !== 'string' || typeof b.password !== 'string') {
      return res.status(400).json({ error: 'login_name, org_code and password are required' });
    }
    const u = accounts.addUser(store, config, b);
    res.json({ uid: u.uid, user_id: u.user_id });
  });

  // A user-centre token made without the session road, as a page that signed in elsewhere hands it over.
  control.post('/usercenter/token', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const user = store.users.get(b.uid || 'ualice');
    if (!user) return res.status(404).json({ error: 'no such user' });
    const accessToken = crypto.randomBytes(16).toString('hex');
    const macKey = crypto.randomBytes(12).toString('base64');
    store.ucTokens.set(accessToken, { macKey, userId: user.user_id, uid: user.uid,
      expiresAtMs: Date.now() + config.ucTokenLifetimeMs });
    res.json({ access_token: accessToken, mac_key: macKey, server_time: Date.now() });
  });
}

module.exports = { register };
