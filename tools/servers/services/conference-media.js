'use strict';
// The media side of the local conference server. The service answers the client's "soac" offers
// itself (lib/sdp-answer.js) and reports progress ("soac" answer, "ready", "track-added" /
// "track-removed"); the media plane is the media forwarder (lib/forwarder.js), one process per
// service, which holds every session's ICE-lite, DTLS-SRTP transport and forwards a publisher's
// packets to each subscriber with only ssrc, sequence number, time stamp and payload type
// rewritten, so any codec both ends negotiated passes and nothing is decoded per subscriber. It
// counts frames and sound blocks, reads picture sizes and samples the publishers' loudness; the
// controls under /control/conference/media report them. The scripted participant (test tone,
// moving bar) is a libwebrtc peer (@roamhq/wrtc) inside the service that publishes through the
// forwarder like any client, its offer answered the same way over loopback.
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const { sections } = require('../lib/sdp');
const { buildAnswer, videoCodecOrder } = require('../lib/sdp-answer');
const { Forwarder, findForwarder, BINARY } = require('../lib/forwarder');

const SCRIPTED_STREAM = 'scripted-participant-stream';
const WIDTH = 320;
const HEIGHT = 240;
const modules = path.join(__dirname, '..', 'node_modules');

// The addresses a client may reach the forwarder on: loopback first, then this machine's own
// IPv4 addresses.
function hostAddresses() {
  const out = ['127.0.0.1'];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal && !out.includes(a.address)) out.push(a.address);
  return out;
}

// The ssrcs a track notice names for a section: what its sender puts on the wire. A publisher
// sends what its offer announces; to a subscriber the service sends from the ssrcs its answer
// announces (the subscriber's offer names only its receivers' own).
function noticeSsrcs(kind, offer, answer, mid) {
  const from = kind === 'publish' || !answer ? offer : answer;
  const section = sections(from || '').find((x) => x.mid === String(mid));
  return section ? section.ssrcs : [];
}

const feedId = (sourceId, kind) => `${sourceId}:${kind}`;

// A 32-bit ssrc no other outlet of the service uses.
function freshSsrc(used) {
  for (;;) {
    const ssrc = crypto.randomBytes(4).readUInt32BE(0);
    if (ssrc && !used.has(ssrc)) {
      used.add(ssrc);
      return ssrc;
    }
  }
}

// A payload type map for the forwarder: lower-case codec name -> payload type, or the reverse.
const byName = (payloads) => Object.fromEntries([...payloads].map(([name, pt]) => [name.toLowerCase(), pt]));

