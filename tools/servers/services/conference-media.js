'use strict';
// The media side of the local conference server, forwarding RTP as it comes: one werift peer per
// publish or subscribe session answers the client's "soac" offers and reports progress ("soac"
// answer, "ready", "track-added" / "track-removed"). A publisher's packets go to each subscriber
// unchanged but for ssrc, sequence number, time stamp and payload type, so any codec both ends
// negotiated passes (VP8, H.264) and nothing is decoded or encoded per subscriber. Frames are
// counted from the packets (and the picture size read from key frames); only the publishers'
// Opus is decoded, for its energy. The scripted participant (test tone, moving bar) is a
// libwebrtc peer (@roamhq/wrtc) inside the service whose packets are forwarded like a
// publisher's. Controls under /control/conference/media: sessions, forwarding on/off, notices.
const path = require('path');
const { sections, pictureSize, blockEnergy, opusDurationMs } = require('../lib/rtp');

const SCRIPTED_STREAM = 'scripted-participant-stream';
const WIDTH = 320;
const HEIGHT = 240;
const KEY_FRAME_ASK_GAP_MS = 300;
const RECEIVE_BUFFER_BYTES = 4 << 20;
const ENERGY_EVERY = 25; // Opus packets, half a second of 20 ms packets
const ENERGY_RUN = 5;
const ENERGY_SETTLE = 2;
const modules = path.join(__dirname, '..', 'node_modules');

// How long a consent check waits for its answer. werift's own wait (twice the round trip and
// 0.2 s, at least 0.5 s) runs out while this one thread is busy forwarding: Node runs the expired
// timer before it reads the answer already waiting on the socket, so a session whose peer
// answers every check in time loses consent 30 s later. Waiting up to just under the 4-6 s
// between checks counts every answer that came; consent still lapses 30 s after the last one.
const CONSENT_ANSWER_WAIT_MS = 3900;

let werift = null;
function w() {
  if (!werift) {
    werift = require(path.join(modules, 'werift'));
    // The package exports these settings read-only; the ICE code reads them from this module.
    const ice = require(path.join(modules, 'werift', 'lib', 'ice', 'src', 'iceBase.js'));
    ice.CONSENT_RESPONSE_TIMEOUT = CONSENT_ANSWER_WAIT_MS; // before a round trip is known
    ice.CONSENT_RESPONSE_TIMEOUT_MIN = CONSENT_ANSWER_WAIT_MS;
  }
  return werift;
}

// The video codecs the service forwards, in the offer's order of preference, as a conference
// server answers: a publisher sends the first, a subscriber takes any of them. VP8 without an
// offer (the scripted participant's libwebrtc sender).
function videoCodecOrder(offer) {
  const order = [];
  for (const section of offer ? sections(offer) : []) {
    if (section.kind !== 'video') continue;
    for (const name of section.codecs.values())
      if ((name === 'VP8' || name === 'H264') && !order.includes(name)) order.push(name);
  }
  return order.length ? order : ['VP8'];
}

function peerConfig(offer) {
  const { RTCRtpCodecParameters, useSdesMid } = w();
  const fb = [{ type: 'nack' }, { type: 'nack', parameter: 'pli' }, { type: 'ccm', parameter: 'fir' }];
  const vp8 = [new RTCRtpCodecParameters({ mimeType: 'video/VP8', clockRate: 90000, rtcpFeedback: fb })];
  const h264 = ['42e01f', '640c1f'].map((id) => new RTCRtpCodecParameters({ mimeType: 'video/H264', clockRate: 90000,
    rtcpFeedback: fb, parameters: `level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=${id}` }));
  const video = videoCodecOrder(offer).flatMap((name) => (name === 'VP8' ? vp8 : h264));
  return {
    // Given no server, werift asks a public STUN server: a name that never resolves keeps the
    // gathering on this machine.
    iceServers: [{ urls: 'stun:stun.invalid:3478' }], bundlePolicy: 'max-bundle', iceUseIpv6: false,
    iceAdditionalHostAddresses: ['127.0.0.1'],
    headerExtensions: { audio: [useSdesMid()], video: [useSdesMid()] },
    codecs: {
      audio: [new RTCRtpCodecParameters({ mimeType: 'audio/opus', clockRate: 48000, channels: 2 })],
      video,
    },
  };
}

// One kind of media from one source (a publisher's track or the scripted participant's): the
// subscribers' outlets it feeds and the way to ask its sender for a key frame.
function makeFeed(kind) {
  return { kind, outlets: new Set(), receiver: null, ssrc: 0, lastAsk: 0, lastPacket: 0 };
}

