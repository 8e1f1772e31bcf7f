'use strict';
// Reference figures of libwebrtc (@roamhq/wrtc) for the WebRTC benchmark: one stream sent and
// received between two connections of this process, over loopback, the same content the
// native benchmark sends. Prints one JSON line: {"type":"result", ...} (or "error").
// Usage: node libwebrtc-loopback.js --codec VP8|OPUS [--seconds 10] [--warmup 3] [--bitrate bps]
//        [--width 1280 --height 720 --fps 30]
const path = require('path');
const wrtc = require(path.join(__dirname, '..', 'node_modules', '@roamhq', 'wrtc'));
const texture = require('./texture.js');
const { RTCPeerConnection, nonstandard } = wrtc;

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const codec = String(option('codec', 'VP8')).toUpperCase();
const seconds = Number(option('seconds', 10));
const warmup = Number(option('warmup', 3));
const bitrate = Number(option('bitrate', codec === 'OPUS' ? 32000 : 1500000));
const width = Number(option('width', 1280)), height = Number(option('height', 720));
const fps = Number(option('fps', 30));
const audio = codec === 'OPUS';

function emit(obj) { process.stdout.write(JSON.stringify(obj) + '\n'); }
function cpuMs() { const u = process.cpuUsage(); return (u.user + u.system) / 1000; }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Frames go out on a clock, not on timer ticks: a late tick sends what is due.
function paced(intervalMs, push) {
  const start = process.hrtime.bigint();
  let sent = 0;
  let stopped = false;
  const tick = () => {
    if (stopped) return;
    const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    while (sent * intervalMs <= elapsed) push(sent++);
    setTimeout(tick, Math.max(0, (sent * intervalMs) - elapsed));
  };
  tick();
  return { stop() { stopped = true; }, sent: () => sent };
}

async function main() {
  const pictures = [];
  if (!audio) for (let i = 0; i < texture.frameCount; i++) pictures.push(texture.picture(width, height, i));
  const source = audio ? new nonstandard.RTCAudioSource() : new nonstandard.RTCVideoSource();
  const track = source.createTrack();
  const tone = new Int16Array(480);
  let sampleOffset = 0;
  const pusher = paced(audio ? 10 : 1000 / fps, (i) => {
    if (audio) {
      for (let s = 0; s < 480; s++) tone[s] = Math.round(9830 * Math.sin(2 * Math.PI * 440 * (sampleOffset + s) / 48000));
      sampleOffset += 480;
      source.onData({ samples: tone, sampleRate: 48000, bitsPerSample: 16, channelCount: 1, numberOfFrames: 480 });
    } else {
      source.onFrame({ width, height, data: pictures[i % pictures.length] });
    }
  });

  // What the source alone costs (no connection yet), taken off the measured figure.
  await sleep(500);
  let c0 = cpuMs(), t0 = Date.now();
  await sleep(2000);
  const idleCpuMsPerS = (cpuMs() - c0) / ((Date.now() - t0) / 1000);

  const config = { iceServers: [], bundlePolicy: 'max-bundle', rtcpMuxPolicy: 'require' };
  const a = new RTCPeerConnection(config), b = new RTCPeerConnection(config);
  a.onicecandidate = (e) => { if (e.candidate) b.addIceCandidate(e.candidate).catch(() => {}); };
  b.onicecandidate = (e) => { if (e.candidate) a.addIceCandidate(e.candidate).catch(() => {}); };
  let received = 0;
  let coded = audio ? 'opus 48 kHz' : '';
  let sink = null;
  b.ontrack = (e) => {
    if (audio) {
      sink = new nonstandard.RTCAudioSink(e.track);
      sink.ondata = () => { received++; };
    } else {
      sink = new nonstandard.RTCVideoSink(e.track);
      sink.onframe = ({ frame }) => {
        received++;
        coded = `${codec} ${frame.width}x${frame.height}`;
      };
    }
  };
  a.addTrack(track, new wrtc.MediaStream([track]));
  const offer = await a.createOffer();
  // One codec on the m-line, so the figures are that codec's.
  const wanted = audio ? 'opus' : codec.toLowerCase();
  await a.setLocalDescription(offer);
  await b.setRemoteDescription({ type: 'offer', sdp: keepCodec(offer.sdp, wanted) });
  const answer = await b.createAnswer();
  await b.setLocalDescription(answer);
  // This binding's setParameters refuses: the answer carries the target.
  await a.setRemoteDescription({ type: 'answer', sdp: withBandwidth(answer.sdp, bitrate) });
  await sleep(warmup * 1000);
  const bytes0 = await bytesSent(a);
  const out0 = await outboundVideo(a);
  const r0 = received, s0 = pusher.sent();
  c0 = cpuMs();
  t0 = Date.now();
  await sleep(seconds * 1000);
  const wallS = (Date.now() - t0) / 1000;
  const cpu = cpuMs() - c0;
  const frames = received - r0, pushed = pusher.sent() - s0;
  const bytes = (await bytesSent(a)) - bytes0;
  const out1 = await outboundVideo(a);
  pusher.stop();
  emit({ type: 'result', implementation: 'libwebrtc', codec, coded, seconds: wallS, framesPushed: pushed,
    framesDelivered: frames, fps: frames / wallS, kbps: bytes * 8 / 1000 / wallS, cpuMsPerS: cpu / wallS,
    idleCpuMsPerS, cpuMsPerFrame: frames > 0 ? (cpu - idleCpuMsPerS * wallS) / frames : 0,
    sender: senderView(out0, out1) });
  if (sink) sink.stop();
  track.stop();
  a.close();
  b.close();
  setTimeout(() => process.exit(0), 50);
}

