'use strict';
// The portal: the home page the client opens (served under /portal/ on route host 0), its small
// back end (sign-in, resume, meeting list), the log-command service, and a
// record of every page event the client raised, for tests.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const express = require('express');
const accounts = require('../lib/accounts');
const mac = require('../lib/mac');
const login = require('./login');

const PORTAL_DIR = path.join(__dirname, '..', 'portal');
const SECRET_KEYS = new Set(['token', 'access_token', 'mac_key', 'attendeeKey', 'meetingAuth', 'password']);

function redact(value, depth = 0) {
  if (depth > 8 || value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map((v) => redact(v, depth + 1));
  const out = {};
  for (const [k, v] of Object.entries(value)) out[k] = SECRET_KEYS.has(k) ? '<redacted>' : redact(v, depth + 1);
  return out;
}

function register(ctx) {
  accounts.init(ctx);
  const { app, store, config, control } = ctx;
  const fail = accounts.sendError;
  if (config.logCommand === undefined) config.logCommand = null; // null: a fresh command per request
  store.portalEvents = store.portalEvents || [];
  store.logCommandRequests = store.logCommandRequests || [];

  const onHost0 = (req, res, next) => (req.hostIndex === 0 ? next() : res.status(404).end());
  const noStore = (req, res, next) => { res.set('Cache-Control', 'no-store'); next(); };
  app.use('/portal', onHost0, noStore, express.static(PORTAL_DIR, { index: 'index.html', fallthrough: true }));
  // The live settings page the client opens from its Live button (its LIVE_SETTING_SERVER).
  app.get('/portal/live', onHost0, noStore, (req, res) => res.sendFile(path.join(PORTAL_DIR, 'live.html')));

  function json(req, res) {
    const b = req.jsonBody;
    if (!b || typeof b !== 'object' || Array.isArray(b)) {
      fail(res, 400, 'INVALID_ARGUMENT', 'body must be a JSON object');
      return null;
    }
    return b;
  }

  function ucTokenFor(user) {
    const accessToken = crypto.randomBytes(16).toString('hex');
    const macKey = crypto.randomBytes(12).toString('base64');
    const now = Date.now();
    store.ucTokens.set(accessToken, { macKey, userId: user.user_id, uid: user.uid,
      expiresAtMs: now + config.ucTokenLifetimeMs, refreshToken: crypto.randomBytes(16).toString('hex') });
    return { access_token: accessToken, mac_key: macKey, server_time: new Date(now).toISOString() };
  }

  function loginData(req, user) {
    const base = ctx.hosts[0].base;
    const data = login.issueMeetingToken(ctx, user);
    // The log-command service lives under its own base on this host.
    data.log_url = `${base}/logcmd`;
    data.file_url = `${base}/logfiles`;
    return data;
  }

  // Sign-in of the portal page: account and password checked as the user centre does.
  app.post('/portal/api/signin', onHost0, accounts.readBody, (req, res) => {
    const b = json(req, res);
    if (!b) return;
    const name = typeof b.login_name === 'string' ? b.login_name.trim() : '';
    const org = typeof b.org_code === 'string' ? b.org_code.trim() : '';
    const password = typeof b.password === 'string' ? b.password : '';
    let user = null;
    for (const u of store.users.values()) if (u.login_name === name && u.org_code === org) user = u;
    if (!user || accounts.passwordDigest(config, user.password) !== accounts.passwordDigest(config, password)) {
      return fail(res, 401, 'UC/ACCOUNT_OR_PASSWORD_ERROR', 'wrong account or password');
    }
    res.json({ uc: ucTokenFor(user), login: loginData(req, user) });
  });

  // A page that kept its user-centre token signs in again without the password.
  app.post('/portal/api/resume', onHost0, accounts.readBody, (req, res) => {
    const b = json(req, res);
    if (!b) return;
    const t = typeof b.access_token === 'string' && store.ucTokens.get(b.access_token);
    if (!t || t.expiresAtMs <= Date.now()) return fail(res, 401, 'UC/TOKEN_INVALID', 'sign in again');
    const user = store.users.get(t.uid);
    if (!user) return fail(res, 401, 'UC/TOKEN_INVALID', 'account is gone');
    // The token again with its key and the time now: the page stores it, so a client that started
    // anew holds the key its other windows sign with.
    const uc = { access_token: b.access_token, mac_key: t.macKey, server_time: new Date().toISOString() };
    res.json({ uc, login: loginData(req, user) });
  });

  function meetingUser(req, res) {
    const r = mac.checkMeetingAuth(store, req, { windowMs: config.macWindowMs });
    if (!r.ok) {
      fail(res, 401, r.code, r.message);
      return null;
    }
    const user = accounts.userByUserId(store, r.userId);
    if (!user) fail(res, 401, 'AUTH_INVALID_TOKEN', 'account is gone');
    return user;
  }

  app.get('/portal/api/meetings', onHost0, accounts.readBody, (req, res) => {
    const user = meetingUser(req, res);
    if (!user) return;
    const items = [];
    for (const c of store.conferences.values()) {
      if (c.uid !== user.uid && c.host !== user.uid) continue;
      if (c.conference_status === 3) continue;
      items.push({ conference_id: c.conference_id, name: c.name, conference_status: c.conference_status,
        created: c.created || null });
    }
    res.json({ personal_conference_id: user.personal_conference_id, items: items.reverse().slice(0, 50) });
  });

  // Whether a meeting the page's user was in still runs: the page tells one who left from one whose
  // meeting was ended.
  app.get('/portal/api/meetings/:id/state', onHost0, accounts.readBody, (req, res) => {
    if (!meetingUser(req, res)) return;
    const conf = store.conferences.get(req.params.id);
    if (!conf) return fail(res, 404, 'CONFERENCE_NOT_EXIST', 'no such conference');
    const running = !!(ctx.conferenceRoom && ctx.conferenceRoom.isRunning(conf.room_id));
    res.json({ conference_id: conf.conference_id, running });
  });

  // What the page heard from the client (names and values, credentials left out).
  app.post('/portal/api/events', onHost0, accounts.readBody, (req, res) => {
    const b = req.jsonBody;
    if (!b || typeof b.name !== 'string') return res.status(400).json({ error: 'name is required' });
    store.portalEvents.push({ seq: store.portalEvents.length + 1, at: Date.now(), page: String(b.page || ''),
      name: b.name.slice(0, 200), value: redact(b.value) });
    if (store.portalEvents.length > 5000) store.portalEvents.splice(0, 1000);
    res.json({ ok: true });
  });
  control.get('/portal/events', (req, res) => {
    const since = parseInt(req.query.since, 10) || 0;
    res.json(store.portalEvents.filter((e) => e.seq > since));
  });

  // Log-command service: one upload command per request.
  app.get('/logcmd/v2/api/commands', accounts.readBody, (req, res) => {
    store.logCommandRequests.push({ at: Date.now(), os_name: req.query.os_name,
      has_token: typeof req.headers['zuv-meeting-token'] === 'string', app_id: req.headers['mox-app-id'] || '' });
    if (!req.headers['zuv-meeting-token']) return fail(res, 401, 'AUTH_TOKEN_MISSING', 'zuv-meeting-token is missing');
    if (config.logCommand !== null) return res.json(config.logCommand);
    res.json({ create_time: Date.now(), serial_number: `sn-${crypto.randomBytes(4).toString('hex')}`,
      uid: '', user_id: '', account_type: 'org', os_name: req.query.os_name || '' });
  });
  control.get('/logcmd/requests', (req, res) => res.json(store.logCommandRequests));
  control.post('/logcmd/command', accounts.readBody, (req, res) => {
    const b = req.jsonBody;
    config.logCommand = b && Object.keys(b).length ? b : null;
    res.json({ ok: true });
  });

  ctx.onReset(() => {
    config.logCommand = null;
    store.logCommandRequests.length = 0;
  });

  if (!fs.existsSync(path.join(PORTAL_DIR, 'index.html'))) ctx.log({ kind: 'warning', message: 'portal pages missing' });
}

module.exports = { register };
