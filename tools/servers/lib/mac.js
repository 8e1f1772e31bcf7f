'use strict';
// MAC authorization of the user centre: HMAC-SHA256 over nonce, method, request URI and host:port,
// each followed by a line feed, Base64; the header reads MAC id="..",nonce="..",mac="..".
// Also the check of the "zuv-meeting-token" header that every meeting-server call carries.

const crypto = require('crypto');

const DEFAULT_WINDOW_MS = 5 * 60 * 1000;

function computeMac(key, nonce, method, requestUri, host) {
  const text = `${nonce}\n${method}\n${requestUri}\n${host}\n`;
  return crypto.createHmac('sha256', Buffer.from(key, 'utf8')).update(text, 'utf8').digest('base64');
}

// Parses MAC id="..",nonce="..",mac=".." (order free, blanks after commas tolerated). Null when malformed.
function parseMacHeader(value) {
  if (typeof value !== 'string' || !value.startsWith('MAC ')) return null;
  const out = {};
  const re = /\s*([A-Za-z_]+)="([^"]*)"\s*(,|$)/y;
  re.lastIndex = 4;
  while (re.lastIndex < value.length) {
    const m = re.exec(value);
    if (!m) return null;
    out[m[1]] = m[2];
    if (m[3] === '') break;
  }
  if (!out.id || !out.nonce || !out.mac) return null;
  return out;
}

function timingEqual(a, b) {
  const x = Buffer.from(a);
  const y = Buffer.from(b);
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

// Seen nonces per id, pruned once they leave the window, so a captured header cannot be replayed.
const seen = new Map();
function remember(id, nonce, mac, now, windowMs) {
  const key = `${id}|${nonce}|${mac}`;
  for (const [k, t] of seen) if (now - t > 2 * windowMs) seen.delete(k);
  if (seen.has(key)) return false;
  seen.set(key, now);
  return true;
}

// Verifies a MAC header for the request. keyForId(id) answers the MAC key or null.
// Answers {ok:true, id} or {ok:false, code, message}.
function verifyMac(req, headerValue, keyForId, opts = {}) {
  const windowMs = opts.windowMs || DEFAULT_WINDOW_MS;
  const now = opts.now ? opts.now() : Date.now();
  const parsed = parseMacHeader(headerValue);
  if (!parsed) return { ok: false, code: 'AUTH_INVALID_MAC', message: 'malformed MAC authorization' };
  const key = keyForId(parsed.id);
  if (!key) return { ok: false, code: 'AUTH_INVALID_TOKEN', message: 'unknown access token' };
  const m = /^(\d{1,16}):([A-Za-z0-9]{8})$/.exec(parsed.nonce);
  if (!m) return { ok: false, code: 'AUTH_INVALID_NONCE', message: 'malformed nonce' };
  if (Math.abs(now - Number(m[1])) > windowMs) {
    return { ok: false, code: 'AUTH_NONCE_EXPIRED', message: 'nonce time outside the window' };
  }
  const host = req.headers.host || '';
  const expected = computeMac(key, parsed.nonce, req.method, req.originalUrl, host);
  if (!timingEqual(expected, parsed.mac)) {
    return { ok: false, code: 'AUTH_INVALID_MAC', message: 'MAC does not match the request' };
  }
  if (!remember(parsed.id, parsed.nonce, parsed.mac, now, windowMs)) {
    return { ok: false, code: 'AUTH_NONCE_REPLAYED', message: 'nonce already used' };
  }
  return { ok: true, id: parsed.id };
}

// The "zuv-meeting-token" header holds a meeting token, or before one is issued a MAC authorization
// of a user-centre token. Answers {ok, user, via} or {ok:false, code, message}.
function checkMeetingAuth(store, req, opts = {}) {
  const value = req.headers['zuv-meeting-token'];
  if (!value) return { ok: false, code: 'AUTH_TOKEN_MISSING', message: 'zuv-meeting-token is missing' };
  const now = opts.now ? opts.now() : Date.now();
  if (value.startsWith('MAC ')) {
    const r = verifyMac(req, value, (id) => {
      const t = store.ucTokens && store.ucTokens.get(id);
      return t && t.expiresAtMs > now ? t.macKey : null;
    }, opts);
    if (!r.ok) return r;
    const t = store.ucTokens.get(r.id);
    return { ok: true, via: 'mac', userId: t.userId };
  }
  const t = store.meetingTokens && store.meetingTokens.get(value);
  if (!t) return { ok: false, code: 'AUTH_INVALID_TOKEN', message: 'unknown meeting token' };
  if (t.expireTime <= now) return { ok: false, code: 'AUTH_TOKEN_EXPIRED', message: 'meeting token expired' };
  return { ok: true, via: 'token', userId: t.userId };
}

module.exports = { computeMac, parseMacHeader, verifyMac, checkMeetingAuth, DEFAULT_WINDOW_MS };
