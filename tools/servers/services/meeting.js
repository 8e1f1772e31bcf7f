'use strict';
// Meeting server, with the user, record, extend and log servers of its server kinds: conferences and
// their join, users, invitations, admission answers, kick-outs, recordings, chat rooms, live streams,
// resources, commands and the gzip error-log upload. Every call but the time and the error log needs
// a known "mox-app-id" and a valid "zuv-meeting-token" (a meeting token or a user-centre MAC).

const crypto = require('crypto');
const zlib = require('zlib');
const accounts = require('../lib/accounts');
const mac = require('../lib/mac');

const fail = accounts.sendError;
const isStr = (v) => typeof v === 'string';
const isInt = (v) => Number.isInteger(v);
// A conference's times go out as a meeting server gives them: milliseconds since the epoch, in
// text. A local date and time without its zone or fraction is another clock for each reader.
const stamp = (ms) => String(ms);

function newConference(ctx, host, o) {
  const { store } = ctx;
  let id = o.conference_id;
  while (!id || store.conferences.has(id)) id = String(100000000 + crypto.randomInt(800000000));
  const now = Date.now();
  const conf = {
    id: `c-${crypto.randomBytes(6).toString('hex')}`,
    conference_id: id,
    tenant_id: host.tenant_id,
    name: isStr(o.name) ? o.name : '',
    uid: host.uid,
    user_name: host.nick_name,
    room_id: `room-${id}`,
    cloud_id: `cloud-${id}`,
    handle_uid: host.uid,
    room_uri: `zrtc://${id}`,
    cloud_room_id: `cloudroom-${id}`,
    host: host.uid,
    type: isInt(o.type) ? o.type : 1,
    prompt: 0,
    conference_type: Number(o.conference_type || 1),
    conference_status: 1,
    mute: 0,
    video: 0,
    force_mute: 0,
    force_video: 0,
    conf_lock: 0,
    share_host_id: '',
    share_room_id: '',
    window_host_id: '',
    window_room_id: '',
    remark: '',
    tenant_content: '',
    extend_json: { if_link: '0', live_url: '', live_password: '' },
    create_time: stamp(now),
    begin_time: stamp(now),
    duration: 3600,
    end_time: stamp(now + 3600000),
    add_status: 0,
    if_replay: 0,
    if_attendee: 0,
    max_num: 16,
    app_mode: o.app_mode === 2 ? 2 : 1,
    cycle: 0,
    cloud_record: 0,
    if_appoint: isInt(o.if_appoint) ? o.if_appoint : 0,
    if_multi_cameras: o.if_multi_cameras ? 1 : 0,
    if_publish_multi_stream: o.if_publish_multi_stream ? 1 : 0,
    aid: crypto.randomBytes(8).toString('hex'),
    live: false,
    participants: new Map(), // uid -> {hid, joined}
    applications: [],
    linkRequests: new Map(), // uid -> a live viewer's request to link in, and its answer
    nextBid: 1,
    kicked: new Map(),
    // The main chat room's lists; each breakout room's chat room keeps its own in `groups` (gid -> lists).
    chat: { black: new Map(), white: new Map(), whole: false, messages: [], groups: new Map() },
    recordings: new Map(),
  };
  store.conferences.set(id, conf);
  return conf;
}

// The invitation as a real service words it: who invites, to what, its number and the link to join.
function spacedNumber(id) {
  return String(id).replace(/^(\d{3})(\d{1,3})(\d*)$/, (m, a, b, c) => [a, b, c].filter(Boolean).join('-'));
}
function invitation(conf, nick, url, html) {
  const number = spacedNumber(conf.conference_id);
  if (!html) return `${nick} invites you to ${conf.name}\nMeeting number: ${number}\nJoin link: ${url}`;
  const esc = (t) => String(t).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
  return `<p>${esc(nick)} invites you to <b>${esc(conf.name)}</b></p><p>Meeting number: ${esc(number)}</p>` +
    `<p>Join link: <a href="${esc(url)}">${esc(url)}</a></p>`;
}

function conferenceJson(conf) {
  const out = {};
  for (const [k, v] of Object.entries(conf)) {
    if (v instanceof Map || Array.isArray(v) || k === 'chat' || k === 'live') continue;
    out[k] = v;
  }
  out.extend_json = JSON.stringify(conf.extend_json);
  return out;
}

// The conference as the meeting server answers its join and its reading: "extend_json" as the object
// it is, whose "if_link" a client reads for the link switch (a text there carries none to it).
function conferenceAnswer(conf) {
  return Object.assign(conferenceJson(conf), { extend_json: { ...conf.extend_json } });
}