function askKeyFrame(feed, now_) {
  if (feed.kind !== 'video' || !feed.receiver || !feed.ssrc) return;
  const now = Date.now();
  if (!now_ && now - feed.lastAsk < KEY_FRAME_ASK_GAP_MS) return;
  feed.lastAsk = now;
  feed.receiver.sendRtcpPLI(feed.ssrc).catch(() => {});
}

// A subscriber's sending side of one section: rewrites and sends what its feed delivers.
function makeOutlet(sender, kind, payloadTypes) {
  return { sender, kind, payloadTypes, source: null, seqOffset: 0, tsOffset: 0, lastSeq: -1, lastTs: 0, header: null };
}

function send(outlet, rtp, codec) {
  const { RtpHeader } = w();
  const pt = outlet.payloadTypes.get(codec);
  if (pt === undefined) return;
  const h = rtp.header;
  if (outlet.source !== h.ssrc) {
    // A new source continues the numbering the receiver knows.
    outlet.source = h.ssrc;
    if (outlet.lastSeq >= 0) {
      outlet.seqOffset = (outlet.lastSeq + 1 - h.sequenceNumber) & 0xffff;
      outlet.tsOffset = (outlet.lastTs + (outlet.kind === 'video' ? 3000 : 960) - h.timestamp) >>> 0;
    }
  }
  const seq = (h.sequenceNumber + outlet.seqOffset) & 0xffff;
  const ts = (h.timestamp + outlet.tsOffset) >>> 0;
  outlet.lastSeq = seq;
  outlet.lastTs = ts;
  // One header an outlet, rewritten for each packet: werift serialises it before sendRtp returns.
  const header = outlet.header || (outlet.header = new RtpHeader({ padding: false, extension: false, extensions: [] }));
  header.payloadType = pt;
  header.sequenceNumber = seq;
  header.timestamp = ts;
  header.marker = h.marker;
  header.ssrc = outlet.sender.ssrc;
  // Straight to the socket: the sender's own path may reorder the packets of a frame, and the
  // transport's goes through four promises a packet, which a class multiplies by its subscribers.
  const transport = outlet.sender.dtlsTransport;
  const ice = transport && transport.srtp && transport.iceTransport.connection;
  if (!ice || !ice.canSendApplicationData()) return; // not yet connected, or consent lapsed
  const pair = ice.nominated;
  const socket = pair.protocol.transport && pair.protocol.transport.socket;
  if (!socket || pair.protocol.transport.closed) return;
  try {
    socket.send(transport.srtp.encrypt(rtp.payload, header), pair.remoteAddr[1], pair.remoteAddr[0]);
  } catch (e) {
    // A socket closed under the session: the packet goes nowhere, as on the wire.
  }
}

// A publisher's sound: its 10 ms blocks counted from every packet, its loudness (the largest
// block RMS so far) from a few packets in a row out of every ENERGY_EVERY, as decoding all of a
// class's sound cost the one thread as much as forwarding it. The first packets of each run
// only bring the decoder back in step: one decoded after a gap reads up to 60 % too loud.
function makeSoundMeter() {
  return { decoder: null, packets: 0 };
}

function measureSound(meter, got, payload) {
  got.audioFrames += Math.floor(opusDurationMs(payload) / 10);
  const phase = meter.packets++ % ENERGY_EVERY;
  if (phase >= ENERGY_RUN) return;
  try {
    if (!meter.decoder) {
      const OpusScript = require(path.join(modules, 'opusscript'));
      meter.decoder = new OpusScript(48000, 1, OpusScript.Application.VOIP);
    }
    const pcm = meter.decoder.decode(payload);
    const e = blockEnergy(new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length >> 1));
    if (phase >= ENERGY_SETTLE && e.loudest > got.audioRms) got.audioRms = Math.round(e.loudest);
  } catch (e) {
    // A packet that does not decode carries no energy.
  }
}

// Payload type per encoding name of a section, the first one of each name.
function payloadTypesByCodec(section) {
  const out = new Map();
  if (!section) return out;
  for (const [pt, name] of section.codecs) if (!out.has(name)) out.set(name, pt);
  return out;
}