// Media payload bytes the sender put on the wire (RTP payload, as the native figure counts).
async function bytesSent(pc) {
  let total = 0;
  (await pc.getStats()).forEach((s) => { if (s.type === 'outbound-rtp') total += s.bytesSent || 0; });
  return total;
}

async function outboundVideo(pc) {
  let found = null;
  (await pc.getStats()).forEach((s) => { if (s.type === 'outbound-rtp' && s.kind === 'video' && !found) found = s; });
  return found;
}

// What the sender says of itself over the window: frames and key frames it coded.
function senderView(before, after) {
  if (!before || !after) return null;
  const delta = (name) => (after[name] || 0) - (before[name] || 0);
  return { framesEncoded: delta('framesEncoded'), keyFramesEncoded: delta('keyFramesEncoded'),
    encoder: after.encoderImplementation || '' };
}

// The answer's bandwidth line caps the sender; for video the start and floor of its
// estimate are the target too, so the measured window is not its ramp from 300 kbit/s.
function withBandwidth(sdp, bps) {
  const kbps = Math.round(bps / 1000);
  let out = sdp.replace(/(m=(audio|video)[^\r]*\r\nc=[^\r]*\r\n)/, `$1b=AS:${kbps}\r\n`);
  const vp8 = /a=rtpmap:(\d+) VP8\/90000/.exec(out);
  if (vp8) {
    const fmtp = `x-google-start-bitrate=${kbps};x-google-min-bitrate=${kbps};x-google-max-bitrate=${kbps}`;
    const line = new RegExp(`a=fmtp:${vp8[1]} ([^\r]*)`);
    out = line.test(out) ? out.replace(line, `a=fmtp:${vp8[1]} $1;${fmtp}`)
      : out.replace(vp8[0], `${vp8[0]}\r\na=fmtp:${vp8[1]} ${fmtp}`);
  }
  return out;
}

function keepCodec(sdp, name) {
  const lines = sdp.split('\r\n');
  const keep = new Set();
  for (const l of lines) {
    const m = /^a=rtpmap:(\d+) ([^/]+)\//.exec(l);
    if (m && m[2].toLowerCase() === name) keep.add(m[1]);
  }
  // Its retransmission format goes with it.
  for (const l of lines) {
    const m = /^a=fmtp:(\d+) apt=(\d+)/.exec(l);
    if (m && keep.has(m[2])) keep.add(m[1]);
  }
  const out = [];
  for (const l of lines) {
    const media = /^m=(audio|video) (\d+) (\S+) (.*)$/.exec(l);
    if (media) {
      const pts = media[4].split(' ').filter((p) => keep.has(p));
      out.push(pts.length ? `m=${media[1]} ${media[2]} ${media[3]} ${pts.join(' ')}` : l);
      continue;
    }
    const attr = /^a=(rtpmap|fmtp|rtcp-fb):(\d+) /.exec(l);
    if (attr && !keep.has(attr[2])) continue;
    out.push(l);
  }
  return out.join('\r\n');
}

main().catch((e) => { emit({ type: "error", text: String(e && (e.stack || e.message || e)) }); process.exit(1); });