function channelToken(ctx, conf, user, role) {
  const tokenId = crypto.randomBytes(12).toString('hex');
  ctx.store.channelTokens = ctx.store.channelTokens || new Map();
  ctx.store.channelTokens.set(tokenId, { conferenceId: conf.conference_id, roomId: conf.room_id, uid: user.uid,
    appMode: conf.app_mode, issued: Date.now(), ...(role ? { role } : {}) });
  const body = { host: `127.0.0.1:${ctx.conferencePort}`, secure: true, portal: 'conference',
    query: `room_id=${encodeURIComponent(conf.room_id)}`, tokenId,
    signature: crypto.createHash('sha256').update(tokenId + conf.room_id).digest('base64') };
  return Buffer.from(JSON.stringify(body)).toString('base64');
}

// The meeting server's gateway refuses a call with the user centre's codes: the clients' join
// table tells an expired token and a bad signature from a plain failure by them.
const GATEWAY_CODES = {
  AUTH_INVALID_TOKEN: 'UC/AUTH_INVALID_TOKEN',
  AUTH_TOKEN_EXPIRED: 'UC/AUTH_TOKEN_EXPIRED',
  AUTH_INVALID_MAC: 'UC/MAC_SIGN_INVALID',
  AUTH_INVALID_NONCE: 'UC/NONCE_INVALID',
  AUTH_NONCE_EXPIRED: 'UC/NONCE_INVALID',
  AUTH_NONCE_REPLAYED: 'UC/NONCE_INVALID',
};