// werift takes an inactive section out for good (port 0, its transceiver dropped), where the
// client keeps it for later (a placeholder, a removed stream) and offers its mid again. So
// werift sees such a section as active in the session's direction, and the client gets it
// back inactive, bundled, with nothing sent on it.
function withInactiveAsActive(offer, kind) {
  const lines = String(offer).split(/\r?\n/);
  const inactive = new Set();
  const rejected = new Set();
  for (const section of sectionLines(lines)) {
    if (lines[section.start].split(' ')[1] === '0' && !section.lines.some((i) => lines[i] === 'a=bundle-only')) {
      rejected.add(section.mid);
    }
    for (const i of section.lines) {
      if (lines[i] !== 'a=inactive') continue;
      inactive.add(section.mid);
      lines[i] = kind === 'publish' ? 'a=sendonly' : 'a=recvonly';
    }
  }
  return { sdp: lines.join('\r\n'), inactive, rejected };
}

// The line numbers of each media section with its mid.
function sectionLines(lines) {
  const out = [];
  let current = null;
  lines.forEach((line, i) => {
    if (line.startsWith('m=')) {
      current = { start: i, mid: null, lines: [] };
      out.push(current);
    }
    if (current) {
      current.lines.push(i);
      if (line.startsWith('a=mid:')) current.mid = line.slice(6).trim();
    }
  });
  return out;
}

function withInactiveSections(answer, { inactive, rejected }) {
  const lines = String(answer).split('\r\n');
  for (const section of sectionLines(lines)) {
    const m = lines[section.start].split(' ');
    if (m[1] === '0' && !rejected.has(section.mid)) m[1] = '9';
    lines[section.start] = m.join(' ');
    if (!inactive.has(section.mid)) continue;
    for (const i of section.lines) if (/^a=(sendrecv|sendonly|recvonly)$/.test(lines[i])) lines[i] = 'a=inactive';
  }
  return lines.join('\r\n');
}

// The ssrcs a track notice names for a section: what its sender puts on the wire. A publisher
// sends what its offer announces; to a subscriber the service sends from its own senders, which
// its answer announces (the subscriber's offer names only its receivers' own).
function noticeSsrcs(kind, offer, answer, mid) {
  const from = kind === 'publish' || !answer ? offer : answer;
  const section = sections(from || '').find((x) => x.mid === String(mid));
  return section ? section.ssrcs : [];
}

