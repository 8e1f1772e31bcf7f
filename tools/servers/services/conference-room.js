'use strict';
// Room semantics of the local conference server: participants with their records, streams
// announced and removed with their publications, text routed by receiver, conference and
// participant updates with their author, participant control relayed to its target,
// recordings, resources, group messages, free layouts and blackboard snapshots.
// conference-signaling.js asks this module for the login reply and for every room request.
const crypto = require('crypto');
const fs = require('fs');
const { FreeLayoutStore, drawsOnBoard } = require('../lib/free-layouts');
const { makeGroups } = require('../lib/groups');
const { makeQuestions } = require('../lib/questions');

const HOST_ROLES = new Set(['presenter', 'host']);
// Room settings each client reads with one type; a host's update keeps that type.
const ROOM_KEY_TYPES = { lock: 'boolean', audioMuted: 'boolean', allowUnmuteBySelf: 'boolean', recordPermission: 'string',
  mode: 'string', inlivecast: 'boolean', ifStage: 'boolean', ifMultiCameras: 'boolean', ifPublishMultiStream: 'boolean' };
// What each role may publish: a guest is on stage, a viewer (a class's student) watches and may raise his hand.
const ROLE_PUBLISH = { presenter: true, guest: true, viewer: false };
const CLASS_STAGE_LINKS = 6;
const AWAY_GRACE_MS = 30000; // a participant whose connection dropped may relogin this long
const HELD_TEXTS = 64; // texts to one away participant kept for his return
// The reasons a conference server gives in "drop" when it ends a participant's session.
const CONFERENCE_CLOSED = { reason: 'conference closed', code: 10013 };
const DROPPED_BY_HOST = { reason: 'dropped by host', code: 10012 };
const SNAP_CHUNK_BYTES = 64 * 1024;

// The session is over for good: the client is told why (and so does not reconnect), then the link goes.
function dropSession(session, why) {
  session.ended = true;
  if (!session.socket || !session.socket.connected) return;
  session.socket.emit('drop', why);
  session.socket.disconnect(true);
}

// The keys of a participant's extension that others give him.
const HOST_GIVEN_EXTENSION = ['reward', 'white_mute', 'black_mute'];