async function register(ctx) {
  const { control } = ctx;
  const sessions = new Map(); // session id -> media session
  const usedSsrcs = new Set();
  let scripted = null;
  let forwarding = true;
  let noticeDelayMs = 0; // holds back the track-added notices, for tests of the client's confirmation
  let answerDelayMs = 0; // holds back a running session's answers while its new media goes out
  const energy = new Map(); // feed id -> loudest RMS so far, from the forwarder's events

  const file = findForwarder(ctx.forwarderPath);
  if (!file) {
    throw new Error(`the media forwarder ${BINARY} was not found (looked at ${ctx.forwarderPath ||
      process.env.ZUV_MEDIA_FORWARDER || 'build/bin of this tree'}): build it (scripts/build --target ${BINARY} build) ` +
      'or name it with --forwarder PATH or ZUV_MEDIA_FORWARDER');
  }
  let forwarder = null;
  let addresses = hostAddresses();
  async function startForwarder() {
    const f = new Forwarder(file, ['--address', '0.0.0.0', '--port', '0']);
    await f.start();
    f.on('event', onForwarderEvent);
    f.on('exit', (why) => {
      // Every transport went with it: its sessions end, and the next offers meet a new one.
      console.error(`${BINARY} ended (${why}); its media sessions end and a new one starts`);
      for (const s of [...sessions.values()]) lost(s);
      if (scripted) scripted.stop();
      scripted = null;
      startForwarder().catch((e) => console.error(e.message));
    });
    forwarder = f;
    addresses = hostAddresses();
  }
  await startForwarder();
  // However the service ends; the forwarder also ends by itself when its input closes.
  process.on('exit', () => forwarder.stop());

  function onForwarderEvent(msg) {
    if (msg.event === 'energy') {
      energy.set(String(msg.feed), Math.max(energy.get(String(msg.feed)) || 0, Math.round(Number(msg.loudest) || 0)));
      return;
    }
    const s = sessions.get(String(msg.session));
    if (!s) return;
    if (msg.event === 'connected') {
      // What went out before the transport was up was lost: the forwarder asks each of the
      // session's pictures for a key frame as it connects.
      s.state = 'connected';
    } else if (msg.event === 'closed') {
      s.state = 'closed';
      if (msg.reason === 'close') return;
      // Consent lapsed or DTLS failed: the session ends.
      console.error(`media session ${s.id} (${s.kind}) ended: ${msg.reason === 'consent' ? 'consent lapsed' : 'DTLS failed'}`);
      lost(s);
    }
  }

  // A session whose transport went: its client hears of it at once rather than after its own
  // consent period, and publishes or subscribes again.
  function lost(s) {
    if (s.socket && s !== scripted) s.socket.emit('connection_failed', { streamId: s.id });
    close(s, true, false);
  }

  function progress(s, body) {
    if (s.socket) s.socket.emit('progress', { id: s.id, ...body });
  }

  function trackNotices(s, infos, offer, sessionType, answer) {
    for (const info of infos || []) {
      const ssrcsOf = (mid) => noticeSsrcs(s.kind, offer, answer, mid);
      const kinds = [];
      if (info.audio_num > 0) kinds.push('audio');
      if (info.video_num > 0) kinds.push('video');
      progress(s, { status: 'ready', extensionInfo: {
        owner: s.participantId || '', transportId: s.id, direction: s.kind === 'publish' ? 'in' : 'out',
        sessionType, trackId: `${info.stream_id}-track`, mediaType: kinds.length === 2 ? 'av' : kinds.join(''),
        // A shared screen's sound comes in as "screen-cast" and is named "screen_cast" back, the
        // name by which clients leave it out of who speaks.
        audioSource: info.audio_source === 'screen-cast' ? 'screen_cast' : info.audio_source, videoSource: info.video_source,
        audioSsrcs: info.audio_mid >= 0 ? ssrcsOf(info.audio_mid) : [],
        videoSsrcs: info.video_mid >= 0 ? ssrcsOf(info.video_mid) : [],
        // A subscription's notice names the stream each info asks for (one session may carry several).
        streamFromId: s.kind === 'publish' ? info.stream_id : info.stream_id || s.from || SCRIPTED_STREAM,
        audioStatus: info.audio_num > 0 ? 'active' : 'inactive',
        videoStatus: info.video_num > 0 ? 'active' : 'inactive' } });
    }
  }

  function newSession(id, kind, socket, participantId, from, link) {
    return { id, kind, socket, participantId, from, link, ready: false, negotiations: [], streamIds: [], state: 'new',
      opened: null, origin: { id: crypto.randomBytes(6).readUIntBE(0, 6), version: 0 }, sections: [],
      outlets: new Map(), candidates: 0, chain: Promise.resolve(),
      // One connection for several streams: the streams it carries now (stream id -> stream info),
      // and the room's ids of those added after its first offer.
      single: false, live: new Map(), roomIds: new Map(), devicesTold: false };
  }

  // Whether an offer still sends a published stream: a section of it that is live and sends.
  function stillSent(offered, info) {
    const mids = [info.audio_mid, info.video_mid].filter((mid) => mid >= 0).map(String);
    return offered.some((x) => mids.includes(x.mid) && (x.port !== 0 || x.bundleOnly) &&
      (x.direction === 'sendonly' || x.direction === 'sendrecv'));
  }

  // A single-connection session's offer adds or removes streams: added publications become the
  // room's streams, the removed ones leave it, and the sender hears of each removed track as it
  // hears of a publication's end. A removal of published streams lists none (the sections tell);
  // a removal of subscribed ones lists those still wanted.
  function streamsChanged(s, signaling, offered) {
    const infos = (Array.isArray(signaling.stream_infos) ? signaling.stream_infos : [])
      .filter((info) => info && typeof info.stream_id === 'string');
    if (signaling.offer_type === 'remove') {
      const kept = new Set(infos.map((i) => i.stream_id));
      const removed = [...s.live.values()].filter((info) => (s.kind === 'publish' ? !stillSent(offered, info)
        : !kept.has(info.stream_id)));
      for (const info of removed) s.live.delete(info.stream_id);
      trackNotices(s, removed, '', 'track-removed');
      leaveRoom(s, removed.map((info) => info.stream_id));
      return;
    }
    const added = infos.filter((info) => !s.live.has(info.stream_id));
    for (const info of added) s.live.set(info.stream_id, info);
    if (s.kind !== 'publish' || !ctx.conferenceRoom) return;
    // The first offer's stream is the publication itself, announced with its request under the
    // session's id; it leaves the room when a removal takes it out.
    if (signaling.offer_type !== 'add') {
      if (!s.roomIds.size && added.length) s.roomIds.set(added[0].stream_id, s.id);
      return;
    }
    const streams = [];
    for (const info of added) {
      const id = `${s.id}-${info.stream_id}`;
      s.roomIds.set(info.stream_id, id);
      streams.push({ id, info, media: { audio: info.audio_num > 0 ? { source: info.audio_source || 'mic' } : undefined,
        video: info.video_num > 0 ? { source: info.video_source || 'camera' } : undefined } });
    }
    if (streams.length) ctx.conferenceRoom.streamsAdded(s.link, streams);
  }

  function leaveRoom(s, streamIds) {
    const ids = [];
    for (const streamId of streamIds) {
      if (!s.roomIds.has(streamId)) continue;
      ids.push(s.roomIds.get(streamId));
      s.roomIds.delete(streamId);
    }
    if (ids.length && ctx.conferenceRoom) ctx.conferenceRoom.streamsRemoved(s.link, ids);
  }

  // The forwarder's transport for a session, made at its first offer and made again (an ICE
  // restart) when an offer brings new credentials.
  async function openTransport(s, offered) {
    const first = offered.find((x) => x.port !== 0 || x.bundleOnly) || offered[0];
    if (!first.ufrag || !first.pwd || !first.fingerprint) throw new Error('the offer has no ICE credentials or DTLS fingerprint');
    if (s.opened && s.opened.remoteUfrag === first.ufrag && s.opened.remotePwd === first.pwd) return s.opened;
    const got = await forwarder.request('open', { session: s.id, remoteUfrag: first.ufrag, remotePwd: first.pwd,
      remoteFingerprint: first.fingerprint });
    if (sessions.get(s.id) !== s) {
      // Ended while the transport was being made: it goes too.
      forwarder.send('close', { session: s.id });
      throw new Error('the session ended');
    }
    s.opened = { remoteUfrag: first.ufrag, remotePwd: first.pwd, ufrag: got.ufrag, pwd: got.pwd };
    return s.opened;
  }

  // The answer to a session's offer, on the session's transport.
  async function answerFor(s, sdp, offered, outlets) {
    const ice = await openTransport(s, offered);
    s.origin.version++;
    const answer = buildAnswer(sdp, { kind: s.kind, origin: s.origin, ufrag: ice.ufrag, pwd: ice.pwd,
      fingerprint: forwarder.info.fingerprint, outlets,
      candidates: addresses.map((address) => ({ address, port: forwarder.info.port })) });
    s.sections = answer.media.filter((m) => !m.rejected).map((m) => ({ mid: m.mid, kind: m.kind, direction: m.direction }));
    return answer;
  }

  // A publisher's feeds: one a kind, from the payload types of every section that sends it (a
  // kind has one track to give; a later stream of the kind takes over once the first went quiet).
  function publishFeeds(s, answered) {
    const feeds = [];
    for (const kind of ['audio', 'video']) {
      const of = answered.filter((m) => m.kind === kind && m.direction === 'recvonly');
      if (!of.length) continue;
      const payloads = {};
      for (const m of of) for (const [pt, name] of m.codecs) payloads[String(pt)] = name.toLowerCase();
      feeds.push({ feed: feedId(s.id, kind), kind, mid: of[0].mid, ssrc: 0, payloads });
    }
    if (feeds.length) forwarder.send('publish', { session: s.id, feeds });
  }

  // The publication a subscriber names: others know it by its session id (the room's stream id),
  // its own client by the labels of its stream infos. Else the scripted participant.
  function sourceFor(streamId) {
    const p = [...sessions.values()].find((x) => x.kind === 'publish' && x.id !== SCRIPTED_STREAM &&
      (x.id === streamId || x.streamIds.includes(streamId) || [...x.roomIds.values()].includes(streamId)));
    return p ? p.id : scriptedSource().id;
  }

  // A subscriber's sections: each new one that receives gets an outlet of the stream it asks for
  // (its ssrc picked here, announced in the answer); one made inactive stops, offered again goes on.
  function planOutlets(s, offered, infos) {
    const streamOfMid = new Map();
    for (const info of infos || []) {
      if (info.audio_mid >= 0) streamOfMid.set(String(info.audio_mid), info.stream_id);
      if (info.video_mid >= 0) streamOfMid.set(String(info.video_mid), info.stream_id);
    }
    for (const section of offered) {
      if (section.mid === null || (section.kind !== 'audio' && section.kind !== 'video')) continue;
      const known = s.outlets.get(section.mid);
      const wants = section.direction === 'recvonly' || section.direction === 'sendrecv';
      if (known) {
        known.on = wants;
        continue;
      }
      if (!wants) continue;
      const streamId = streamOfMid.get(section.mid) || s.from;
      const source = sourceFor(streamId);
      // One stream id per stream asked for: its audio and video sections must carry the same
      // msid, or the client sees two streams and loses one of the tracks.
      const msid = `forward-${streamId || source}`;
      s.outlets.set(section.mid, { kind: section.kind, feed: feedId(source, section.kind), streamId, on: true,
        ssrc: freshSsrc(usedSsrcs), cname: `zuv-${s.id}`, msidStream: msid, trackId: `${msid}-${section.kind}-${section.mid}`,
        payloads: null });
    }
  }

  function applyOutlets(s, answered) {
    const add = [];
    const stop = [];
    for (const m of answered) {
      const o = s.outlets.get(m.mid);
      if (!o) continue;
      if (m.direction === 'sendonly' && o.on) {
        o.payloads = byName(m.payloads);
        add.push({ feed: o.feed, ssrc: o.ssrc, payloads: o.payloads });
      } else {
        stop.push(o.ssrc);
      }
    }
    if (stop.length) forwarder.send('unsubscribe', { session: s.id, ssrcs: stop });
    if (add.length) forwarder.send('subscribe', { session: s.id, outlets: add });
  }

  // Answers one offer: the transport, the feeds or outlets it describes, then the answer.
  async function answerOffer(s, signaling) {
    s.negotiations.push({ offerType: signaling.offer_type, operation: signaling.operation,
      streamInfos: signaling.stream_infos || [] });
    for (const info of signaling.stream_infos || []) if (!s.streamIds.includes(info.stream_id)) s.streamIds.push(info.stream_id);
    const offered = sections(signaling.sdp);
    if (!offered.length) throw new Error('the offer has no media section');
    if (s.kind === 'subscribe') planOutlets(s, offered, signaling.stream_infos);
    const outlets = new Map();
    for (const [mid, o] of s.outlets) {
      if (o.on) outlets.set(mid, { ssrc: o.ssrc, cname: o.cname, streamId: o.msidStream, trackId: o.trackId });
    }
    const answer = await answerFor(s, signaling.sdp, offered, outlets);
    if (s.kind === 'publish') publishFeeds(s, answer.media);
    else applyOutlets(s, answer.media);
    // Media of a stream added to a running session goes out at once; its answer may come later.
    if (answerDelayMs > 0 && s.ready) await new Promise((resolve) => setTimeout(resolve, answerDelayMs));
    if (!sessions.has(s.id)) return; // ended meanwhile
    progress(s, { status: 'soac', data: { type: 'answer', sdp: answer.sdp } });
    if (!s.ready) {
      s.ready = true;
      progress(s, { status: 'ready' });
    }
    if (signaling.enable_single_pc === true) s.single = true;
    if (s.kind === 'publish' && !s.devicesTold && ctx.conferenceRoom) {
      // The publication (the room's stream of the session id) takes its devices from its first offer.
      s.devicesTold = true;
      const infos = (Array.isArray(signaling.stream_infos) ? signaling.stream_infos : []).filter((i) => i && typeof i === 'object');
      ctx.conferenceRoom.publicationOffered(s.link, s.id, infos[0]);
    }
    if (s.single) streamsChanged(s, signaling, offered);
    if (signaling.offer_type === 'remove') return;
    const notify = () => trackNotices(s, signaling.stream_infos, signaling.sdp, 'track-added', answer.sdp);
    if (noticeDelayMs > 0) setTimeout(notify, noticeDelayMs);
    else notify();
  }

  // The scripted participant: a 440 Hz tone and a grey picture with a bright bar moving right,
  // encoded once by a libwebrtc peer that publishes to the forwarder as a client would.
  function scriptedSource() {
    if (scripted) return scripted;
    const wrtc = require(path.join(modules, '@roamhq', 'wrtc'));
    const { nonstandard } = wrtc;
    const audioSource = new nonstandard.RTCAudioSource();
    const videoSource = new nonstandard.RTCVideoSource();
    const audio = audioSource.createTrack();
    const video = videoSource.createTrack();
    const sender = new wrtc.RTCPeerConnection({ iceServers: [], bundlePolicy: 'max-bundle', rtcpMuxPolicy: 'require' });
    const stream = new wrtc.MediaStream([audio, video]);
    sender.addTrack(audio, stream);
    sender.addTrack(video, stream);
    const s = newSession(SCRIPTED_STREAM, 'publish', null, '', null);
    sessions.set(s.id, s);
    let offset = 0;
    let frameIndex = 0;
    const audioTimer = setInterval(() => {
      const samples = new Int16Array(480);
      for (let i = 0; i < 480; i++) samples[i] = Math.round(0.3 * 32767 * Math.sin(2 * Math.PI * 440 * (offset + i) / 48000));
      offset += 480;
      audioSource.onData({ samples, sampleRate: 48000, bitsPerSample: 16, channelCount: 1, numberOfFrames: 480 });
    }, 10);
    const videoTimer = setInterval(() => {
      const data = new Uint8ClampedArray(WIDTH * HEIGHT * 3 / 2);
      data.fill(40, 0, WIDTH * HEIGHT);
      data.fill(128, WIDTH * HEIGHT);
      const x0 = (frameIndex++ * 8) % (WIDTH - 16);
      for (let y = 0; y < HEIGHT; y++) data.fill(235, y * WIDTH + x0, y * WIDTH + x0 + 16);
      videoSource.onFrame({ width: WIDTH, height: HEIGHT, data });
    }, 33);
    s.chain = (async () => {
      const offer = await sender.createOffer();
      await sender.setLocalDescription(offer);
      const answer = await answerFor(s, offer.sdp, sections(offer.sdp), new Map());
      publishFeeds(s, answer.media);
      await sender.setRemoteDescription({ type: 'answer', sdp: answer.sdp });
    })().catch((e) => console.error('scripted participant:', e && e.message));
    s.stop = () => {
      clearInterval(audioTimer);
      clearInterval(videoTimer);
      audio.stop();
      video.stop();
      sender.close();
    };
    scripted = s;
    return s;
  }

  // Ends a session: its transport in the forwarder (unless that went already), its notices.
  function close(s, notice, tellForwarder = true) {
    if (notice && s.kind === 'publish') {
      const first = s.negotiations.length ? s.negotiations[0] : null;
      if (s.single) trackNotices(s, [...s.live.values()], '', 'track-removed');
      else if (first) trackNotices(s, first.streamInfos, '', 'track-removed');
    }
    if (notice) leaveRoom(s, [...s.roomIds.keys()]);
    // A publication is the room's stream under the session's id, a single connection's too though
    // its first offer listed no stream: a lost connection takes it out (after an unpublish the room
    // no longer holds it).
    if (notice && s.kind === 'publish' && ctx.conferenceRoom) ctx.conferenceRoom.streamsRemoved(s.link, [s.id]);
    for (const o of s.outlets.values()) usedSsrcs.delete(o.ssrc);
    for (const kind of ['audio', 'video']) energy.delete(feedId(s.id, kind));
    if (tellForwarder && s.opened) forwarder.send('close', { session: s.id });
    sessions.delete(s.id);
    if (s === scripted) {
      s.stop();
      scripted = null;
    }
  }

  // A session is its participant's: after a relogin the same participant asks on a new link,
  // which then carries the session's progress.
  function ownedBy(s, session) {
    if (!s) return false;
    if (s.socket === session.socket) return true;
    if (!session.participantId || s.participantId !== session.participantId) return false;
    s.socket = session.socket;
    s.link = session;
    return true;
  }

  // Called by the signaling module after it answered a request.
  ctx.conferenceMedia = {
    // The room's stream a track of a single-connection publication belongs to ("<stream>-track",
    // as its track notice named it): '' when that connection carries no such stream now, null when
    // the session is not one of several streams (its id is its stream's).
    roomStreamOfTrack(sessionId, trackId) {
      const s = sessions.get(sessionId);
      if (!s || !s.single || s.kind !== 'publish' || typeof trackId !== 'string') return null;
      const stream = trackId.endsWith('-track') ? trackId.slice(0, -'-track'.length) : null;
      return (stream !== null && s.roomIds.get(stream)) || '';
    },
    // The answer to a request about a media session, or null when the request is not one. A
    // subscription's resolution: the forwarder sends what the publisher sends, so only the
    // subscription is named back, as the client's reader expects ("ok" and an object with its id).
    answer(session, event, args) {
      if (event !== 'updateSubscribeInfo') return null;
      const body = args[0] && typeof args[0] === 'object' ? args[0] : {};
      const video = body.media && typeof body.media === 'object' ? body.media.video : null;
      const id = video && typeof video === 'object' && video.parameters ? video.parameters.subSessionId : null;
      const s = typeof id === 'string' ? sessions.get(id) : null;
      if (!s || s.kind !== 'subscribe' || s.socket !== session.socket) return ['error', 'No such subscription'];
      return ['ok', { id }];
    },
    onRequest(session, event, args, reply) {
      const body = args[0] || {};
      if ((event === 'publish' || event === 'subscribe') && reply[0] === 'ok' && reply[1] && reply[1].id) {
        const media = body.media || {};
        const from = (media.video && media.video.from) || (media.audio && media.audio.from) || null;
        sessions.set(reply[1].id, newSession(reply[1].id, event, session.socket, session.participantId, from, session));
        return;
      }
      if (event === 'relogin' && reply[0] === 'ok' && session.participantId) {
        for (const s of sessions.values()) {
          if (s.participantId !== session.participantId) continue;
          s.socket = session.socket;
          s.link = session;
        }
        return;
      }
      if (event === 'unpublish' || event === 'unsubscribe') {
        const s = sessions.get(body.id);
        if (ownedBy(s, session)) close(s, true);
        return;
      }
      if (event !== 'soac') return;
      const s = sessions.get(body.id);
      const signaling = body.signaling || {};
      if (!ownedBy(s, session)) return;
      s.chain = s.chain.then(async () => {
        try {
          if (signaling.type === 'offer' && typeof signaling.sdp === 'string') {
            await answerOffer(s, signaling);
          } else if (signaling.type === 'candidate' && signaling.candidate) {
            // An ICE-lite answerer learns the client's addresses from its checks; counted only.
            s.candidates++;
          }
        } catch (e) {
          if (sessions.get(s.id) === s) progress(s, { status: 'error', data: String(e && e.message) });
        }
      });
    },
  };

  control.get('/conference/media', async (req, res) => {
    let stats = { feeds: [], sessions: [] };
    try {
      stats = await forwarder.request('stats', {});
    } catch (e) {
      // Between two forwarders: nothing was received yet.
    }
    const feeds = new Map((stats.feeds || []).map((f) => [String(f.feed), f]));
    const transports = new Map((stats.sessions || []).map((x) => [String(x.session), x]));
    const received = (s) => {
      const audio = feeds.get(feedId(s.id, 'audio')) || {};
      const video = feeds.get(feedId(s.id, 'video')) || {};
      return { audioFrames: audio.audioBlocks || 0,
        audioRms: Math.max(audio.audioRms || 0, energy.get(feedId(s.id, 'audio')) || 0),
        videoFrames: video.frames || 0, width: video.width || 0, height: video.height || 0 };
    };
    // The forwarder's own counts: packets in and out, and the dropped ones by cause.
    res.json({ scriptedStreamId: SCRIPTED_STREAM, forwarding, forwarder: stats.counters || {},
      sessions: [...sessions.values()].filter((s) => s !== scripted).map((s) => ({ id: s.id, kind: s.kind, from: s.from,
        participantId: s.participantId,
        streamIds: s.streamIds, received: received(s), candidates: s.candidates,
        ice: (transports.get(s.id) || {}).state || s.state, held: !!(transports.get(s.id) || {}).held,
        packets: { in: (transports.get(s.id) || {}).received || 0, out: (transports.get(s.id) || {}).sent || 0 },
        transceivers: s.sections.map((m) => ({ mid: m.mid, direction: m.direction })),
        negotiations: s.negotiations.map((n) => ({ offerType: n.offerType, operation: n.operation,
          streams: n.streamInfos.map((i) => i.stream_id) })) })) });
  });
  // { enabled: false } stops sending media to subscribers (their receivers starve); true resumes
  // with a key frame asked of every source.
  control.post('/conference/media/forwarding', (req, res) => {
    forwarding = !(req.body && req.body.enabled === false);
    forwarder.send('forwarding', { on: forwarding });
    res.json({ forwarding });
  });
  // { session, on }: the forwarder neither hears nor answers that session's peer while on (true
  // when left out), so both sides' consent lapses as on a path that died; the session then ends.
  control.post('/conference/media/hold', async (req, res) => {
    const body = req.body || {};
    const s = typeof body.session === 'string' ? sessions.get(body.session) : null;
    if (!s || s === scripted) return res.status(404).json({ message: 'no such media session' });
    if (body.on !== undefined && typeof body.on !== 'boolean') return res.status(400).json({ message: 'on is true or false' });
    try {
      const got = await forwarder.request('hold', { session: s.id, on: body.on !== false });
      res.json({ session: s.id, held: got.on });
    } catch (e) {
      res.status(409).json({ message: String(e && e.message) });
    }
  });
  // { ms }: how long a media session lasts without a sign of its peer (30000 by default; reset
  // brings that back).
  control.post('/conference/media/consent', async (req, res) => {
    const ms = Number(req.body && req.body.ms);
    if (!Number.isInteger(ms) || ms < 100 || ms > 3600000) return res.status(400).json({ message: 'ms from 100 to 3600000' });
    try {
      res.json({ ms: (await forwarder.request('consent', { ms })).ms });
    } catch (e) {
      res.status(409).json({ message: String(e && e.message) });
    }
  });
  // { ms }: track-added notices follow the answer after ms (0: at once).
  control.post('/conference/media/notice-delay', (req, res) => {
    noticeDelayMs = Math.max(0, Math.min(10000, Number(req.body && req.body.ms) | 0));
    res.json({ ms: noticeDelayMs });
  });
  // { ms }: a running session's answers follow ms after the media they announce (0: at once).
  control.post('/conference/media/answer-delay', (req, res) => {
    answerDelayMs = Math.max(0, Math.min(10000, Number(req.body && req.body.ms) | 0));
    res.json({ ms: answerDelayMs });
  });
  ctx.onReset(() => {
    for (const s of [...sessions.values()]) close(s, false);
    forwarding = true;
    forwarder.send('forwarding', { on: true });
    forwarder.send('consent', { ms: 30000 });
    noticeDelayMs = 0;
    answerDelayMs = 0;
  });
}

module.exports = { register, SCRIPTED_STREAM, videoCodecOrder, noticeSsrcs };