function register(ctx) {
  accounts.init(ctx);
  const { app, store, control } = ctx;

  // Seed conference so a fresh machine can join at once.
  if (!store.conferences.has('123456789')) {
    newConference(ctx, store.users.get('ualice'), { conference_id: '123456789', name: 'Daily meeting' });
  }

  // The gateway check of every authenticated call; puts the caller's account on req.user.
  function guard(req, res, next) {
    if (!accounts.checkClient(ctx, req, res)) return;
    const r = mac.checkMeetingAuth(store, req, { windowMs: ctx.config.macWindowMs });
    if (!r.ok) return fail(res, 401, GATEWAY_CODES[r.code] || r.code, r.message);
    req.user = accounts.userByUserId(store, r.userId);
    if (!req.user) return fail(res, 401, GATEWAY_CODES.AUTH_INVALID_TOKEN, 'account is gone');
    next();
  }
  const pre = [accounts.readBody, guard];
  function conferenceOf(req, res) {
    const conf = store.conferences.get(req.params.id);
    if (!conf) fail(res, 404, 'CONFERENCE_NOT_EXIST', 'conference does not exist');
    return conf;
  }
  function jsonObject(req, res) {
    const b = req.jsonBody;
    if (!b || typeof b !== 'object' || Array.isArray(b)) {
      fail(res, 400, 'INVALID_ARGUMENT', 'body must be a JSON object');
      return null;
    }
    return b;
  }
  // One host for every check: the room's while the meeting runs (a hand-over moves it there); the
  // meeting's record names him only before the room opens or while nobody in it hosts.
  const isHost = (conf, user) => {
    const inRoom = ctx.conferenceRoom ? ctx.conferenceRoom.userHosts(conf.room_id, user.uid) : null;
    return inRoom === null ? conf.host === user.uid || conf.uid === user.uid : inRoom;
  };

  // ---- join and conference record
  function join(req, res) {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isStr(b.plat) || !isStr(b.from_device_detail) || !isInt(b.mute) || !isInt(b.video) || b.if_v4 !== 1) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'plat, from_device_detail, mute, video and if_v4 are required');
    }
    if (conf.kicked.has(req.user.uid)) return fail(res, 403, 'IMP/USER_KICKED_OUT_ALWAYS', 'removed from this conference');
    // A locked meeting is refused by its conference, whose refusal clients show as the meeting's lock.
    if (conf.conference_status === 3) return fail(res, 403, 'CONFERENCE_ENDED', 'conference has ended');
    if (b.attendee_key !== undefined && !isStr(b.attendee_key)) return fail(res, 400, 'INVALID_ARGUMENT', 'attendee_key');
    const hid = crypto.randomBytes(8).toString('hex');
    conf.participants.set(req.user.uid, { hid, joined: Date.now(), nick: isStr(b.nick_name) ? b.nick_name : req.user.nick_name });
    res.json(Object.assign(conferenceAnswer(conf), {
      hid,
      aid: conf.aid,
      join_url: `${ctx.hosts[0].base}/j/${conf.conference_id}`,
      conference_name: conf.name,
      token: channelToken(ctx, conf, req.user),
    }));
  }
  app.post('/v3/api/conferences/:id/adds', ...pre, join);
  app.post('/v2/api/conferences/:id/adds', ...pre, join);

  app.get('/v2/api/conferences/personal_conference_id', ...pre, (req, res) => {
    res.json({ conference_id: req.user.personal_conference_id });
  });

  app.get('/v2/api/conferences/:id', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (conf) res.json(conferenceAnswer(conf));
  });

  // ---- creation, update, types
  app.post('/v2/api/conferences', ...pre, (req, res) => {
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isStr(b.name) || !isStr(b.conference_type) || !/^\d+$/.test(b.conference_type) || !isInt(b.app_mode) ||
        !isInt(b.if_appoint) || ![0, 1].includes(b.if_multi_cameras) || ![0, 1].includes(b.if_publish_multi_stream)) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'conference fields have the wrong types');
    }
    const conf = newConference(ctx, req.user, b);
    res.json({ aid: conf.aid, conference_id: conf.conference_id, join_url: `${ctx.hosts[0].base}/j/${conf.conference_id}` });
  });

  app.patch('/v2/api/conferences/:id', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may change the conference');
    for (const k of ['name', 'host']) if (b[k] !== undefined) {
      if (!isStr(b[k])) return fail(res, 400, 'INVALID_ARGUMENT', k);
      conf[k] = b[k];
    }
    for (const k of ['conf_lock', 'type', 'prompt', 'force_mute', 'force_video', 'mute', 'video', 'conference_status']) {
      if (b[k] !== undefined) {
        if (!isInt(b[k])) return fail(res, 400, 'INVALID_ARGUMENT', k);
        conf[k] = b[k];
      }
    }
    if (b.extend_json !== undefined) {
      const e = b.extend_json;
      if (!e || typeof e !== 'object' || (e.if_link !== undefined && !isInt(e.if_link))) {
        return fail(res, 400, 'INVALID_ARGUMENT', 'extend_json');
      }
      const wasOpen = conf.extend_json.if_link === '1';
      if (e.if_link !== undefined) conf.extend_json.if_link = String(e.if_link);
      const open = conf.extend_json.if_link === '1';
      // Closing the link ends every request still waiting.
      if (!open) {
        for (const r of conf.linkRequests.values()) if (r.state === 'waiting') r.state = 'closed';
      }
      // The room hears the link's new status ("changeLink", 1 open, 0 closed), so every host's list
      // of requests follows a change made elsewhere.
      if (open !== wasOpen && ctx.conferenceRoom) {
        ctx.conferenceRoom.toAll(conf.room_id, 'message', { t: 'changeLink', data: { status: open ? 1 : 0 } });
      }
    }
    if (b.conf_lock !== undefined && ctx.conferenceRoom) ctx.conferenceRoom.lockChanged(conf.room_id, conf.conf_lock === 1);
    res.json({ conference_id: conf.conference_id });
  });

  app.get('/v2/api/meeting_types', ...pre, (req, res) => {
    res.json({ items: [{ type: 1, name: 'Meeting' }, { type: 2, name: 'Class' }, { type: 3, name: 'Webinar' }] });
  });

  // ---- invitation, admission, kick-out
  app.get('/v2/api/conferences/:id/invite', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    if (req.query.format !== '2') return fail(res, 400, 'INVALID_ARGUMENT', 'format must be 2');
    const nick = isStr(req.query.nick_name) ? req.query.nick_name : req.user.nick_name;
    const url = `${ctx.hosts[0].base}/j/${conf.conference_id}`;
    res.json({
      conference_id: conf.conference_id,
      join_url: url,
      invite_html: invitation(conf, nick, url, true),
      invite_string: invitation(conf, nick, url, false),
      code: conf.conference_id,
      tel_add_conference: '',
      extend_json: { live_url: conf.extend_json.live_url, live_password: conf.extend_json.live_password },
    });
  });

  app.post('/v2/api/conferences/:id/commands', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    const d = b.data;
    if (!['accept', 'reject'].includes(b.cmd) || !d || typeof d !== 'object' ||
        !['uid', 'user_id', 'account_type', 'user_name'].every((k) => isStr(d[k])) ||
        !d.extend || !isInt(d.extend.bid)) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'cmd and data are required');
    }
    if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may admit');
    // Only a request still waiting can be answered: a withdrawn, answered or expired one is gone,
    // and an answer to one of those (its bid) is not the answer to the viewer's newer request. An
    // admission is taken back by a reject of its own bid, as the host's row sends one when the viewer
    // did not come in within its countdown.
    const request = conf.linkRequests.get(d.uid);
    const takenBack = Boolean(request) && request.state === 'accepted' && b.cmd === 'reject';
    if (!request || (request.state !== 'waiting' && !takenBack) || request.bid !== d.extend.bid) {
      return fail(res, 404, 'APPLICATION_NOT_EXIST', 'no such link request');
    }
    request.state = b.cmd === 'accept' ? 'accepted' : 'rejected';
    conf.applications.push({ cmd: b.cmd, uid: d.uid, user_id: d.user_id, bid: d.extend.bid, at: Date.now() });
    res.json({});
  });

  app.post('/v2/api/conferences/:id/actions/kickout', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isInt(b.type) || !isStr(b.uid) || !b.uid) return fail(res, 400, 'INVALID_ARGUMENT', 'type and uid are required');
    if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may remove participants');
    // The meeting's creator stays in it, whoever hosts now.
    if (b.uid === conf.uid) return fail(res, 403, 'CANNOT_REMOVE_CREATOR', 'Unable to remove creator');
    conf.participants.delete(b.uid);
    if (b.type === 1) conf.kicked.set(b.uid, Date.now());
    // Removed from the meeting is out of its room too, as a meeting server tells its conference.
    if (ctx.conferenceRoom) ctx.conferenceRoom.dropUser(conf.room_id, b.uid);
    res.json({});
  });

  // ---- live streams
  app.post('/v2/api/conferences/:id/start', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    if (!['participantId', 'nick_name', 'name', 'summary'].every((k) => isStr(b[k])) ||
        (b.banner_id !== undefined && !isStr(b.banner_id)) || !b.business_extension ||
        ![0, 1].includes(b.business_extension.if_link)) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'live fields have the wrong types');
    }
    if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may go live');
    conf.live = true;
    conf.extend_json.live_url = `${ctx.hosts[0].base}/live/${conf.conference_id}`;
    conf.extend_json.live_password = crypto.randomBytes(3).toString('hex');
    res.json({ live_url: conf.extend_json.live_url });
    if (ctx.conferenceRoom) ctx.conferenceRoom.liveChanged(conf.room_id, true);
  });

  app.post('/v2/api/conferences/:id/end', ...pre, (req, res) => {
    const conf = conferenceOf(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isStr(b.participantId)) return fail(res, 400, 'INVALID_ARGUMENT', 'participantId is required');
    if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may stop the live broadcast');
    if (!conf.live) return fail(res, 409, 'LIVE_NOT_STARTED', 'the conference is not live');
    conf.live = false;
    res.json({});
    if (ctx.conferenceRoom) ctx.conferenceRoom.liveChanged(conf.room_id, false);
  });

  // ---- users
  function profile(u, full) {
    const p = { uid: u.uid, avatar_url: u.avatar_url, user_id: u.user_id, nick_name: u.nick_name,
      account_id: u.account_id, account_type: u.account_type };
    if (full) {
      for (const k of ['tenant_id', 'country_code', 'mobile', 'number', 'gender', 'broadcast_num', 'signature',
        'broadcast_id', 'broadcast_type', 'broadcast_banner_id', 'broadcast_banner_url']) p[k] = u[k];
    }
    return p;
  }
  app.get('/v2/api/user', ...pre, (req, res) => res.json(profile(req.user, true)));
  app.post('/v2/api/user', ...pre, (req, res) => {
    const b = jsonObject(req, res);
    if (!b) return;
    if (!isStr(b.nick_name) || !b.nick_name || Buffer.byteLength(b.nick_name) > 255) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'nick_name is required');
    }
    req.user.nick_name = b.nick_name;
    res.json(profile(req.user, true));
  });
  app.post('/v2/api/users', ...pre, (req, res) => {
    const b = jsonObject(req, res);
    if (!b) return;
    if (!Array.isArray(b.items) || !b.items.every(isStr)) return fail(res, 400, 'INVALID_ARGUMENT', 'items');
    res.json({ items: b.items.map((uid) => store.users.get(uid)).filter(Boolean).map((u) => profile(u, false)) });
  });

  // ---- recordings, resources, commands
  app.post('/v2/api/cloud/recording/start', ...pre, (req, res) => {
    const b = jsonObject(req, res);
    if (!b) return;
    const conf = store.conferences.get(b.conference_id);
    if (!conf) return fail(res, 404, 'CONFERENCE_NOT_EXIST', 'conference does not exist');
    const z = b.zrtc;
    if (!isStr(b.room_id) || b.room_id !== conf.room_id || !isStr(b.name) || b.from_id !== 0 || !z ||
        !['server', 'local'].includes(z.type)) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'recording fields have the wrong types');
    }
    if (z.type === 'server') {
      const m = z.media;
      const ok = z.mixStreams === true && z.connection && z.connection.container === 'mp4' && m &&
        m.audio && m.audio.format && m.audio.format.codec === 'aac' && m.audio.format.sampleRate === 48000 &&
        m.audio.format.channelNum === 2 && m.video && m.video.format && m.video.format.codec === 'h264';
      if (!ok) return fail(res, 400, 'INVALID_ARGUMENT', 'unsupported cloud recording format');
    } else if (!isStr(z.participantId)) {
      return fail(res, 400, 'INVALID_ARGUMENT', 'participantId is required');
    }
    // The cloud records for the host; on one's own computer as the room's record permission says.
    if (z.type === 'server' && !isHost(conf, req.user)) {
      return fail(res, 403, 'NO_PERMISSION', 'only the host may record in the cloud');
    }
    // A local recording is its recorder's: the room shows him recording and lets him stop it there.
    if (z.type === 'local' && ctx.conferenceRoom &&
        ctx.conferenceRoom.holdsParticipant(conf.room_id, req.user.uid, z.participantId) === false) {
      return fail(res, 403, 'NO_PERMISSION', 'participantId is not one of the caller\'s');
    }
    if (z.type === 'local' && ctx.conferenceRoom && ctx.conferenceRoom.mayRecordLocally(conf.room_id, req.user.uid) === false) {
      return fail(res, 403, 'NO_PERMISSION', 'the meeting does not let this participant record');
    }
    // Marked recorded only once allowed: a refused start changes nothing.
    if (z.type === 'server') conf.cloud_record = 1;
    const id = `rec-${crypto.randomBytes(6).toString('hex')}`;
    conf.recordings.set(id, { type: z.type, started: Date.now(), by: req.user.uid });
    res.json({ id });
    // Announced in the room, a cloud recording too: its clients learn the recording's id there (a
    // cloud stop names it) and show that the meeting is recorded.
    if (ctx.conferenceRoom) {
      ctx.conferenceRoom.recordStarted(conf.room_id, { id, owner: isStr(z.participantId) ? z.participantId : '', type: z.type });
    }
  });

  app.post('/v2/api/cloud/recording/stop', ...pre, (req, res) => {
    const b = jsonObject(req, res);
    if (!b) return;
    const conf = store.conferences.get(b.conference_id);
    if (!conf) return fail(res, 404, 'CONFERENCE_NOT_EXIST', 'conference does not exist');
    const id = b.zrtc && b.zrtc.id;
    const rec = isStr(id) && conf.recordings.get(id);
    if (!rec) return fail(res, 404, 'RECORDING_NOT_EXIST', 'no such recording');
    const mayStop = rec.type === 'server' ? isHost(conf, req.user) : rec.by === req.user.uid || isHost(conf, req.user);
    if (!mayStop) return fail(res, 403, 'NO_PERMISSION', 'only the host or its recorder may stop the recording');
    conf.recordings.delete(id);
    if (rec.type === 'server') conf.cloud_record = 0;
    res.json({});
    if (ctx.conferenceRoom) ctx.conferenceRoom.recordEnded(conf.room_id, id);
  });

  app.get('/v2/api/resources', ...pre, (req, res) => res.json({ items: [] }));
  app.get('/v2/api/commands', ...pre, (req, res) => {
    res.json({ os_name: isStr(req.query.os_name) ? req.query.os_name : '', commands: [] });
  });

  // ---- chat rooms
  function chatRoom(req, res) {
    const conf = store.conferences.get(req.params.c);
    if (!conf || conf.room_id !== req.params.r || conf.uid !== req.params.u) {
      fail(res, 404, 'CHATROOM_NOT_EXIST', 'chat room does not exist');
      return null;
    }
    return conf;
  }
  // The lists of the chat room a group id names: the main room's for none (or the main room's 0).
  // A room nobody changed has empty lists (made on its first change).
  function chatListsOf(conf, gid, changing) {
    if (gid === undefined || gid === null || String(gid) === '0') return conf.chat;
    const key = String(gid);
    if (changing && !conf.chat.groups.has(key)) conf.chat.groups.set(key, { black: new Map(), white: new Map(), whole: false });
    return conf.chat.groups.get(key) || { black: new Map(), white: new Map(), whole: false };
  }
  function listChange(kind) {
    return (req, res) => {
      const conf = chatRoom(req, res);
      if (!conf) return;
      const b = jsonObject(req, res);
      if (!b) return;
      const users = b.users === undefined ? [] : b.users;
      if (!Array.isArray(users) || !users.every((u) => u && isStr(u.uid) && isStr(u.user_id) && isStr(u.username)) ||
          !isStr(b.operator_id) || !isStr(b.operator_name) || (kind === 'white' && typeof b.whole !== 'boolean')) {
        return fail(res, 400, 'INVALID_ARGUMENT', 'list fields have the wrong types');
      }
      if (b.operator_id !== req.user.user_id) return fail(res, 403, 'NO_PERMISSION', 'operator is not the caller');
      if (!isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may mute the chat');
      const gid = req.params.g;
      const lists = chatListsOf(conf, gid, true);
      const list = lists[kind];
      // Muting the whole room starts its white list afresh: whoever was let write one by one before is
      // muted again. The host it names is not kept: a host is never muted, and once he hands the role
      // on he is held as everyone else, as every client holds him.
      const startsMute = kind === 'white' && b.whole && req.method === 'POST';
      if (startsMute) list.clear();
      for (const u of users) {
        if (startsMute && isHost(conf, u)) continue;
        if (req.method === 'POST') list.set(u.uid, u);
        else list.delete(u.uid);
      }
      if (kind === 'white' && b.whole) {
        lists.whole = req.method === 'POST';
        if (ctx.conferenceRoom) ctx.conferenceRoom.chatModeChanged(conf.room_id, lists.whole, gid);
      }
      if (ctx.conferenceRoom) ctx.conferenceRoom.chatListsChanged(conf.room_id, (uid) => listedIn(conf, uid, gid), gid);
      res.json({});
    };
  }
  for (const kind of ['black', 'white']) {
    for (const m of ['post', 'put']) {
      app[m](`/v2/api/chatroom/:c/:r/:u/${kind}`, ...pre, listChange(kind));
      app[m](`/v2/api/group/chatroom/:c/:r/:u/:g/${kind}`, ...pre, listChange(kind));
    }
  }
  // The chat room's mutes as the clients read them: while the whole room is muted, everyone off the
  // white list (whom the host let write again is off the black list's reach); else the black list.
  // Each chat room (the main one, a breakout room's) by its own lists.
  function chatMutedIn(conf, uid, gid) {
    const lists = chatListsOf(conf, gid);
    return lists.whole ? !lists.white.has(uid) : lists.black.has(uid);
  }
  // Both lists as each participant's extension tells them ("white_mute", "black_mute").
  const listedIn = (conf, uid, gid) => {
    const lists = chatListsOf(conf, gid);
    return { white_mute: lists.white.has(uid), black_mute: lists.black.has(uid) };
  };
  const conferenceByRoom = (roomId) => [...store.conferences.values()].find((conf) => conf.room_id === roomId);
  // For the conference room, whose hosts it knows itself: in the chat room of breakout room `gid`
  // (0 or none: the main room).
  ctx.chatMuted = (roomId, uid, gid) => {
    const conf = conferenceByRoom(roomId);
    return Boolean(conf) && chatMutedIn(conf, uid, gid);
  };
  // The lists of the chat room of breakout room `gid` (0 or none: the main room) as a participant's
  // extension carries them.
  ctx.chatLists = (roomId, uid, gid) => {
    const conf = conferenceByRoom(roomId);
    return conf ? listedIn(conf, uid, gid) : null;
  };
  // Whether breakout room `gid`'s chat room is muted as a whole.
  ctx.chatWhole = (roomId, gid) => {
    const conf = conferenceByRoom(roomId);
    return Boolean(conf) && chatListsOf(conf, gid).whole;
  };
  // A new discussion opens its breakout rooms' chat rooms afresh: a room of an earlier one with the
  // same id keeps none of its mutes.
  ctx.groupChatsCleared = (roomId) => {
    const conf = conferenceByRoom(roomId);
    if (conf) conf.chat.groups.clear();
  };
  // Whether user `uid` hosts the meeting of room `roomId`, by the one host check.
  ctx.hostsMeeting = (roomId, uid) => {
    const conf = conferenceByRoom(roomId);
    return Boolean(conf) && isHost(conf, { uid });
  };
  // The room dropped a recording on its own (its recorder left for good, or it was stopped there):
  // a cloud one ended so leaves the meeting unrecorded, as a stop here would.
  ctx.recordingGone = (roomId, id) => {
    const conf = conferenceByRoom(roomId);
    const rec = conf && conf.recordings.get(id);
    if (!rec) return;
    conf.recordings.delete(id);
    if (rec.type === 'server') conf.cloud_record = 0;
  };
  function message(req, res) {
    const conf = chatRoom(req, res);
    if (!conf) return;
    const b = jsonObject(req, res);
    if (!b) return;
    const keys = ['platform', 'deviceId', 'pid', 'id', 'uid', 'thirdPartyUid', 'name', 'avatar', 'role', 'uc-uid',
      'mox-app-id', 'tag', 'content', 'type', 'scene_id'];
    if (!keys.every((k) => isStr(b[k]))) return fail(res, 400, 'INVALID_ARGUMENT', 'message fields are strings');
    // The caller's own account decides, not only the uid the body names: a muted sender naming
    // someone on the white list is still muted.
    // Held by the lists of the room he writes from: his breakout room's, or the main room's.
    const senders = [b.uid, req.user.uid];
    const from = ctx.conferenceRoom ? ctx.conferenceRoom.chatGroupOf(conf.room_id, req.user.uid, b.pid) : 0;
    if (!isHost(conf, req.user) && senders.some((uid) => chatMutedIn(conf, uid, from))) {
      return fail(res, 403, 'CHAT_MUTED', 'sender is muted');
    }
    const id = crypto.randomBytes(6).toString('hex');
    // Delivered as the chat page's own messages travel, so every chat page of the room shows it.
    const to = b.tag === '' ? 'all' : b.tag;
    const group = req.path.startsWith('/v2/api/group/') ? (req.params.g === undefined ? null : req.params.g) : undefined;
    const text = JSON.stringify({ type: 'signaling', data: { action: 'chat', to,
      data: { id: 'chat_id', component: 'chat', data: { type: b.type, content: b.content, time: `${Date.now()}-${id}` } } } });
    if (!conf.participants.has(req.user.uid) && !isHost(conf, req.user)) return fail(res, 403, 'NOT_IN_CHATROOM', 'sender is not in the meeting');
    // The breakout rooms' message (the group route) is the host's, as is their management page.
    if (group !== undefined && !isHost(conf, req.user)) return fail(res, 403, 'NO_PERMISSION', 'only the host may message the breakout rooms');
    // A participant of the meeting whose client is not (yet) in its room still has his message kept.
    const reached = ctx.conferenceRoom ? ctx.conferenceRoom.chatMessage(conf.room_id, req.user.uid, b.pid, text, to, group) : 0;
    if (reached === -1) return fail(res, 404, 'RECEIVER_NOT_FOUND', 'no such receiver in the meeting');
    conf.chat.messages.push({ group: req.params.g || null, from: b.uid, to, type: b.type, content: b.content, at: Date.now() });
    res.json({ id });
  }
  app.post('/v2/api/chatroom/:c/:r/:u/messages', ...pre, message);
  app.post('/v2/api/group/chatroom/:c/:r/:u/messages', ...pre, message);
  app.post('/v2/api/group/chatroom/:c/:r/:u/:g/messages', ...pre, message);

  // ---- error logs: gzip JSON, anonymous allowed (a failed sign-in reports before any token exists).
  // A signed-in client posts under the log service's base that its sign-in names (log_url), as it
  // does its crash reports; before that, under the meeting server's.
  app.post(['/v2/api/errorlogs/gzip', '/logcmd/v2/api/errorlogs/gzip'], accounts.readBody, (req, res) => {
    let entry = req.jsonBody;
    if (req.rawBody) {
      if (req.headers['content-encoding'] !== 'gzip') return fail(res, 400, 'INVALID_ENCODING', 'gzip body expected');
      try { entry = JSON.parse(zlib.gunzipSync(req.rawBody).toString('utf8')); } catch (e) {
        return fail(res, 400, 'INVALID_ARGUMENT', 'body is not gzip JSON');
      }
    }
    const logs = entry && entry.logs;
    const ok = entry && ['uid', 'os_name', 'os_version', 'app_version'].every((k) => isStr(entry[k])) &&
      Array.isArray(logs) && logs.length > 0 &&
      logs.every((l) => l && isStr(l.tag) && isStr(l.message) && isStr(l.time) &&
        /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(l.time) && (l.extend === undefined || isStr(l.extend)));
    if (!ok) return fail(res, 400, 'INVALID_ARGUMENT', 'error log fields are missing');
    store.errorLogs.push(Object.assign({ host: req.hostIndex, at: Date.now() }, entry));
    res.json({});
  });

  // ---- usage analytics: the client's spool as JSON lines, one event each. Only the newest are kept.
  const ANALYTICS_KEPT = 1000;
  app.post('/sa', accounts.readBody, (req, res) => {
    const lines = (req.rawBody || Buffer.alloc(0)).toString('utf8').split('\n').filter((l) => l.trim() !== '');
    const events = [];
    for (const line of lines) {
      let e;
      try { e = JSON.parse(line); } catch (err) { e = null; }
      if (!e || !isStr(e.event) || !isStr(e.distinct_id) || typeof e.properties !== 'object' || e.properties === null) {
        return fail(res, 400, 'INVALID_ARGUMENT', 'each line must be one event');
      }
      events.push(e);
    }
    if (events.length === 0) return fail(res, 400, 'INVALID_ARGUMENT', 'no event');
    store.analytics.push(...events);
    if (store.analytics.length > ANALYTICS_KEPT) store.analytics.splice(0, store.analytics.length - ANALYTICS_KEPT);
    res.json({});
  });

  // ---- extension information: /v2/api/chatroom/<conference>/<room>/<uid>, the state of the chat room
  app.get('/v2/api/chatroom/:b/:c/:d', ...pre, (req, res) => {
    const { b, c, d } = req.params;
    const conf = store.conferences.get(b);
    if (!conf || conf.room_id !== c || conf.uid !== d) return fail(res, 404, 'CHATROOM_NOT_EXIST', 'chat room does not exist');
    res.json({ whole: conf.chat.whole, black: [...conf.chat.black.keys()], white: [...conf.chat.white.keys()] });
  });

  // ---- control: conferences and what the server received
  control.post('/meeting/conferences', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const host = store.users.get(b.host_uid || 'ualice');
    if (!host) return res.status(404).json({ error: 'no such user' });
    const conf = newConference(ctx, host, b);
    for (const k of ['conf_lock', 'conference_status']) if (isInt(b[k])) conf[k] = b[k];
    res.json(conferenceJson(conf));
  });
  control.get('/meeting/conferences/:id', (req, res) => {
    const conf = store.conferences.get(req.params.id);
    if (!conf) return res.status(404).json({ error: 'no such conference' });
    res.json(Object.assign(conferenceJson(conf), {
      live: conf.live,
      participants: [...conf.participants.keys()],
      applications: conf.applications,
      kicked: [...conf.kicked.keys()],
      chat: { whole: conf.chat.whole, black: [...conf.chat.black.keys()], white: [...conf.chat.white.keys()],
        messages: conf.chat.messages.length },
      recordings: [...conf.recordings.keys()],
    }));
  });
  control.get('/meeting/errorlogs', (req, res) => res.json(store.errorLogs));
  control.get('/meeting/analytics', (req, res) => res.json(store.analytics));

  // ---- control: a live viewer asks to link in (the live page's button) or withdraws; the
  // request reaches the hosts in the conference's room as a "link" or "unlink" message.
  function linkRequestOf(req, res) {
    const b = req.jsonBody || {};
    const conf = store.conferences.get(b.conference_id);
    if (!conf) { res.status(404).json({ error: 'no such conference' }); return null; }
    const user = isStr(b.uid) && store.users.get(b.uid);
    if (!user) { res.status(404).json({ error: 'no such user' }); return null; }
    return { conf, user };
  }
  const hostsHear = (conf, t, data) => (ctx.conferenceRoom ? ctx.conferenceRoom.toHosts(conf.room_id, 'message', { t, data }) : 0);
  const linkNews = (r) => ({ uid: r.uid, user_id: r.user_id, account_type: r.account_type, user_name: r.user_name,
    avatar_url: r.avatar_url, extend: { bid: r.bid } });
  // One who takes the host role hears the requests still waiting: his list starts empty, and the
  // viewers would wait for an answer no host could give.
  ctx.hostTaken = (roomId, tell) => {
    const conf = [...store.conferences.values()].find((c) => c.room_id === roomId);
    if (!conf || conf.extend_json.if_link !== '1') return;
    for (const r of conf.linkRequests.values()) if (r.state === 'waiting') tell('message', { t: 'link', data: linkNews(r) });
  };
  control.post('/meeting/link/apply', accounts.readBody, (req, res) => {
    const found = linkRequestOf(req, res);
    if (!found) return;
    const { conf, user } = found;
    if (conf.extend_json.if_link !== '1') return res.status(409).json({ error: 'the link is closed' });
    // A viewer asking again keeps the request he has, as the host's list keeps his row.
    const held = conf.linkRequests.get(user.uid);
    const request = held && held.state === 'waiting' ? held : { uid: user.uid, user_id: user.user_id,
      account_type: String(user.account_type || ''), user_name: user.nick_name, avatar_url: user.avatar_url || '',
      bid: conf.nextBid++, state: 'waiting', at: Date.now() };
    conf.linkRequests.set(user.uid, request);
    const sent = hostsHear(conf, 'link', linkNews(request));
    res.json({ bid: request.bid, sent });
  });
  control.post('/meeting/link/withdraw', accounts.readBody, (req, res) => {
    const found = linkRequestOf(req, res);
    if (!found) return;
    const { conf, user } = found;
    const request = conf.linkRequests.get(user.uid);
    if (!request || request.state !== 'waiting') return res.status(404).json({ error: 'no waiting request' });
    request.state = 'withdrawn';
    const sent = hostsHear(conf, 'unlink', { uid: request.uid, user_id: request.user_id, extend: { bid: request.bid } });
    res.json({ sent });
  });
  control.get('/meeting/link/requests/:id', (req, res) => {
    const conf = store.conferences.get(req.params.id);
    if (!conf) return res.status(404).json({ error: 'no such conference' });
    res.json([...conf.linkRequests.values()]);
  });
}

module.exports = { register, channelToken, invitation, newConference, conferenceJson };