function register(ctx) {
  const { control } = ctx;
  const rooms = new Map(); // room id -> room
  let nextSnapNotice = 1;

  // A meeting made as a class (app_mode 2) opens its room as a class, with a stage for students
  // besides the teacher.
  function conferenceOf(roomId, conferenceId) {
    const conferences = ctx.store && ctx.store.conferences;
    return conferences && conferences.get(conferenceId || String(roomId).replace(/^room-/, ''));
  }

  const lockedRecord = (conference) => Boolean(conference && conference.conf_lock === 1);

  function roomFor(id, conferenceId, appMode) {
    if (!rooms.has(id)) {
      const conference = conferenceOf(id, conferenceId);
      const isClass = appMode === 2 || Boolean(conference && conference.app_mode === 2);
      rooms.set(id, { id, confId: `conf-${id}`, owner: '', createtime: String(Date.now()),
        settings: { audioMuted: false, allowUnmuteBySelf: true, recordPermission: 'all',
          mode: isClass ? 'class' : 'meeting',
          lock: lockedRecord(conference), inlivecast: false, ifStage: isClass, linkNum: isClass ? CLASS_STAGE_LINKS : 0,
          // A meeting made for several cameras or streams a participant: its clients publish each
          // camera and the microphone as streams of their own.
          ifMultiCameras: Boolean(conference && conference.if_multi_cameras === 1),
          ifPublishMultiStream: Boolean(conference && conference.if_publish_multi_stream === 1),
          extension: {} },
        participants: new Map(), streams: new Map(), pending: new Map(), records: new Map(), resources: new Map(),
        layouts: new FreeLayoutStore(), whiteboardStreamIds: [],
        // The meeting's creator is its record's, as the clients take it, whoever comes in first.
        creatorUserId: (conference && typeof conference.uid === 'string' && conference.uid) || '' });
    }
    return rooms.get(id);
  }

  // The snapshot file goes to the asker in Base64 chunks, after the request's answer.
  function sendSnapshot(session, bytes) {
    const notifyId = nextSnapNotice++;
    setImmediate(() => {
      if (!session.socket || !session.socket.connected) return;
      let offset = 0;
      do {
        const piece = bytes.subarray(offset, offset + SNAP_CHUNK_BYTES);
        const end = offset + piece.length >= bytes.length;
        session.socket.emit('message', { t: 'blackboardSnap',
          data: { notifyId, offset, data: piece.toString('base64'), end } });
        offset += piece.length;
      } while (offset < bytes.length);
    });
  }

  function participantRecord(p) {
    return { id: p.id, user: p.user, role: p.role, userId: p.userId, nickname: p.nickname,
      createtime: p.createtime, networkStatus: 0, extension: p.extension, updateBy: p.updateBy,
      permission: p.permission, handL: p.handL || 'down' };
  }

  function roomObject(room, p) {
    const groups = room.groups;
    // The breakout state sits in "discussion", where clients read it on joining (a joiner in a
    // started discussion fetches the rooms); "gid" is the asker's breakout room, 0 the main room.
    return { id: room.id, confId: room.confId, owner: room.owner, ...room.settings, createtime: room.createtime,
      discussion: { status: groups ? groups.discussionStatus : 'none', gid: (p && p.groupId) || 0 },
      participants: [...room.participants.values()].filter((q) => !p || together(p, q)).map(participantRecord),
      streams: [...room.streams.values()].filter((s) => !p || seesOwner(room, p, s)).map((s) => s.description),
      records: [...room.records.values()].map((r) => ({ id: r.id, info: { owner: r.owner, type: r.type } })),
      roles: Object.entries(ROLE_PUBLISH).map(([role, may]) => ({ role, publish: { audio: may, video: may } })),
      whiteboardStreamIds: room.whiteboardStreamIds,
      iceServers: JSON.stringify([{ urls: ['turn:127.0.0.1:3478'], username: 'fixture', password: 'fixture-secret' }]) };
  }

  // Sends an event to the participants of a room that have a connection, but `except`.
  function broadcast(room, event, data, except) {
    for (const p of room.participants.values()) {
      if (p.session && p.session.socket && p.id !== except) p.session.socket.emit(event, data);
    }
  }

  // Each breakout room is a room of its own: its members see one another (and a host who visits),
  // the main room (0) the rest. The control endpoints still see everyone.
  function together(a, b) {
    return (a.groupId || 0) === (b.groupId || 0);
  }
  function seesOwner(room, p, stream) {
    const owner = room.participants.get(stream.owner);
    return !owner || together(p, owner);
  }
  function sendTo(q, event, data) {
    if (q.session && q.session.socket) q.session.socket.emit(event, data);
  }
  // To those in the same room as `about` (but `except`).
  function broadcastAround(room, about, event, data, except) {
    for (const q of room.participants.values()) if (q.id !== except && together(q, about)) sendTo(q, event, data);
  }
  // Into breakout room `gid` (0: the main room): the company left and the one joined see him leave
  // and join with his publications, and he sees them leave and join with theirs, as on a move
  // between two rooms of a conference server.
  function moveTo(room, p, gid) {
    if ((p.groupId || 0) === gid) return;
    const streamsOf = (q) => [...room.streams].filter(([, s]) => s.owner === q.id);
    const company = () => [...room.participants.values()].filter((q) => q !== p && together(p, q));
    for (const q of company()) {
      for (const [id] of streamsOf(p)) sendTo(q, 'stream', { id, status: 'remove' });
      sendTo(q, 'participant', { action: 'leave', data: p.id });
      for (const [id] of streamsOf(q)) sendTo(p, 'stream', { id, status: 'remove' });
      sendTo(p, 'participant', { action: 'leave', data: q.id });
    }
    p.groupId = gid;
    // His new company sees him with the flags of the chat room he comes into.
    const changed = takeChatFlags(room, p);
    for (const q of company()) {
      sendTo(q, 'participant', { action: 'join', data: participantRecord(p) });
      for (const [id, s] of streamsOf(p)) sendTo(q, 'stream', { id, status: 'add', data: s.description });
      sendTo(p, 'participant', { action: 'join', data: participantRecord(q) });
      for (const [id, s] of streamsOf(q)) sendTo(p, 'stream', { id, status: 'add', data: s.description });
    }
    tellChatRoom(room, p, changed);
  }
  // His extension takes his flags on the lists of the chat room he is in; returns them when they
  // changed, else null.
  function takeChatFlags(room, p) {
    const listed = ctx.chatLists ? ctx.chatLists(room.id, p.user, p.groupId || 0) : null;
    const flags = { white_mute: Boolean(listed && listed.white_mute), black_mute: Boolean(listed && listed.black_mute) };
    const kept = isPlainObject(p.extension) ? p.extension : {};
    if (Boolean(kept.white_mute) === flags.white_mute && Boolean(kept.black_mute) === flags.black_mute) return null;
    p.extension = { ...kept, ...flags };
    return flags;
  }
  // Tells him what a joiner of his chat room reads, as its changes are told: its mode, and his flags
  // where they changed. His client would keep those of the room he came from, and write where he is
  // muted or not where he may.
  function tellChatRoom(room, p, changedFlags) {
    const gid = p.groupId || 0;
    const muted = gid ? Boolean(ctx.chatWhole && ctx.chatWhole(room.id, gid)) : room.settings.extension.chatMode === 'white';
    sendTo(p, 'conference', { action: 'update', data: { extension: { chatMode: muted ? 'white' : 'black' } } });
    if (changedFlags) sendTo(p, 'participant', { action: 'update', data: { id: p.id, extension: changedFlags, updateBy: p.updateBy } });
  }
  // A new discussion's breakout rooms start with empty chat lists; whoever is still in one (the rooms
  // started again while open) is told.
  function discussionStarted(room) {
    if (ctx.groupChatsCleared) ctx.groupChatsCleared(room.id);
    for (const q of room.participants.values()) {
      if (q.groupId) tellChatRoom(room, q, takeChatFlags(room, q));
    }
  }
  // Whether a subscription to `streamId` names a publication of someone out of the asker's room.
  function streamHidden(session, streamId) {
    const found = sessionParticipant(session);
    const stream = found && typeof streamId === 'string' && found.room.streams.get(streamId);
    return Boolean(stream && !seesOwner(found.room, found.p, stream));
  }

  // A publication of a kind the participant's rights leave out (a class's viewer's) is refused:
  // the rights follow his role, whatever his client believes of it.
  function publishRefused(session, body) {
    const found = sessionParticipant(session);
    const media = (body && typeof body === 'object' && body.media) || {};
    if (!found) return null;
    const rights = found.p.permission.publish;
    return ['audio', 'video'].some((kind) => media[kind] && !rights[kind]) ? 'Not allowed' : null;
  }

  function sessionParticipant(session) {
    const room = session.roomId && rooms.get(session.roomId);
    const p = room && room.participants.get(session.participantId);
    return p && p.session === session ? { room, p } : null;
  }

  function isHost(room, p) {
    return p.id === room.owner || HOST_ROLES.has(p.role);
  }

  // `leaving` is one about to step off the stage (a guest who takes the host role), not counted.
  function stageFull(room, leaving) {
    const links = room.settings.linkNum;
    if (!(links > 0)) return false;
    let onStage = 0;
    for (const q of room.participants.values()) if (q.role === 'guest' && q !== leaving) onStage += 1;
    return onStage >= links;
  }

  // Whether user `uid` hosts the running room `roomId` (one of his participants there is its host);
  // null when the room does not run or nobody in it hosts, and only the meeting's record can say.
  function userHosts(roomId, uid) {
    const room = rooms.get(roomId);
    const hosts = room ? [...room.participants.values()].filter((q) => isHost(room, q)) : [];
    return hosts.length ? hosts.some((q) => q.user === uid) : null;
  }

  // Whether user `uid` may record the running room `roomId` on his computer, as its clients read the
  // room's record permission: "all" anybody, "assign" whom the room lets record, else the host. null
  // when the room does not run.
  function mayRecordLocally(roomId, uid) {
    const room = rooms.get(roomId);
    if (!room) return null;
    if (room.settings.recordPermission === 'all') return true;
    return [...room.participants.values()].some((q) => q.user === uid && recordsLocally(room, q));
  }
  // Whether participant `participantId` of the running room `roomId` is one of user `uid`'s clients;
  // null when the room does not run.
  function holdsParticipant(roomId, uid, participantId) {
    const room = rooms.get(roomId);
    if (!room) return null;
    const p = room.participants.get(participantId);
    return Boolean(p) && p.user === uid;
  }
  function recordsLocally(room, p) {
    const permission = room.settings.recordPermission;
    if (permission === 'all') return true;
    // Under "assign" the participant's own flag decides, the host's too: his client's flag starts
    // false and, whenever the permission changes, becomes whether he hosts then (see updateConference).
    return permission === 'assign' ? p.permission.record.local === true : isHost(room, p);
  }

  // `mayReturn`: his link dropped and its grace ran out; his client may come back under his id.
  function removeParticipant(room, p, mayReturn = false) {
    clearTimeout(p.awayTimer);
    room.participants.delete(p.id);
    if (room.owner === p.id) room.owner = '';
    for (const [id, s] of [...room.pending]) if (s.owner === p.id) room.pending.delete(id);
    for (const [id, s] of [...room.streams]) {
      if (s.owner === p.id) {
        room.streams.delete(id);
        broadcastAround(room, p, 'stream', { id, status: 'remove' });
      }
    }
    // Gone for good, his computer records the room no more (a recording on the server goes on).
    // One who may come back keeps his: his recorder runs on through a cut, and others stay told.
    for (const [id, r] of [...room.records]) {
      if (!mayReturn && r.owner === p.id && r.type === 'local') {
        room.records.delete(id);
        // The meeting's list drops it too: a later stop is then refused as for any unknown one.
        if (ctx.recordingGone) ctx.recordingGone(room.id, id);
        broadcast(room, 'message', { t: 'record', data: { id, status: 'remove', reason: 'left' } });
      }
    }
    broadcastAround(room, p, 'participant', { action: 'leave', data: p.id });
  }

  // The rights a participant update changes, as {kind: {right: bool}} of the participant's own
  // kinds and rights; null when the update names anything else or a right that is not true or false.
  function permissionChange(held, asked) {
    if (!asked || typeof asked !== 'object' || Array.isArray(asked)) return null;
    const change = {};
    for (const [kind, rights] of Object.entries(asked)) {
      if (!held[kind] || !rights || typeof rights !== 'object' || Array.isArray(rights)) return null;
      for (const [right, value] of Object.entries(rights)) {
        if (!(right in held[kind]) || typeof value !== 'boolean') return null;
      }
      change[kind] = { ...rights };
    }
    return change;
  }

  // The publish right follows the role. The free-layout and server-recording rights come with the
  // host role and go with it; a student's stage change keeps what the host gave him (his brush).
  // Returns the rights that changed, as an update's "permission" names them, or null.
  function takeRole(target, role) {
    const wasHost = HOST_ROLES.has(target.role);
    target.role = role;
    const { publish, record } = target.permission;
    const wanted = { publish: { audio: ROLE_PUBLISH[role] !== false, video: ROLE_PUBLISH[role] !== false }, record: {} };
    if (wasHost !== HOST_ROLES.has(role)) {
      wanted.publish.freeLayout = HOST_ROLES.has(role);
      wanted.record.server = HOST_ROLES.has(role);
    }
    let changed = null;
    for (const [kind, held] of [['publish', publish], ['record', record]]) {
      for (const [right, value] of Object.entries(wanted[kind])) {
        if (held[right] === value) continue;
        held[right] = value;
        changed = changed || {};
        changed[kind] = { ...changed[kind], [right]: value };
      }
    }
    return changed;
  }

  // Everyone's client reads the rights from the update: the role alone would leave a former host
  // shown as authorised, and holding the brush.
  function setRole(room, target, role, author) {
    const permission = takeRole(target, role);
    target.updateBy = author.id;
    const data = { id: target.id, role, updateBy: author.id };
    if (permission) data.permission = permission;
    broadcast(room, 'participant', { action: 'update', data });
  }

  // The host role moves: the one giving it up steps down first, then the other is promoted, both
  // by the author, so every client sees one host at a time. setPresenter hands it to the target
  // (from the author, or for the creator who no longer hosts from whoever does); recyclePresenter
  // takes it from the target (the current host) for the author. The one stepping down goes on stage
  // while it has room, else off it: the hand-over goes through (clients only log its answer, and a
  // leaving host hands over on the way out), but the stage never holds more than its links.
  function handOver(room, author, target, operation) {
    const from = operation === 'setPresenter' ? author : target;
    const to = operation === 'setPresenter' ? target : author;
    if (from === to) return HOST_ROLES.has(to.role);
    if (operation === 'recyclePresenter' && !isHost(room, target)) return false;
    const stepping = operation === 'setPresenter' && !isHost(room, author)
      ? [...room.participants.values()].filter((q) => q !== to && isHost(room, q)) : [from];
    for (const q of stepping) setRole(room, q, stageFull(room, to) ? 'viewer' : 'guest', author);
    setRole(room, to, 'presenter', author);
    room.owner = to.id;
    // What waits for a host's answer (a viewer's request to link in) came to the old one alone.
    if (ctx.hostTaken) ctx.hostTaken(room.id, (event, data) => sendTo(to, event, data));
    return true;
  }

  // A locked meeting takes in nobody new: its host (by the meeting server's word) and whoever is in
  // it already (back after a dropped link) still come in. The refusal's text is the one clients
  // read as "the meeting is locked".
  function refusesLogin(issued) {
    const room = rooms.get(issued.roomId);
    const locked = room ? room.settings.lock : lockedRecord(conferenceOf(issued.roomId, issued.conferenceId));
    if (!locked) return null;
    if (room && [...room.participants.values()].some((q) => q.user === issued.uid)) return null;
    if (ctx.hostsMeeting && ctx.hostsMeeting(issued.roomId, issued.uid)) return null;
    return 'room is locked';
  }

  // The meeting's lock set over the meeting server: the room's, told to everyone as a conference update.
  function lockChanged(roomId, locked) {
    const room = rooms.get(roomId);
    if (!room || room.settings.lock === locked) return;
    room.settings.lock = locked;
    broadcast(room, 'conference', { action: 'update', data: { lock: locked } });
  }

  const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

  // Whom the chat room's lists already name joins with that in his extension.
  function chatFlagsAtLogin(issued) {
    const flags = ctx.chatLists ? ctx.chatLists(issued.roomId, issued.uid || 'uanonymous') : null;
    const listed = {};
    for (const key of ['white_mute', 'black_mute']) if (flags && flags[key]) listed[key] = true;
    return listed;
  }

  // User `uid`'s participant in the room whose link is down, the host first; null for an anonymous
  // login. One with a live link is another device of his and stays.
  function returning(room, uid) {
    if (!uid) return null;
    const away = [...room.participants.values()].filter((q) => q.userId === uid && !q.session);
    const found = away.find((q) => isHost(room, q)) || away[0];
    return found || null;
  }

  // Whether user `uid`'s tenant ties drawing in a class to the host's authorisation (the class
  // section's if_authorize, as his client reads it); never for one of no tenant the service knows.
  function brushNeedsRight(uid) {
    const switches = uid && ctx.tenantSwitches ? ctx.tenantSwitches(uid) : null;
    const inClass = switches && isPlainObject(switches.mode_config) && switches.mode_config.class;
    return Boolean(isPlainObject(inClass) && inClass.if_authorize === 1);
  }

  // The login reply in the client's form: the participant's own fields and the room.
  function login(session, issued, body) {
    const room = roomFor(issued.roomId, issued.conferenceId, issued.appMode);
    const asked = (body && body.participant) || {};
    // The room decides the role: the first one in hosts it, in a class the others watch until the
    // host brings them on stage; a participant's own claim counts for nothing (a token issued with a
    // role, on the control surface only, carries it).
    // A new login of an account whose participant is away is the same person back (her relogin was
    // refused, or her client started afresh): the away one goes now, as at its grace's end, and the
    // newcomer takes its role (the host's: the room is hers again, never left without a host).
    const away = returning(room, issued.uid);
    if (away) removeParticipant(room, away, true);
    const role = issued.role || (away && away.role)
      || (room.owner ? (room.settings.mode === 'class' ? 'viewer' : 'guest') : 'presenter');
    // Comes in with no role yet, and takes his with all it gives.
    const p = { id: session.participantId, user: issued.uid || 'uanonymous', role: '',
      userId: issued.uid || '', nickname: typeof asked.nickname === 'string' ? asked.nickname : '',
      createtime: Date.now(), extension: chatFlagsAtLogin(issued), updateBy: '', session, groupId: 0,
      permission: { publish: { audio: true, video: true, freeLayout: false },
        subscribe: { audio: true, video: true }, record: { local: false, server: false } } };
    takeRole(p, role);
    // Back in the role he had, he keeps what the host gave him in it (the brush): what he drew while
    // away would else be refused when it reaches the room.
    if (away && role === away.role) p.permission = structuredClone(away.permission);
    p.drawsByRight = brushNeedsRight(issued.uid);
    if (!room.owner) room.owner = p.id;
    if (!room.creatorUserId) room.creatorUserId = p.userId;
    room.participants.set(p.id, p);
    // Back on a new login: what was sent to him while away is his still.
    if (away && away.heldTexts) {
      p.heldTexts = away.heldTexts;
      handHeldTexts(room, p);
    }
    broadcastAround(room, p, 'participant', { action: 'join', data: participantRecord(p) }, p.id);
    return { id: p.id, user: p.user, role: p.role, userId: p.userId, permission: p.permission, room: roomObject(room, p) };
  }

  // A valid ticket whose participant the room no longer holds (its grace ran out, or the
  // service was reset) joins again under its old id.
  function relogin(session) {
    const room = roomFor(session.roomId);
    const p = room.participants.get(session.participantId);
    if (!p) {
      const identity = session.identity || { issued: { roomId: session.roomId, uid: session.uid }, nickname: '' };
      login(session, identity.issued, { participant: { nickname: identity.nickname } });
      return true;
    }
    clearTimeout(p.awayTimer);
    p.session = session;
    handHeldTexts(room, p);
    // A host hears the link requests that wait: one asked while his link was down reached no host
    // (one he had already is his again, as a viewer's asking twice).
    if (isHost(room, p) && ctx.hostTaken) {
      setImmediate(() => {
        if (room.participants.get(p.id) === p && p.session === session) ctx.hostTaken(room.id, (event, data) => sendTo(p, event, data));
      });
    }
    return true;
  }

  // What was sent to him while away reaches him once back, in order, after the answer that lets
  // him in; away again by then, it waits for his next return.
  function handHeldTexts(room, p) {
    if (!p.heldTexts || !p.heldTexts.length) return;
    setImmediate(() => {
      const s = p.session;
      if (room.participants.get(p.id) !== p || !s || !s.socket || !s.socket.connected) return;
      const held = p.heldTexts;
      p.heldTexts = [];
      for (const text of held) s.socket.emit('text', text);
    });
  }

  function dropped(session, loggedOut) {
    const found = sessionParticipant(session);
    if (!found) return;
    const { room, p } = found;
    if (loggedOut) {
      removeParticipant(room, p);
      return true;
    }
    if (session.identity) session.identity.nickname = p.nickname;  // as the others last saw it
    p.session = null;
    p.awayTimer = setTimeout(() => removeParticipant(room, p, true), AWAY_GRACE_MS);
    return undefined;
  }

  // Where a split-stream room's clients tell one camera stream of a participant from another: the
  // device ids of its offer. Clients take them only from a stream's announcement, so in such a room
  // a publication is announced once its first offer named them (media side, publicationOffered).
  const splitStreams = (room) => room.settings.ifMultiCameras || room.settings.ifPublishMultiStream;
  function withDevices(description, info) {
    const { media } = description;
    if (media.audio && info && typeof info.audio_device_id === 'string' && info.audio_device_id) {
      media.audio.devId = info.audio_device_id;
    }
    if (media.video && info && typeof info.video_device_id === 'string' && info.video_device_id) {
      media.video.devId = info.video_device_id;
    }
    return description;
  }

  function streamDescription(id, owner, body) {
    const media = (body && body.media) || {};
    const description = { id, type: 'forward', info: { owner, attributes: (body && body.attributes) || {} }, media: {} };
    if (media.audio && media.audio !== false) {
      description.media.audio = { status: 'active', source: media.audio.source || 'mic',
        format: { codec: 'opus', sampleRate: 48000, channelNum: 2 } };
    }
    if (media.video && media.video !== false) {
      description.media.video = { status: 'active', source: media.video.source || 'camera',
        original: [{ format: { codec: 'vp8' } }] };
    }
    return description;
  }

  const groups = makeGroups({ broadcast, isHost, send: sendTo, moveTo, discussionStarted });
  const questions = makeQuestions((p, from, message) => sendTo(p, 'text', { from, message, to: 'me' }));

  // A custom message clients show as chat: {"type": "signaling", "data": {"action": "chat", ...}}, or
  // any action for the tool "chat_id".
  function isChatText(text) {
    let m;
    try { m = JSON.parse(text); } catch (e) { return false; }
    const inner = m && typeof m === 'object' && m.data && typeof m.data === 'object' ? m.data : m;
    if (!inner || typeof inner !== 'object') return false;
    const tool = inner.data && typeof inner.data === 'object' && typeof inner.data.id === 'string' ? inner.data.id : '';
    return inner.action === 'chat' || tool.toLowerCase() === 'chat_id';
  }

  const ok = (data) => (data === undefined ? ['ok'] : ['ok', data]);
  const refuse = (text) => ['error', text];

  // Answers a room request, or returns null when the event is not a room request.
  function handle(session, event, args) {
    const found = sessionParticipant(session);
    const body = args[0] && typeof args[0] === 'object' ? args[0] : {};
    const ROOM_EVENTS = ['text', 'updateConference', 'updateParticipant', 'participant-control', 'dropParticipant',
      'record', 'unrecord', 'freeLayout', 'getFreeLayouts', 'blackboardSnap', 'conferenceInfo', 'getResources',
      'resource', 'closeConference', 'live-control', 'listParticipant'];
    if (!ROOM_EVENTS.includes(event) && !groups.COMMANDS.has(event)) return null;
    if (!found) return refuse('Not logged in');
    const { room, p } = found;
    const inGroups = groups.handle(room, p, event, body);
    if (inGroups) return inGroups;
    switch (event) {
      case 'text': {
        if (typeof body.message !== 'string') return refuse('No message');
        if (questions.take(room, p, body.message)) return ok();
        // A chat page's message obeys the chat room's mutes as the meeting server's chat route does.
        if (isChatText(body.message) && !isHost(room, p) && ctx.chatMuted && ctx.chatMuted(room.id, p.user, p.groupId || 0)) {
          return refuse('Chat muted');
        }
        const to = typeof body.to === 'string' ? body.to : 'all';
        if (to === 'all' || to === '' || to === 'others') {
          broadcastAround(room, p, 'text', { from: p.id, message: body.message, to: to === 'others' ? 'others' : 'all' },
            to === 'others' ? p.id : undefined);
          return ok();
        }
        const target = room.participants.get(to);
        if (!target) return refuse('No such participant');
        const text = { from: p.id, message: body.message, to: 'me' };
        target.heldTexts = target.heldTexts || [];
        // Behind what is still held for him, that it keeps its order.
        if (target.session && target.session.socket.connected && !target.heldTexts.length) {
          target.session.socket.emit('text', text);
          return ok();
        }
        // His link is down: kept for his return within the grace, and refused once too many wait.
        if (target.heldTexts.length >= HELD_TEXTS) return refuse('Participant not connected');
        target.heldTexts.push(text);
        return ok();
      }
      case 'updateConference': {
        if (!isHost(room, p)) return refuse('Not allowed');
        // A joiner's client stops reading the room at a key of another type than it needs: a bad
        // value would leave everyone who comes later without the participants and streams.
        for (const [key, type] of Object.entries(ROOM_KEY_TYPES)) {
          if (body[key] !== undefined && typeof body[key] !== type) return refuse(`Bad ${key}`);
        }
        const update = { ...body };
        // The room's names are the service's, not a host's to change.
        for (const key of ['id', 'confId', 'owner', 'participants', 'streams', 'records']) delete update[key];
        if (update.extension && typeof update.extension === 'object') {
          update.extension = { ...room.settings.extension, ...update.extension };
        }
        Object.assign(room.settings, update);
        // A client sets everyone's local-record flag anew when the permission changes: true under
        // "all", else whether he hosts now; the flags here follow, so the room lets whom the clients let.
        if (update.recordPermission !== undefined) {
          for (const q of room.participants.values()) {
            q.permission.record.local = update.recordPermission === 'all' || isHost(room, q);
          }
        }
        // One lock: the meeting server's record follows the room's.
        const conference = update.lock !== undefined && conferenceOf(room.id);
        if (conference) conference.conf_lock = room.settings.lock ? 1 : 0;
        const data = { ...update, updateBy: p.id };
        broadcast(room, 'conference', { action: 'update', data });
        return ok(data);
      }
      case 'updateParticipant': {
        const targetId = typeof body.id === 'string' ? body.id : p.id;
        const target = room.participants.get(targetId);
        if (!target) return refuse('No such participant');
        if (target !== p && !isHost(room, p)) return refuse('Not allowed');
        // A reward and the chat room's flags are given (by the host, by the meeting server's lists),
        // not one's own to take: his client type and the like stay his.
        if (!isHost(room, p) && isPlainObject(body.extension) && HOST_GIVEN_EXTENSION.some((k) => k in body.extension)) {
          return refuse('Not allowed');
        }
        if (body.role !== undefined) {
          // On stage and off it (guest, viewer); the host role moves only by handing it over.
          if (!isHost(room, p) || isHost(room, target)) return refuse('Not allowed');
          if (body.role !== 'guest' && body.role !== 'viewer') return refuse('Unknown role');
          // The stage holds as many as the room's links; the host takes someone off it first.
          if (body.role === 'guest' && target.role !== 'guest' && stageFull(room)) return refuse('hit linknum limit');
        }
        let permission;
        if (body.permission !== undefined) {
          // What one may do is the host's to give (the free-layout right, say), not one's own to take.
          if (!isHost(room, p)) return refuse('Not allowed');
          permission = permissionChange(target.permission, body.permission);
          if (!permission) return refuse('Bad permission');
        }
        const data = { id: targetId, updateBy: p.id };
        for (const key of ['nickname', 'handL', 'extension', 'extraInfo', 'pExtension']) {
          if (body[key] === undefined) continue;
          // The extension's keys are merged, as the clients merge them: a reward keeps the chat flags.
          const merged = key === 'extension' && isPlainObject(body[key]) && isPlainObject(target[key]);
          target[key] = merged ? { ...target[key], ...body[key] } : body[key];
          data[key] = body[key];
        }
        // The role's rights first: what the host names beside it is his word on top of them.
        const fromRole = body.role !== undefined ? takeRole(target, body.role) : null;
        if (body.role !== undefined) data.role = body.role;
        if (permission) {
          for (const [kind, rights] of Object.entries(permission)) Object.assign(target.permission[kind], rights);
        }
        const told = {};
        for (const kind of new Set([...Object.keys(fromRole || {}), ...Object.keys(permission || {})])) {
          told[kind] = { ...(fromRole && fromRole[kind]), ...(permission && permission[kind]) };
        }
        if (Object.keys(told).length) data.permission = told;
        target.updateBy = p.id;
        broadcastAround(room, target, 'participant', { action: 'update', data });
        if (!together(p, target)) sendTo(p, 'participant', { action: 'update', data });
        return ok(data);
      }
      case 'participant-control': {
        // The creator may take the host role back from whoever holds it, or hand it on.
        const creator = Boolean(p.userId) && p.userId === room.creatorUserId;
        const reclaim = creator && (body.operation === 'recyclePresenter' || body.operation === 'setPresenter');
        if (!isHost(room, p) && !reclaim) return refuse('Not allowed');
        const target = room.participants.get(body.id);
        if (!target) return refuse('No such participant');
        // The track comes in the body's data ({ track }), as clients send it; a bare track is taken too.
        const asked = body.data && typeof body.data === 'object' ? body.data.track : body.track;
        const data = { track: typeof asked === 'string' && asked ? asked : 'av', from: p.id };
        if (body.operation === 'setPresenter' || body.operation === 'recyclePresenter') {
          return handOver(room, p, target, body.operation) ? ok({ id: target.id }) : refuse('Not allowed');
        }
        if (!target.session) return refuse('Participant not connected');
        if (body.operation === 'mute') target.session.socket.emit('controlled', { operation: 'mute', data });
        else if (body.operation === 'unmute' || body.operation === 'openDevice') {
          // A host cannot open someone's device: the participant is asked to.
          target.session.socket.emit('request', { action: 'openDevice', data });
        } else return refuse('Unknown operation');
        return ok({ id: target.id });
      }
      case 'dropParticipant': {
        if (!isHost(room, p)) return refuse('Not allowed');
        const target = room.participants.get(body.id);
        if (!target || target === p) return refuse('No such participant');
        // The meeting's creator stays in it, whoever hosts now, as the meeting server's kick-out has it.
        if (target.userId && target.userId === room.creatorUserId) return refuse('Unable to remove creator');
        const s = target.session;
        removeParticipant(room, target);
        if (s) dropSession(s, DROPPED_BY_HOST);
        return ok({ id: body.id });
      }
      case 'record': {
        // A recording on one's own computer goes by the room's record permission, as clients let it;
        // one on the server is the host's, as the meeting server starts it (a right handed on is not).
        const type = body.type === 'local' ? 'local' : 'server';
        if (!(type === 'local' ? recordsLocally(room, p) : isHost(room, p))) return refuse('Not allowed');
        const id = crypto.randomBytes(4).toString('hex');
        const record = { id, owner: p.id, type };
        room.records.set(id, record);
        broadcast(room, 'message', { t: 'record',
          data: { id, status: 'add', data: { id, info: { owner: p.id, type: record.type } } } });
        return ok({ id });
      }
      case 'unrecord': {
        const record = room.records.get(body.id);
        if (!record) return refuse('No such recording');
        // One on the server is the host's, as the meeting server stops it; a local one its recorder's too.
        const mayStop = isHost(room, p) || (record.type === 'local' && record.owner === p.id);
        if (!mayStop) return refuse('Not allowed');
        room.records.delete(body.id);
        // One the meeting server started leaves its list too: a later stop is refused as unknown.
        if (ctx.recordingGone) ctx.recordingGone(room.id, body.id);
        broadcast(room, 'message', { t: 'record', data: { id: body.id, status: 'remove', reason: 'stopped' } });
        return ok();
      }
      case 'freeLayout': {
        // In a class whose tenant wants it, only the host and whom he authorised draw on the board,
        // as their clients let them: anybody else's strokes would reach everyone and be kept.
        if (room.settings.mode === 'class' && drawsOnBoard(body) && p.drawsByRight && !isHost(room, p)
          && !p.permission.publish.freeLayout) return refuse('Not allowed');
        const taken = room.layouts.take(body, isHost(room, p), { pid: p.id, updateBy: p.id, userId: p.userId });
        if (taken.error) return refuse(taken.error);
        // "pid" names the sender: clients take a layout only from someone in the meeting.
        broadcast(room, 'message', { t: 'freeLayout', data: { ...taken.relay, pid: p.id, updateBy: p.id } }, p.id);
        return ok();
      }
      case 'getFreeLayouts':
        return ok({ version: body.version || '0.0.1', result: room.layouts.fullList() });
      case 'blackboardSnap': {
        const snap = room.layouts.snapshotFor(body.layoutId, body.snapId);
        let bytes = null;
        try {
          bytes = snap && fs.readFileSync(snap.path);
        } catch (e) {
          bytes = null;
        }
        if (!bytes) return refuse('No such snapshot');
        sendSnapshot(session, bytes);
        return ok({ snapId: snap.snapId });
      }
      case 'conferenceInfo':
        return ok({ room: roomObject(room, p) });
      case 'listParticipant': {
        // The records of the participants asked for, whichever room of the meeting they are in
        // ("gid": their breakout room, 0 the main room), as the host's breakout page lists them all;
        // one the meeting no longer holds is left out.
        const pids = body.pids;
        if (!Array.isArray(pids) || !pids.every((id) => typeof id === 'string')) return refuse('No pids');
        return ok([...new Set(pids)].filter((id) => room.participants.has(id)).map((id) => {
          const q = room.participants.get(id);
          return { ...participantRecord(q), gid: q.groupId || 0 };
        }));
      }
      case 'getResources': {
        const category = room.resources.get(body.category);
        return ok(category ? Object.fromEntries(category) : {});
      }
      case 'resource': {
        const item = body.item && typeof body.item === 'object' ? body.item : null;
        if (typeof body.category !== 'string' || !item || typeof item.no !== 'string') return refuse('No resource');
        if (!room.resources.has(body.category)) room.resources.set(body.category, new Map());
        const category = room.resources.get(body.category);
        const stored = category.get(item.no) || { status: 'available', userId: '', deviceType: '', role: '', assignMode: 'manual' };
        if (item.changeType === 'assigned' || item.changeType === 'exchange') {
          const target = room.participants.get(item.userId);
          Object.assign(stored, { status: 'assigned', userId: item.userId || '', deviceType: item.deviceType || '',
            role: target ? target.role : '' });
        } else if (item.changeType === 'released' || item.changeType === 'releasedAuto') {
          Object.assign(stored, { status: 'available', userId: '', deviceType: '', role: '' });
        } else {
          return refuse('Unknown change');
        }
        category.set(item.no, stored);
        broadcast(room, 'message', { t: 'resource',
          data: { category: body.category, item: { no: item.no, ...stored, changeType: item.changeType } } });
        return ok();
      }
      case 'live-control': {
        if (!isHost(room, p)) return refuse('Not allowed');
        if (body.operation !== 'start' && body.operation !== 'stop') return refuse('Unknown operation');
        announceLive(room, body.operation === 'start');
        return ok();
      }
      case 'closeConference': {
        if (!isHost(room, p)) return refuse('Not allowed');
        // As a conference server ends a meeting: everyone, the closer too once its answer is out,
        // is told the conference closed, and only then is the link dropped.
        rooms.delete(room.id);
        for (const other of room.participants.values()) clearTimeout(other.awayTimer);
        const sessions = [...room.participants.values()].map((other) => other.session).filter(Boolean);
        setImmediate(() => {
          for (const s of sessions) dropSession(s, CONFERENCE_CLOSED);
        });
        return ok();
      }
      default:
        return null;
    }
  }

  // Publications become the room's streams once the request was answered.
  function answered(session, event, args, reply) {
    const found = sessionParticipant(session);
    const body = args[0] && typeof args[0] === 'object' ? args[0] : {};
    if (!found || !reply || reply[0] !== 'ok') return null;
    const { room, p } = found;
    const owned = (map, id = body.id) => map.has(id) && map.get(id).owner === p.id;
    if (event === 'publish' && reply[1] && reply[1].id) {
      const description = streamDescription(reply[1].id, p.id, body);
      if (ctx.conferenceMedia && splitStreams(room)) {
        room.pending.set(reply[1].id, { owner: p.id, description });
      } else {
        room.streams.set(reply[1].id, { owner: p.id, description });
        broadcastAround(room, p, 'stream', { id: reply[1].id, status: 'add', data: description }, p.id);
      }
    } else if (event === 'unpublish' && owned(room.pending)) {
      room.pending.delete(body.id);
    } else if (event === 'unpublish' && owned(room.streams)) {
      room.streams.delete(body.id);
      broadcastAround(room, p, 'stream', { id: body.id, status: 'remove' }, p.id);
    } else if (event === 'stream-control' && (body.operation === 'pause' || body.operation === 'play')) {
      // One connection may carry several streams: the track names which one is paused.
      const mapped = ctx.conferenceMedia ? ctx.conferenceMedia.roomStreamOfTrack(body.id, body.trackId) : null;
      if (mapped === '') return null;
      const id = mapped || body.id;
      // The owner's pause or play of a track is news for everyone else in the room (once they know the stream).
      const told = owned(room.streams, id);
      if (!told && !owned(room.pending, id)) return null;
      const { media } = (told ? room.streams : room.pending).get(id).description;
      const value = body.operation === 'pause' ? 'inactive' : 'active';
      for (const kind of body.data === 'av' ? ['audio', 'video'] : [body.data]) {
        if (!media[kind]) continue;
        media[kind].status = value;
        if (told) broadcastAround(room, p, 'stream', { id, status: 'update', data: { field: `${kind}.status`, value } }, p.id);
      }
    }
    return null;
  }

  // Streams a participant's single connection took on after its first offer are publications of
  // their own, and leave the room when the connection drops them; the media side tells of both.
  function streamsAdded(session, streams) {
    const found = session && sessionParticipant(session);
    if (!found) return;
    const { room, p } = found;
    for (const { id, media, info } of streams) {
      // As a publish of its own: a kind his rights leave out (taken off stage since) joins nothing.
      if (publishRefused(session, { media })) continue;
      const description = withDevices(streamDescription(id, p.id, { media }), info);
      room.streams.set(id, { owner: p.id, description });
      broadcastAround(room, p, 'stream', { id, status: 'add', data: description }, p.id);
    }
  }
  function streamsRemoved(session, ids) {
    const found = session && sessionParticipant(session);
    if (!found) return;
    const { room, p } = found;
    for (const id of ids) {
      if (room.pending.has(id) && room.pending.get(id).owner === p.id) room.pending.delete(id);
      if (!room.streams.has(id) || room.streams.get(id).owner !== p.id) continue;
      room.streams.delete(id);
      broadcastAround(room, p, 'stream', { id, status: 'remove' }, p.id);
    }
  }

  // A publication's first offer was answered: its stream takes the device ids the offer names (`info`,
  // the offer's stream info of it), and one a split-stream room held back is announced now.
  function publicationOffered(session, id, info) {
    const found = session && sessionParticipant(session);
    if (!found) return;
    const { room, p } = found;
    const held = room.pending.get(id);
    const stream = held || room.streams.get(id);
    if (!stream || stream.owner !== p.id) return;
    withDevices(stream.description, info);
    if (!held) return;
    room.pending.delete(id);
    room.streams.set(id, held);
    broadcastAround(room, p, 'stream', { id, status: 'add', data: held.description }, p.id);
  }

  // A recording the meeting server started or ended for a participant is announced in the room as
  // the conference server announces its own, so everyone sees who records.
  function recordStarted(roomId, record) {
    const room = rooms.get(roomId);
    if (!room) return;
    room.records.set(record.id, record);
    broadcast(room, 'message', { t: 'record',
      data: { id: record.id, status: 'add', data: { id: record.id, info: { owner: record.owner, type: record.type } } } });
  }
  function recordEnded(roomId, id) {
    const room = rooms.get(roomId);
    if (!room || !room.records.delete(id)) return;
    broadcast(room, 'message', { t: 'record', data: { id, status: 'remove', reason: 'stopped' } });
  }

  // The room's live flag, told to everyone as a change of the conference's settings; no news when
  // it already holds. There is no streaming server behind it: only the flag goes live.
  function announceLive(room, live) {
    if (room.settings.inlivecast === live) return;
    room.settings.inlivecast = live;
    broadcast(room, 'conference', { action: 'update', data: { inlivecast: live } });
  }
  // The meeting server started or ended the conference's live broadcast.
  function liveChanged(roomId, live) {
    const room = rooms.get(roomId);
    if (room) announceLive(room, live);
  }

  const inChatRoom = (q, gid) => String(q.groupId || 0) === String(gid || 0);

  // The meeting server muted or unmuted a chat room as a whole: told to that room's members as a change
  // of the conference's extension ("white": only the white list may write, "black": everybody may). The
  // main room's is kept in it, so a later joiner reads the mode from the room; a breakout room's
  // (`gid`) reaches only those in it.
  function chatModeChanged(roomId, muted, gid) {
    const room = rooms.get(roomId);
    if (!room) return;
    const chatMode = muted ? 'white' : 'black';
    if (String(gid || 0) === '0') room.settings.extension = { ...room.settings.extension, chatMode };
    for (const q of room.participants.values()) {
      if (inChatRoom(q, gid)) sendTo(q, 'conference', { action: 'update', data: { extension: { chatMode } } });
    }
  }

  // The meeting server changed the chat room's lists: each participant's own extension tells whether
  // the white and the black list name him ("white_mute", "black_mute"), as the clients read one
  // participant's chat mute. Told only where it changed, and only of those in the chat room `gid` names.
  function chatListsChanged(roomId, listed, gid) {
    const room = rooms.get(roomId);
    if (!room) return;
    for (const q of room.participants.values()) {
      if (!inChatRoom(q, gid)) continue;
      const flags = listed(q.user);
      const kept = isPlainObject(q.extension) ? q.extension : {};
      if (Boolean(kept.white_mute) === flags.white_mute && Boolean(kept.black_mute) === flags.black_mute) continue;
      q.extension = { ...kept, ...flags };
      const data = { id: q.id, extension: flags, updateBy: q.updateBy };
      broadcastAround(room, q, 'participant', { action: 'update', data });
      for (const h of room.participants.values()) if (isHost(room, h) && !together(h, q)) sendTo(h, 'participant', { action: 'update', data });
    }
  }

  // A conference runs from its first login until its host closes it (leaving does not end it).
  const isRunning = (roomId) => rooms.has(roomId);

  // A room closed from outside (the tests' scripted "conference closed"): gone without drops.
  function closeRoom(roomId) {
    const room = rooms.get(roomId);
    if (!room) return;
    for (const p of room.participants.values()) clearTimeout(p.awayTimer);
    rooms.delete(roomId);
  }

  // The meeting server removed someone (its kick-out): as the host's drop, by the user's id.
  function dropUser(roomId, uid) {
    const room = rooms.get(roomId);
    let dropped = 0;
    for (const p of room ? [...room.participants.values()] : []) {
      if (p.user !== uid) continue;
      const s = p.session;
      removeParticipant(room, p);
      if (s) dropSession(s, DROPPED_BY_HOST);
      dropped += 1;
    }
    return dropped;
  }

  // News for the room's hosts alone (a live viewer's link request and its withdrawal).
  function toHosts(roomId, event, data) {
    const room = rooms.get(roomId);
    if (!room) return 0;
    let sent = 0;
    for (const p of room.participants.values()) {
      if (!isHost(room, p) || !p.session || !p.session.socket) continue;
      p.session.socket.emit(event, data);
      sent += 1;
    }
    return sent;
  }

  // News for everyone in the room, in the main room and the breakout rooms alike (the meeting's link status).
  function toAll(roomId, event, data) {
    const room = rooms.get(roomId);
    if (room) broadcast(room, event, data);
  }

  // User `uid`'s participant in the room: `pid` when he has several.
  function senderIn(room, uid, pid) {
    const mine = room ? [...room.participants.values()].filter((q) => q.user === uid) : [];
    return mine.find((q) => q.id === pid) || mine[0];
  }
  // The breakout room (0: the main room) user `uid` writes from.
  function chatGroupOf(roomId, uid, pid) {
    const p = senderIn(rooms.get(roomId), uid, pid);
    return (p && p.groupId) || 0;
  }

  // A chat message the meeting server took from user `uid` (on his participant `pid` when he has
  // several) goes out as his text: to "all" of his own room, of every room (`group` null) or of the
  // breakout room `group` names, or to the participant (or user) `to` names. He gets it too: his chat shows
  // what he sent. Says how many it reached; null when he is not in the room, -1 when `to` is no one there.
  function chatMessage(roomId, uid, pid, message, to, group) {
    const room = rooms.get(roomId);
    const p = senderIn(room, uid, pid);
    if (!p) return null;
    let them;
    if (to !== 'all') {
      const target = room.participants.get(to) || [...room.participants.values()].find((q) => q.user === to);
      if (!target) return -1;
      them = [target];
    } else if (group === undefined) them = [...room.participants.values()].filter((q) => together(q, p));
    else them = [...room.participants.values()].filter((q) => group === null || String(q.groupId || 0) === group);
    if (!them.includes(p)) them.push(p);
    let sent = 0;
    for (const q of them) {
      if (!q.session || !q.session.socket) continue;
      q.session.socket.emit('text', { from: p.id, message, to: to === 'all' || q === p ? 'all' : 'me' });
      sent += 1;
    }
    return sent;
  }

  ctx.conferenceRoom = { login, refusesLogin, lockChanged, relogin, dropped, handle, answered, publicationOffered, streamsAdded, streamsRemoved, recordStarted, recordEnded, liveChanged, chatModeChanged, chatListsChanged, isRunning, dropUser, closeRoom, toHosts, toAll,
    streamHidden, publishRefused, chatMessage, chatGroupOf, userHosts, mayRecordLocally, holdsParticipant };

  // Test controls: room state, group messages, the whiteboard's stored snapshot (a file made by
  // the whiteboard library, standing for the batches up to "lastDataID") and the stored layouts.
  control.get('/conference/rooms', (req, res) => res.json([...rooms.values()].map((r) => ({
    ...roomObject(r), iceServers: undefined,
    discussionStatus: r.groups ? r.groups.discussionStatus : 'none',
    connected: [...r.participants.values()].filter((p) => p.session).map((p) => p.id),
    // Who is in which breakout room now (0: the main room).
    inGroups: Object.fromEntries([...r.participants.values()].map((p) => [p.id, p.groupId || 0])) }))));
  control.post('/conference/room/group', (req, res) => {
    const { roomId, type, data } = req.body || {};
    const room = rooms.get(roomId);
    if (!room || typeof type !== 'string' || !type.includes('group')) return res.status(400).json({ message: 'room and group type needed' });
    broadcast(room, 'message', { t: type, data: data || {} });
    return res.json({ ok: true });
  });
  control.post('/conference/room/snap', (req, res) => {
    const { roomId, conferenceId, snapId, path, lastDataID } = req.body || {};
    // A snapshot may be there before anybody joined: the room is made for the conference then.
    const room = rooms.get(roomId) || (typeof roomId === 'string' && typeof conferenceId === 'string' && roomId && conferenceId
      ? roomFor(roomId, conferenceId) : null);
    if (!room || typeof snapId !== 'string' || !snapId || typeof path !== 'string' || !fs.existsSync(path)) {
      return res.status(400).json({ message: 'room, snapId and an existing file needed' });
    }
    room.layouts.setSnapshot(snapId, path, lastDataID);
    return res.json({ ok: true });
  });
  control.get('/conference/room/layouts', (req, res) => {
    const room = rooms.get(req.query.roomId);
    if (!room) return res.status(404).json({ message: 'no such room' });
    return res.json({ result: room.layouts.fullList(), lastDataID: room.layouts.lastDataId });
  });
  ctx.onReset(() => {
    for (const room of rooms.values()) for (const p of room.participants.values()) clearTimeout(p.awayTimer);
    rooms.clear();
  });
}

module.exports = { register, CONFERENCE_CLOSED, DROPPED_BY_HOST };
