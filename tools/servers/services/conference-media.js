'use strict';
// The media side of the local conference server: one libwebrtc peer (@roamhq/wrtc) per publish or
// subscribe session answers the client's "soac" offers, reports progress ("soac" answer, "ready",
// "track-added" / "track-removed"), counts the frames and audio energy that publishers send, and
// sends subscribers either a publisher's tracks or the scripted participant's test tone and moving
// bar picture. Controls under /control/conference/media: sessions, forwarding on/off.
const path = require('path');

const SCRIPTED_STREAM = 'scripted-participant-stream';
const WIDTH = 320;
const HEIGHT = 240;

let wrtc = null;
function engine() {
  if (!wrtc) wrtc = require(path.join(__dirname, '..', 'node_modules', '@roamhq', 'wrtc'));
  return wrtc;
}

// The scripted participant: a 440 Hz tone and a grey picture with a bright bar moving right.
function makeScripted() {
  const { nonstandard, MediaStream } = engine();
  const audioSource = new nonstandard.RTCAudioSource();
  const videoSource = new nonstandard.RTCVideoSource();
  const audio = audioSource.createTrack();
  const video = videoSource.createTrack();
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
  return {
    audio, video, stream: new MediaStream([audio, video]),
    stop() {
      clearInterval(audioTimer);
      clearInterval(videoTimer);
      audio.stop();
      video.stop();
    },
  };
}

// Per media section of an SDP: mid, kind, direction and the ssrcs it announces.
function sections(sdp) {
  const out = [];
  let current = null;
  for (const line of String(sdp).split(/\r?\n/)) {
    if (line.startsWith('m=')) {
      current = { kind: line.slice(2).split(' ')[0], mid: null, direction: 'sendrecv', ssrcs: [] };
      out.push(current);
    } else if (current) {
      if (line.startsWith('a=mid:')) current.mid = line.slice(6).trim();
      else if (/^a=(sendrecv|sendonly|recvonly|inactive)$/.test(line)) current.direction = line.slice(2);
      else if (line.startsWith('a=ssrc:')) {
        const ssrc = line.slice(7).split(' ')[0];
        if (!current.ssrcs.includes(ssrc)) current.ssrcs.push(ssrc);
      }
    }
  }
  return out;
}

