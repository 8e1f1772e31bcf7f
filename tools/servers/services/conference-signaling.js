'use strict';
// Conference signaling on the socket.io server: login with the channel token the REST join
// issued (the room itself is conference-room.js), reconnection tickets, relogin, logout, and a control surface for tests under
// /control/conference: acknowledgement policies, server-event push, connection faults, the
// event log and settings (ping interval and time-out, ticket lifetime).
const crypto = require('crypto');
const { WebSocketServer } = require('ws');
const { channelToken } = require('./meeting');

// eventLogLimit: the log of received events keeps this many, the newest (a long meeting on the
// local service would otherwise grow it without end).
const DEFAULTS = { pingInterval: 25000, pingTimeout: 20000, ticketLifetimeMs: 600000, eventLogLimit: 50000 };

function decodeJsonBase64(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 !== 0) return null;
  try {
    const value = JSON.parse(Buffer.from(text, 'base64').toString('utf8'));
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch (e) {
    return null;
  }
}

function register(ctx) {
  const { io, control, store } = ctx;
  store.channelTokens = store.channelTokens || new Map();
  const settings = { ...DEFAULTS };
  const state = {
    events: [],          // every event received: { seq, time, sid, event, args, ackId }
    policies: new Map(), // event name -> [{ policy, times }]
    held: [],            // acknowledgements held back by the "hold" policy
    tickets: new Map(),  // ticket id -> { participantId, roomId, notAfter }
    refuseUpgrades: 0,
    badOpens: 0,
  };
  const sessions = new Map(); // socket id -> { socket, loggedIn, participantId, roomId, raw }
  const rawSockets = new Map(); // remote port -> TCP socket, for resets

  io.engine.opts.transports = ['websocket'];
  const applyPing = () => {
    io.engine.opts.pingInterval = settings.pingInterval;
    io.engine.opts.pingTimeout = settings.pingTimeout;
  };
  applyPing();

  // Connection-level faults are applied before engine.io sees the upgrade.
  const server = io.httpServer;
  server.on('connection', (raw) => {
    rawSockets.set(raw.remotePort, raw);
    raw.on('close', () => rawSockets.delete(raw.remotePort));
  });
  const upgradeListeners = server.listeners('upgrade');
  server.removeAllListeners('upgrade');
  const faultWss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (req, sock, head) => {
    if (state.refuseUpgrades > 0) {
      state.refuseUpgrades--;
      logEvent(entry(null, '(refused upgrade)', [], null));
      return sock.destroy();
    }
    if (state.badOpens > 0) {
      state.badOpens--;
      logEvent(entry(null, '(bad open)', [], null));
      return faultWss.handleUpgrade(req, sock, head, (ws) => ws.send('0{"upgrades":[]}'));
    }
    for (const listener of upgradeListeners) listener.call(server, req, sock, head);
  });

  let seq = 0;
  function entry(sid, event, args, ackId) {
    return { seq: ++seq, time: Date.now(), sid, event, args, ackId };
  }
  function logEvent(e) {
    state.events.push(e);
    const over = state.events.length - Math.max(1, settings.eventLogLimit);
    if (over > 0) state.events.splice(0, over);
  }

  function issueTicket(session) {
    const id = crypto.randomBytes(9).toString('hex');
    const now = Date.now();
    const notAfter = now + settings.ticketLifetimeMs;
    // Expired tickets are refused anyway: only live ones are kept.
    for (const [key, known] of state.tickets) if (known.notAfter < now) state.tickets.delete(key);
    // The identity goes with the ticket: a relogin that must take the participant in again
    // (its grace ran out) brings back the same user under the same name.
    state.tickets.set(id, { participantId: session.participantId, roomId: session.roomId, identity: session.identity,
      notAfter });
    return Buffer.from(JSON.stringify({ id, notAfter })).toString('base64');
  }

  // The built-in answer of each request: [ack arguments].
  function defaultAnswer(session, event, args) {
    switch (event) {
      case 'login': {
        const body = args[0];
        const token = body && decodeJsonBase64(body.token);
        const issued = token && typeof token.tokenId === 'string' && store.channelTokens.get(token.tokenId);
        const expected = issued && crypto.createHash('sha256').update(token.tokenId + issued.roomId).digest('base64');
        if (!issued || body.protocol !== '1.1' || token.signature !== expected) return ['error', 'Invalid token'];
        const refused = ctx.conferenceRoom.refusesLogin(issued);
        if (refused) return ['error', refused];
        const asked = body.participant && typeof body.participant === 'object' ? body.participant : {};
        Object.assign(session, { loggedIn: true, participantId: `p-${crypto.randomBytes(4).toString('hex')}`,
          roomId: issued.roomId, uid: issued.uid,
          identity: { issued, nickname: typeof asked.nickname === 'string' ? asked.nickname : '' } });
        const reply = ctx.conferenceRoom.login(session, issued, body);
        return ['ok', { ...reply, reconnectionTicket: issueTicket(session) }];
      }
      case 'relogin': {
        const ticket = decodeJsonBase64(args[0]);
        const known = ticket && state.tickets.get(ticket.id);
        // Good until it expires, used or not: a relogin whose answer went with its link is sent
        // again with the same ticket, the client knowing no newer one.
        if (!known || known.notAfter < Date.now()) return ['error', 'Invalid reconnection ticket'];
        Object.assign(session, { loggedIn: true, participantId: known.participantId, roomId: known.roomId,
          uid: known.identity && known.identity.issued.uid, identity: known.identity });
        if (!ctx.conferenceRoom.relogin(session)) return ['error', 'No longer in the room'];
        return ['ok', issueTicket(session)];
      }
      case 'refreshReconnectionTicket':
        return session.loggedIn ? ['ok', issueTicket(session)] : ['error', 'Not logged in'];
      case 'logout':
        // Gone for good: none of his tickets takes him back in. A stale link's logout, whose
        // participant another link has taken up since, leaves them.
        if (ctx.conferenceRoom.dropped(session, true)) {
          for (const [key, known] of state.tickets) if (known.participantId === session.participantId) state.tickets.delete(key);
        }
        session.loggedIn = false;
        return ['ok'];
      case 'subscribe': {
        if (!session.loggedIn) return ['error', 'Not logged in'];
        // Only what the asker's room shows: a breakout room's members get no publication of the main room.
        const media = (args[0] && args[0].media) || {};
        const from = (media.video && media.video.from) || (media.audio && media.audio.from);
        if (session.loggedIn && ctx.conferenceRoom.streamHidden(session, from)) return ['error', 'No such stream'];
        return ['ok', { id: crypto.randomBytes(6).toString('hex') }];
      }
      case 'publish': {
        if (!session.loggedIn) return ['error', 'Not logged in'];
        const refused = ctx.conferenceRoom.publishRefused(session, args[0]);
        if (refused) return ['error', refused];
        return ['ok', { id: crypto.randomBytes(6).toString('hex') }];
      }
      default: {
        const own = session.loggedIn && ctx.conferenceMedia ? ctx.conferenceMedia.answer(session, event, args) : null;
        if (own) return own;
        const room = session.loggedIn ? ctx.conferenceRoom.handle(session, event, args) : null;
        if (room) return room;
        return session.loggedIn ? ['ok'] : ['error', 'Not logged in'];
      }
    }
  }

  // A policy naming a participant meets only that participant's requests: roads share one service.
  function takePolicy(event, session) {
    const list = state.policies.get(event);
    if (!list) return null;
    const i = list.findIndex((p) => p.participantId === null || p.participantId === session.participantId);
    if (i < 0) return null;
    const entry = list[i];
    if (entry.times > 0 && --entry.times === 0) list.splice(i, 1);
    return entry.policy;
  }

  function policyArgs(policy, fallback) {
    switch (policy.kind) {
      case 'ok': return ['ok', policy.data === undefined ? {} : policy.data];
      case 'error': return ['error', policy.text];
      case 'errorObject': return ['error', { reason: policy.reason, code: policy.code }];
      case 'single': return [policy.status];
      case 'args': return policy.args || [];
      default: return fallback;
    }
  }

  function answer(session, event, args, plainAck) {
    // The media side (conference-media.js) acts on what each request was answered.
    const ack = (...reply) => {
      plainAck(...reply);
      ctx.conferenceRoom.answered(session, event, args, reply);
      if (ctx.conferenceMedia) ctx.conferenceMedia.onRequest(session, event, args, reply);
    };
    const fallback = () => defaultAnswer(session, event, args);
    const policy = takePolicy(event, session);
    if (!policy) return ack(...fallback());
    if (policy.kind === 'never') return undefined;
    const reply = policy.kind === 'default' || policy.kind === 'hold' ? fallback() : policyArgs(policy, null);
    if (policy.kind === 'hold') return state.held.push(() => ack(...reply));
    if (policy.delayMs > 0) return setTimeout(() => ack(...reply), policy.delayMs);
    return ack(...reply);
  }

  io.on('connection', (socket) => {
    const session = { socket, loggedIn: false, participantId: null, roomId: null,
      remotePort: socket.request.socket.remotePort };
    sessions.set(socket.id, session);
    // Event packets reach onAny in arrival order, though not always before the next packet.
    const ackIds = [];
    socket.conn.on('packet', (p) => {
      if (p.type !== 'message' || typeof p.data !== 'string') return;
      const m = /^2(?:\/[^,]*,)?(\d*)/.exec(p.data);
      if (m) ackIds.push(m[1] !== '' ? Number(m[1]) : null);
    });
    socket.onAny((event, ...args) => {
      const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
      const ackId = ackIds.length ? ackIds.shift() : null;
      logEvent(entry(socket.id, event, args, ackId));
      if (ack) answer(session, event, args, ack);
    });
    socket.on('disconnect', (reason) => {
      logEvent(entry(socket.id, '(disconnect)', [reason], null));
      ctx.conferenceRoom.dropped(session, false);
      sessions.delete(socket.id);
    });
  });

  function targets(sid) {
    const all = [...sessions.values()];
    return sid ? all.filter((s) => s.socket.id === sid) : all;
  }

  function applyFault(session, rule) {
    const { socket } = session;
    const transport = socket.conn.transport;
    switch (rule.kind) {
      case 'close': return transport.socket.close(rule.code || 1000);
      case 'reset': {
        const raw = rawSockets.get(session.remotePort);
        return raw ? raw.resetAndDestroy() : socket.conn.close(true);
      }
      case 'stopPing':
        clearTimeout(socket.conn.pingIntervalTimer);
        clearTimeout(socket.conn.pingTimeoutTimer);
        socket.conn.schedulePing = () => {};
        socket.conn.resetPingTimeout = () => {};
        return undefined;
      case 'eioClose': return transport.socket.send('1');
      default: throw new Error(`unknown fault ${rule.kind}`);
    }
  }

  const r = control;
  r.get('/conference/events', (req, res) => {
    const since = parseInt(req.query.since, 10) || 0;
    res.json(state.events.filter((e) => e.seq > since));
  });
  r.post('/conference/events-clear', (req, res) => {
    state.events = [];
    res.json({ ok: true });
  });
  r.get('/conference/sessions', (req, res) => res.json([...sessions.values()].map((s) => ({
    sid: s.socket.id, loggedIn: s.loggedIn, participantId: s.participantId, roomId: s.roomId }))));
  r.post('/conference/token', (req, res) => {
    const roomId = (req.body && req.body.roomId) || 'room-fixture';
    const uid = (req.body && typeof req.body.uid === 'string' && req.body.uid) || 'u-fixture';
    // A role for a scripted participant of a test (a host beside the clients', say); else the room decides.
    const role = req.body && req.body.role;
    if (role !== undefined && !['presenter', 'guest', 'viewer'].includes(role)) {
      return res.status(400).json({ message: 'role must be presenter, guest or viewer' });
    }
    return res.json({ token: channelToken(ctx, { conference_id: 'c-fixture', room_id: roomId }, { uid }, role) });
  });
  r.post('/conference/settings', (req, res) => {
    for (const k of Object.keys(DEFAULTS)) if (Number.isInteger(req.body[k])) settings[k] = req.body[k];
    applyPing();
    res.json(settings);
  });
  // { event, policy: { kind, ... , delayMs }, times, participantId } — times 0 or absent: until
  // reset; participantId absent: every participant's requests.
  r.post('/conference/ack', (req, res) => {
    const { event, policy, times, participantId } = req.body || {};
    if (typeof event !== 'string' || !policy) return res.status(400).json({ message: 'event and policy needed' });
    if (participantId !== undefined && (typeof participantId !== 'string' || participantId === '')) {
      return res.status(400).json({ message: 'participantId must be a participant id' });
    }
    if (!state.policies.has(event)) state.policies.set(event, []);
    state.policies.get(event).push({ policy, times: times | 0, participantId: participantId || null });
    return res.json({ ok: true });
  });
  r.post('/conference/release', (req, res) => {
    const held = state.held.splice(0);
    if ((req.body || {}).order === 'reverse') held.reverse();
    for (const send of held) send();
    res.json({ released: held.length });
  });
  r.post('/conference/push', (req, res) => {
    const { event, args, sid } = req.body || {};
    const list = targets(sid);
    for (const s of list) s.socket.emit(event, ...(Array.isArray(args) ? args : []));
    // "Conference closed" is said only of a closed conference: its room closes with the word.
    const first = Array.isArray(args) ? args[0] : null;
    if (event === 'drop' && first && first.code === 10013 && ctx.conferenceRoom) {
      for (const roomId of new Set(list.map((s) => s.roomId).filter(Boolean))) ctx.conferenceRoom.closeRoom(roomId);
    }
    res.json({ sent: list.length });
  });
  r.post('/conference/fault', (req, res) => {
    const rule = req.body || {};
    if (rule.kind === 'refuseUpgrades') state.refuseUpgrades = rule.count | 0;
    else if (rule.kind === 'badOpen') state.badOpens = rule.count | 0;
    else {
      try {
        for (const s of targets(rule.sid)) applyFault(s, rule);
      } catch (e) {
        return res.status(400).json({ message: e.message });
      }
    }
    return res.json({ ok: true });
  });
  ctx.onReset(() => {
    Object.assign(settings, DEFAULTS);
    applyPing();
    state.policies.clear();
    state.held = [];
    state.refuseUpgrades = 0;
    state.badOpens = 0;
    state.events = [];
  });
}

module.exports = { register };