function register(ctx) {
  const { control } = ctx;
  const sessions = new Map(); // session id -> media session
  let scripted = null;
  let forwarding = true;
  let noticeDelayMs = 0; // holds back the track-added notices, for tests of the client's confirmation
  let answerDelayMs = 0; // holds back a running session's answers while its new media goes out

  function progress(s, body) {
    s.socket.emit('progress', { id: s.id, ...body });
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
        audioSource: info.audio_source, videoSource: info.video_source,
        audioSsrcs: info.audio_mid >= 0 ? ssrcsOf(info.audio_mid) : [],
        videoSsrcs: info.video_mid >= 0 ? ssrcsOf(info.video_mid) : [],
        // A subscription's notice names the stream each info asks for (one session may carry several).
        streamFromId: s.kind === 'publish' ? info.stream_id : info.stream_id || s.from || SCRIPTED_STREAM,
        audioStatus: info.audio_num > 0 ? 'active' : 'inactive',
        videoStatus: info.video_num > 0 ? 'active' : 'inactive' } });
    }
  }

  // Every packet of a source: counted on publishers, then sent on to the subscribers it feeds.
  function deliver(source, feed, rtp) {
    const codec = source.codecOf(rtp.header.payloadType);
    if (!codec || codec === 'RTX') return;
    if (source.received) count(source, feed.kind, codec, rtp);
    if (!forwarding) return;
    for (const outlet of feed.outlets) send(outlet, rtp, codec);
  }

  function count(s, kind, codec, rtp) {
    const got = s.received;
    if (kind === 'video') {
      const size = pictureSize(codec, rtp.payload);
      if (size && size.width > 0) {
        got.width = size.width;
        got.height = size.height;
      }
      if (rtp.header.marker) got.videoFrames++;
      return;
    }
    if (codec === 'OPUS') measureSound(s.sound, got, rtp.payload);
  }

  // Takes the packets of a peer that receives (a publisher, the scripted participant) from its
  // transports, by the payload types of its offer: werift's own routing wants the offered ssrcs,
  // which a sender may not keep. Each kind feeds from its first stream (a later one once the
  // first went quiet), as each kind has one track to give.
  function tapTransports(source, pc) {
    for (const transport of pc.dtlsTransports) {
      if (source.tapped.has(transport)) continue;
      source.tapped.add(transport);
      transport.onRtp.subscribe((rtp) => {
        const kind = source.kindOf.get(rtp.header.payloadType);
        const feed = kind && source.feeds[kind];
        if (!feed) return;
        const now = Date.now();
        if (feed.ssrc && feed.ssrc !== rtp.header.ssrc && now - feed.lastPacket < 1000) return;
        if (feed.ssrc !== rtp.header.ssrc) {
          feed.ssrc = rtp.header.ssrc;
          const t = pc.getTransceivers().find((x) => x.kind === kind);
          feed.receiver = t ? t.receiver : null;
          askKeyFrame(feed, true);
        }
        feed.lastPacket = now;
        deliver(source, feed, rtp);
      });
    }
  }

  function learnPayloadTypes(source, sdp) {
    for (const section of sections(sdp)) {
      for (const [pt, name] of section.codecs) {
        source.codecs.set(pt, name);
        source.kindOf.set(pt, section.kind);
      }
    }
  }

  // The scripted participant: a 440 Hz tone and a grey picture with a bright bar moving right,
  // encoded once by a libwebrtc peer and received by a werift peer as a publisher's would be.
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
    const receiver = new (w().RTCPeerConnection)(peerConfig());
    const source = { id: SCRIPTED_STREAM, feeds: { audio: makeFeed('audio'), video: makeFeed('video') },
      received: null, codecs: new Map(), kindOf: new Map(), tapped: new Set(), codecOf: (pt) => source.codecs.get(pt) };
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
    sender.onicecandidate = (e) => {
      if (e.candidate && e.candidate.candidate) receiver.addIceCandidate(e.candidate).catch(() => {});
    };
    receiver.onIceCandidate.subscribe((c) => {
      if (c && c.candidate) sender.addIceCandidate({ candidate: c.candidate, sdpMid: c.sdpMid, sdpMLineIndex: c.sdpMLineIndex }).catch(() => {});
    });
    (async () => {
      const offer = await sender.createOffer();
      await sender.setLocalDescription(offer);
      learnPayloadTypes(source, offer.sdp);
      await receiver.setRemoteDescription({ type: 'offer', sdp: offer.sdp });
      const answer = await receiver.createAnswer();
      await receiver.setLocalDescription(answer);
      tapTransports(source, receiver);
      await sender.setRemoteDescription({ type: 'answer', sdp: receiver.localDescription.sdp });
    })().catch((e) => console.error('scripted participant:', e && e.message));
    source.stop = () => {
      clearInterval(audioTimer);
      clearInterval(videoTimer);
      audio.stop();
      video.stop();
      sender.close();
      receiver.close().catch(() => {});
    };
    scripted = source;
    return source;
  }

  // The publication a subscriber names: others know it by its session id (the room's stream id),
  // its own client by the labels of its stream infos. Else the scripted participant.
  function sourceFor(streamId) {
    return [...sessions.values()].find((p) => p.kind === 'publish' &&
      (p.id === streamId || p.streamIds.includes(streamId))) || scriptedSource();
  }

  async function answerOffer(s, signaling) {
    const { RTCPeerConnection, MediaStreamTrack, MediaStream } = w();
    s.negotiations.push({ offerType: signaling.offer_type, operation: signaling.operation,
      streamInfos: signaling.stream_infos || [] });
    if (!s.pc) {
      s.pc = new RTCPeerConnection(peerConfig(signaling.sdp));
    }
    const pc = s.pc;
    for (const info of signaling.stream_infos || []) if (!s.streamIds.includes(info.stream_id)) s.streamIds.push(info.stream_id);
    const offered = sections(signaling.sdp);
    if (s.kind === 'publish') learnPayloadTypes(s, signaling.sdp);
    const asActive = withInactiveAsActive(signaling.sdp, s.kind);
    await pc.setRemoteDescription({ type: 'offer', sdp: asActive.sdp });
    for (const section of offered) if (section.mid !== null) s.directions.set(section.mid, section.direction === 'inactive' ? 'inactive' : null);
    if (s.kind === 'subscribe') {
      // Each offered section names its stream through the mids of the stream infos.
      const streamOfMid = new Map();
      for (const info of signaling.stream_infos || []) {
        if (info.audio_mid >= 0) streamOfMid.set(String(info.audio_mid), info.stream_id);
        if (info.video_mid >= 0) streamOfMid.set(String(info.video_mid), info.stream_id);
      }
      for (const t of pc.getTransceivers()) {
        const section = offered.find((x) => x.mid === t.mid);
        const known = s.sent.find((x) => x.sender === t.sender);
        if (known) {
          // A section the client made inactive stops; offered again, it goes on.
          if (section && section.direction === 'inactive') known.feed.outlets.delete(known.outlet);
          else if (section && section.direction === 'recvonly') known.feed.outlets.add(known.outlet);
          continue;
        }
        if (section && section.direction === 'inactive') t.setDirection('sendonly'); // kept, see withInactiveAsActive
        if (!section || section.direction !== 'recvonly') continue;
        const streamId = streamOfMid.get(t.mid) || s.from;
        const source = sourceFor(streamId);
        const kind = section.kind;
        const feed = source.feeds[kind];
        if (!feed) continue;
        // One stream id per stream asked for: its audio and video sections must carry the same
        // msid, or the client sees two streams and loses one of the tracks.
        const streamId0 = `forward-${streamId || source.id}`;
        await t.sender.replaceTrack(new MediaStreamTrack({ kind, streamId: streamId0 }));
        t.sender.setStreams([new MediaStream({ id: streamId0 })]);
        t.setDirection('sendonly');
        const outlet = makeOutlet(t.sender, kind, payloadTypesByCodec(section));
        feed.outlets.add(outlet);
        s.sent.push({ sender: t.sender, kind, streamId, source, feed, outlet });
      }
    }
    const answer = await pc.createAnswer();
    await pc.setLocalDescription(answer);
    if (s.kind === 'publish') tapTransports(s, pc);
    await waitForGathering(pc);
    if (s.kind === 'publish') widenReceiveBuffers(pc);
    if (s.kind === 'subscribe') listenForKeyFrameAsks(s, pc);
    // The answer's payload types are the offer's; a section that took fewer codecs sends fewer.
    const answered = sections(pc.localDescription.sdp);
    for (const sent of s.sent) {
      const mid = pc.getTransceivers().find((t) => t.sender === sent.sender);
      const section = mid && answered.find((x) => x.mid === mid.mid);
      if (section && section.codecs.size) sent.outlet.payloadTypes = payloadTypesByCodec(section);
      askKeyFrame(sent.feed, true);
    }
    // Media of a stream added to a running session goes out at once; its answer may come later.
    if (answerDelayMs > 0 && s.ready) await new Promise((resolve) => setTimeout(resolve, answerDelayMs));
    progress(s, { status: 'soac', data: { type: 'answer', sdp: withInactiveSections(pc.localDescription.sdp, asActive) } });
    if (!s.ready) {
      s.ready = true;
      progress(s, { status: 'ready' });
    }
    if (signaling.offer_type === 'remove') return;
    const notify = () => trackNotices(s, signaling.stream_infos, signaling.sdp, 'track-added', pc.localDescription.sdp);
    if (noticeDelayMs > 0) setTimeout(notify, noticeDelayMs);
    else notify();
  }

  // A subscriber's picture loss or full-intra requests go to the source of the picture it names
  // (all of the session's when it names none we send); its first key frame is asked for once
  // its transport is up, since what went out before that was lost.
  function listenForKeyFrameAsks(s, pc) {
    const videoFeeds = (ssrc) => {
      const named = s.sent.filter((x) => x.kind === 'video' && x.sender.ssrc === ssrc);
      return (named.length ? named : s.sent.filter((x) => x.kind === 'video')).map((x) => x.feed);
    };
    for (const transport of pc.dtlsTransports) {
      if (s.tapped.has(transport)) continue;
      s.tapped.add(transport);
      transport.onRtcp.subscribe((packet) => {
        if (packet.type !== 206) return;
        const f = packet.feedback || {};
        const ssrc = f.mediaSsrc || (f.entries && f.entries[0] && f.entries[0].ssrc);
        for (const feed of videoFeeds(ssrc)) askKeyFrame(feed);
      });
      transport.onStateChange.subscribe((state) => {
        if (state === 'connected') for (const feed of videoFeeds(0)) askKeyFrame(feed, true);
      });
    }
  }

  // A publisher's packets wait in its sockets while the thread forwards the others': the
  // system's default (about 200 kB, 0.6 s of a 720p picture) overflowed in a class of ten, and
  // every picture lost at the service is lost at each subscriber, who then asks for a key frame.
  function widenReceiveBuffers(pc) {
    for (const transport of pc.dtlsTransports) {
      const connection = transport.iceTransport && transport.iceTransport.connection;
      for (const protocol of (connection && connection.protocols) || []) {
        const socket = protocol.transport && protocol.transport.socket;
        try {
          if (socket && socket.getRecvBufferSize() < RECEIVE_BUFFER_BYTES) socket.setRecvBufferSize(RECEIVE_BUFFER_BYTES);
        } catch (e) {
          // Beyond what the system allows: its own limit stays.
        }
      }
    }
  }

  function waitForGathering(pc) {
    if (pc.iceGatheringState === 'complete') return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, 2000);
      pc.iceGatheringStateChange.subscribe((state) => {
        if (state === 'complete') {
          clearTimeout(timer);
          resolve();
        }
      });
    });
  }

  function close(s, notice) {
    if (notice && s.kind === 'publish') {
      const first = s.negotiations.length ? s.negotiations[0] : null;
      if (first) trackNotices(s, first.streamInfos, '', 'track-removed');
    }
    for (const sent of s.sent) sent.feed.outlets.delete(sent.outlet);
    if (s.sound.decoder) s.sound.decoder.delete();
    if (s.pc) s.pc.close().catch(() => {});
    sessions.delete(s.id);
  }

  // Called by the signaling module after it answered a request.
  ctx.conferenceMedia = {
    onRequest(session, event, args, reply) {
      const body = args[0] || {};
      if ((event === 'publish' || event === 'subscribe') && reply[0] === 'ok' && reply[1] && reply[1].id) {
        const media = body.media || {};
        const from = (media.video && media.video.from) || (media.audio && media.audio.from) || null;
        const s = { id: reply[1].id, kind: event, socket: session.socket,
          participantId: session.participantId, from, pc: null, ready: false, negotiations: [], streamIds: [],
          received: { audioFrames: 0, audioRms: 0, videoFrames: 0, width: 0, height: 0 },
          feeds: { audio: makeFeed('audio'), video: makeFeed('video') }, codecs: new Map(), kindOf: new Map(),
          tapped: new Set(), sound: makeSoundMeter(), directions: new Map(),
          sent: [], candidates: 0, chain: Promise.resolve() };
        s.codecOf = (pt) => s.codecs.get(pt);
        sessions.set(reply[1].id, s);
        return;
      }
      if (event === 'unpublish' || event === 'unsubscribe') {
        const s = sessions.get(body.id);
        if (s && s.socket === session.socket) close(s, true);
        return;
      }
      if (event !== 'soac') return;
      const s = sessions.get(body.id);
      const signaling = body.signaling || {};
      if (!s || s.socket !== session.socket) return;
      s.chain = s.chain.then(async () => {
        try {
          if (signaling.type === 'offer' && typeof signaling.sdp === 'string') {
            await answerOffer(s, signaling);
          } else if (signaling.type === 'candidate' && signaling.candidate && s.pc) {
            const c = signaling.candidate;
            s.candidates++;
            await s.pc.addIceCandidate({ candidate: String(c.candidate || '').replace(/^a=/, ''),
              sdpMid: c.sdpMid, sdpMLineIndex: c.sdpMLineIndex });
          }
        } catch (e) {
          progress(s, { status: 'error', data: String(e && e.message) });
        }
      });
    },
  };

  control.get('/conference/media', (req, res) => res.json({ scriptedStreamId: SCRIPTED_STREAM, forwarding,
    sessions: [...sessions.values()].map((s) => ({ id: s.id, kind: s.kind, from: s.from, streamIds: s.streamIds,
      received: s.received, candidates: s.candidates, ice: s.pc ? s.pc.iceConnectionState : 'none',
      transceivers: s.pc ? s.pc.getTransceivers().map((t) => ({ mid: t.mid,
        direction: s.directions.get(t.mid) || t.currentDirection })) : [],
      negotiations: s.negotiations.map((n) => ({ offerType: n.offerType, operation: n.operation,
        streams: n.streamInfos.map((i) => i.stream_id) })) })) }));
  // { enabled: false } stops sending media to subscribers (their receivers starve); true resumes
  // with a key frame asked of every source.
  control.post('/conference/media/forwarding', (req, res) => {
    forwarding = !(req.body && req.body.enabled === false);
    if (forwarding) for (const s of sessions.values()) for (const sent of s.sent) askKeyFrame(sent.feed);
    res.json({ forwarding });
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
    noticeDelayMs = 0;
    answerDelayMs = 0;
    if (scripted) scripted.stop();
    scripted = null;
  });
}

module.exports = { register, SCRIPTED_STREAM, videoCodecOrder, noticeSsrcs, makeSoundMeter, measureSound, werift: w };