function register(ctx) {
  if (process.env.ZUV_SERVICE_MEDIA === 'forward') return require('../media/forward').register(ctx);
  const { control } = ctx;
  const sessions = new Map(); // session id -> media session
  let scripted = null;
  let forwarding = true;
  let noticeDelayMs = 0; // holds back the track-added notices, for tests of the client's confirmation

  function scriptedTracks() {
    if (!scripted) scripted = makeScripted();
    return scripted;
  }

  function progress(s, body) {
    s.socket.emit('progress', { id: s.id, ...body });
  }

  function trackNotices(s, infos, offer, sessionType) {
    const bySection = sections(offer);
    for (const info of infos || []) {
      const ssrcsOf = (mid) => {
        const section = bySection.find((x) => x.mid === String(mid));
        return section ? section.ssrcs : [];
      };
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

  function watchReceived(s, track) {
    const { nonstandard } = engine();
    s.receivedTracks.push(track);
    forwardArrived(s, track);
    if (track.kind === 'audio') {
      const sink = new nonstandard.RTCAudioSink(track);
      sink.ondata = (d) => {
        s.received.audioFrames++;
        let sum = 0;
        for (let i = 0; i < d.samples.length; i++) sum += d.samples[i] * d.samples[i];
        const rms = Math.sqrt(sum / Math.max(1, d.samples.length));
        if (rms > s.received.audioRms) s.received.audioRms = Math.round(rms);
      };
      s.sinks.push(sink);
    } else {
      const sink = new nonstandard.RTCVideoSink(track);
      sink.onframe = ({ frame }) => {
        s.received.videoFrames++;
        s.received.width = frame.width;
        s.received.height = frame.height;
      };
      s.sinks.push(sink);
    }
  }

  // The publication a subscriber names: others know it by its session id (the room's stream id),
  // its own client by the labels of its stream infos.
  function publisherOf(streamId) {
    return [...sessions.values()].find((p) => p.kind === 'publish' &&
      (p.id === streamId || p.streamIds.includes(streamId)));
  }

  // What a subscriber receives: the tracks a publisher sends, else the scripted participant's.
  // A publisher's track that has not arrived yet is handed over when it does (forwardArrived).
  function sourceFor(streamId) {
    const publisher = publisherOf(streamId);
    if (!publisher) return scriptedTracks();
    const { MediaStream } = engine();
    // One stream per publisher: the subscriber's audio and video sections must carry the same
    // msid, or its client sees two streams and loses one of the tracks.
    if (!publisher.forwardStream) publisher.forwardStream = new MediaStream();
    return { publisher, stream: publisher.forwardStream,
      audio: publisher.receivedTracks.find((t) => t.kind === 'audio'),
      video: publisher.receivedTracks.find((t) => t.kind === 'video') };
  }

  function forwardArrived(publisher, track) {
    for (const s of sessions.values()) {
      if (s.kind !== 'subscribe') continue;
      for (const sent of s.sent) {
        if (sent.publisher !== publisher || sent.kind !== track.kind || sent.track) continue;
        sent.track = track;
        if (forwarding) sent.sender.replaceTrack(track).catch(() => {});
      }
    }
  }

  function waitForGathering(pc) {
    if (pc.iceGatheringState === 'complete') return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => { if (pc.iceGatheringState === 'complete') resolve(); };
      pc.addEventListener('icegatheringstatechange', done);
      setTimeout(resolve, 2000);
    });
  }

  async function answerOffer(s, signaling) {
    const { RTCPeerConnection } = engine();
    s.negotiations.push({ offerType: signaling.offer_type, operation: signaling.operation,
      streamInfos: signaling.stream_infos || [] });
    if (!s.pc) {
      s.pc = new RTCPeerConnection({ iceServers: [], bundlePolicy: 'max-bundle', rtcpMuxPolicy: 'require' });
      s.pc.ontrack = (event) => { if (s.kind === 'publish') watchReceived(s, event.track); };
    }
    const pc = s.pc;
    for (const info of signaling.stream_infos || []) if (!s.streamIds.includes(info.stream_id)) s.streamIds.push(info.stream_id);
    await pc.setRemoteDescription({ type: 'offer', sdp: signaling.sdp });
    if (s.kind === 'subscribe') {
      // Each offered section names its stream through the mids of the stream infos.
      const streamOfMid = new Map();
      for (const info of signaling.stream_infos || []) {
        if (info.audio_mid >= 0) streamOfMid.set(String(info.audio_mid), info.stream_id);
        if (info.video_mid >= 0) streamOfMid.set(String(info.video_mid), info.stream_id);
      }
      const wanted = sections(signaling.sdp).filter((x) => x.direction === 'recvonly').map((x) => x.mid);
      for (const t of pc.getTransceivers()) {
        if (!wanted.includes(t.mid) || s.sent.some((x) => x.sender === t.sender)) continue;
        const streamId = streamOfMid.get(t.mid) || s.from;
        const source = sourceFor(streamId);
        const kind = t.receiver.track.kind;
        const track = kind === 'audio' ? source.audio : source.video;
        if (!track && !source.publisher) continue;
        if (track) await t.sender.replaceTrack(forwarding ? track : null);
        s.sent.push({ sender: t.sender, kind, streamId, publisher: source.publisher || null, track: track || null });
        t.direction = 'sendonly';
        if (t.sender.setStreams) t.sender.setStreams(source.stream);
      }
    }
    const answer = await pc.createAnswer();
    await pc.setLocalDescription(answer);
    await waitForGathering(pc);
    progress(s, { status: 'soac', data: { type: 'answer', sdp: pc.localDescription.sdp } });
    if (!s.ready) {
      s.ready = true;
      progress(s, { status: 'ready' });
    }
    if (signaling.offer_type === 'remove') return;
    const notify = () => trackNotices(s, signaling.stream_infos, signaling.sdp, 'track-added');
    if (noticeDelayMs > 0) setTimeout(notify, noticeDelayMs);
    else notify();
  }

  function close(s, notice) {
    if (notice && s.kind === 'publish') {
      const last = s.negotiations.length ? s.negotiations[0] : null;
      if (last) trackNotices(s, last.streamInfos, '', 'track-removed');
    }
    s.sinks.forEach((sink) => sink.stop());
    if (s.pc) s.pc.close();
    sessions.delete(s.id);
  }

  // Called by the signaling module after it answered a request.
  ctx.conferenceMedia = {
    onRequest(session, event, args, reply) {
      const body = args[0] || {};
      if ((event === 'publish' || event === 'subscribe') && reply[0] === 'ok' && reply[1] && reply[1].id) {
        const media = body.media || {};
        const from = (media.video && media.video.from) || (media.audio && media.audio.from) || null;
        sessions.set(reply[1].id, { id: reply[1].id, kind: event, socket: session.socket,
          participantId: session.participantId, from, pc: null, ready: false, negotiations: [], streamIds: [],
          received: { audioFrames: 0, audioRms: 0, videoFrames: 0, width: 0, height: 0 },
          receivedTracks: [], sinks: [], sent: [], candidates: 0, chain: Promise.resolve() });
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
      transceivers: s.pc ? s.pc.getTransceivers().map((t) => ({ mid: t.mid, direction: t.currentDirection })) : [],
      negotiations: s.negotiations.map((n) => ({ offerType: n.offerType, operation: n.operation,
        streams: n.streamInfos.map((i) => i.stream_id) })) })) }));
  // { enabled: false } stops sending media to subscribers (their receivers starve); true resumes.
  control.post('/conference/media/forwarding', async (req, res) => {
    forwarding = !(req.body && req.body.enabled === false);
    for (const s of sessions.values()) {
      if (s.kind !== 'subscribe') continue;
      for (const sent of s.sent) {
        const source = forwarding ? sourceFor(sent.streamId) : null;
        const track = source ? (sent.kind === 'audio' ? source.audio : source.video) : null;
        if (source) sent.track = track || null;
        await sent.sender.replaceTrack(track || null);
      }
    }
    res.json({ forwarding });
  });
  // { ms }: track-added notices follow the answer after ms (0: at once).
  control.post('/conference/media/notice-delay', (req, res) => {
    noticeDelayMs = Math.max(0, Math.min(10000, Number(req.body && req.body.ms) | 0));
    res.json({ ms: noticeDelayMs });
  });
  ctx.onReset(() => {
    for (const s of [...sessions.values()]) close(s, false);
    forwarding = true;
    noticeDelayMs = 0;
    if (scripted) scripted.stop();
    scripted = null;
  });
}

module.exports = { register, SCRIPTED_STREAM };
