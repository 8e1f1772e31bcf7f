'use strict';
// Test peer over libwebrtc (@roamhq/wrtc): driven by JSON lines on stdin, reports JSON
// lines on stdout. It sends a 440 Hz tone and a moving bar picture, and reports what it
// receives (decoded frames, audio energy, codec, resolution). Loopback only.
const path = require('path');
const readline = require('readline');
const wrtc = require(path.join(__dirname, '..', 'node_modules', '@roamhq', 'wrtc'));
const { RTCPeerConnection, nonstandard } = wrtc;
const { RTCAudioSource, RTCVideoSource, RTCAudioSink, RTCVideoSink } = nonstandard;

const WIDTH = 320;
const HEIGHT = 240;

function emit(obj) { process.stdout.write(JSON.stringify(obj) + '\n'); }
function log(text) { process.stderr.write('[peer] ' + text + '\n'); }

const pc = new RTCPeerConnection({ iceServers: [], bundlePolicy: 'max-bundle', rtcpMuxPolicy: 'require' });
const audioSource = new RTCAudioSource();
const videoSource = new RTCVideoSource();
const audioTrack = audioSource.createTrack();
const videoTrack = videoSource.createTrack();
const localStream = new wrtc.MediaStream([audioTrack, videoTrack]);
let tracksAdded = false;
let channel = null;
const received = { audioFrames: 0, audioRms: 0, videoFrames: 0, width: 0, height: 0, bars: new Set(),
  messages: [], tracks: [] };
const sinks = [];

function addTracks() {
  if (tracksAdded) return;
  tracksAdded = true;
  pc.addTrack(audioTrack, localStream);
  pc.addTrack(videoTrack, localStream);
}

// Tone: 10 ms frames at 48 kHz mono.
let sampleOffset = 0;
const audioTimer = setInterval(() => {
  const samples = new Int16Array(480);
  for (let i = 0; i < 480; i++) {
    samples[i] = Math.round(0.3 * 32767 * Math.sin(2 * Math.PI * 440 * (sampleOffset + i) / 48000));
  }
  sampleOffset += 480;
  audioSource.onData({ samples, sampleRate: 48000, bitsPerSample: 16, channelCount: 1, numberOfFrames: 480 });
}, 10);

// Picture: grey background, a bright 16-pixel bar moving 8 pixels per frame.
let frameIndex = 0;
const videoTimer = setInterval(() => {
  const data = new Uint8ClampedArray(WIDTH * HEIGHT * 3 / 2);
  data.fill(40, 0, WIDTH * HEIGHT);
  data.fill(128, WIDTH * HEIGHT);
  const x0 = (frameIndex * 8) % (WIDTH - 16);
  for (let y = 0; y < HEIGHT; y++) data.fill(235, y * WIDTH + x0, y * WIDTH + x0 + 16);
  frameIndex++;
  videoSource.onFrame({ width: WIDTH, height: HEIGHT, data });
}, 33);

function findBar(frame) {
  const w = frame.width, h = frame.height, y = frame.data;
  const cols = new Array(w).fill(0);
  for (let r = 0; r < h; r += 4) for (let x = 0; x < w; x++) cols[x] += y[r * w + x];
  let best = -1, bestSum = 0, total = 0;
  for (let x = 0; x < w; x++) { total += cols[x]; if (cols[x] > bestSum) { bestSum = cols[x]; best = x; } }
  return bestSum > 1.5 * (total / w) ? best : -1;
}

pc.ontrack = (event) => {
  const track = event.track;
  received.tracks.push({ kind: track.kind, mid: event.transceiver ? event.transceiver.mid : null,
    streams: event.streams.map((s) => s.id) });
  emit({ type: 'track', kind: track.kind, mid: event.transceiver ? event.transceiver.mid : null,
    streams: event.streams.map((s) => s.id) });
  if (track.kind === 'audio') {
    const sink = new RTCAudioSink(track);
    sink.ondata = (d) => {
      received.audioFrames++;
      let sum = 0;
      for (let i = 0; i < d.samples.length; i++) sum += d.samples[i] * d.samples[i];
      const rms = Math.sqrt(sum / Math.max(1, d.samples.length));
      if (rms > received.audioRms) received.audioRms = rms;
    };
    sinks.push(sink);
  } else {
    const sink = new RTCVideoSink(track);
    sink.onframe = ({ frame }) => {
      received.videoFrames++;
      received.width = frame.width;
      received.height = frame.height;
      if (received.bars.size < 100) received.bars.add(findBar(frame));
    };
    sinks.push(sink);
  }
};
pc.onicecandidate = (event) => {
  if (event.candidate) {
    emit({ type: 'candidate', candidate: event.candidate.candidate, sdpMid: event.candidate.sdpMid,
      sdpMLineIndex: event.candidate.sdpMLineIndex });
  }
};
pc.oniceconnectionstatechange = () => emit({ type: 'ice', state: pc.iceConnectionState });
function watchChannel(ch) {
  channel = ch;
  ch.onopen = () => emit({ type: 'channel-open', label: ch.label });
  ch.onmessage = (e) => {
    const text = typeof e.data === 'string' ? e.data : Buffer.from(e.data).toString();
    received.messages.push(text);
    emit({ type: 'message', text });
  };
}
pc.ondatachannel = (event) => watchChannel(event.channel);

async function codecsReceived() {
  const out = {};
  const stats = await pc.getStats();
  const codecs = {};
  stats.forEach((s) => { if (s.type === 'codec') codecs[s.id] = s.mimeType; });
  stats.forEach((s) => {
    if (s.type === 'inbound-rtp' && s.codecId) out[s.kind || s.mediaType] = codecs[s.codecId];
  });
  return out;
}

async function handle(msg) {
  switch (msg.cmd) {
    case 'offer': {
      addTracks();
      if (msg.channel) watchChannel(pc.createDataChannel(msg.channel));
      const offer = await pc.createOffer();
      await pc.setLocalDescription(offer);
      emit({ type: 'offer', sdp: pc.localDescription.sdp });
      break;
    }
    case 'answer': {
      await pc.setRemoteDescription({ type: 'offer', sdp: msg.sdp });
      if (msg.send !== false) {
        // Send on the transceivers the offer made.
        pc.getTransceivers().forEach((t) => {
          const kind = t.receiver.track.kind;
          if (t.sender.track) return;
          const track = kind === 'audio' ? audioTrack : videoTrack;
          if (!pc.getSenders().some((s) => s.track === track)) {
            t.sender.replaceTrack(track);
            t.direction = 'sendrecv';
            t.sender.setStreams && t.sender.setStreams(localStream);
          }
        });
      }
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      emit({ type: 'answer', sdp: pc.localDescription.sdp });
      break;
    }
    case 'remote':
      await pc.setRemoteDescription({ type: msg.sdpType, sdp: msg.sdp });
      emit({ type: 'remote-set' });
      break;
    case 'candidate':
      try {
        await pc.addIceCandidate({ candidate: msg.candidate, sdpMid: msg.sdpMid, sdpMLineIndex: msg.sdpMLineIndex });
      } catch (e) {
        log('candidate refused: ' + e.message);
      }
      break;
    case 'send':
      if (channel && channel.readyState === 'open') channel.send(msg.text);
      emit({ type: 'sent', ok: !!channel && channel.readyState === 'open' });
      break;
    case 'report':
      emit({ type: 'report', audioFrames: received.audioFrames, audioRms: Math.round(received.audioRms),
        videoFrames: received.videoFrames, width: received.width, height: received.height,
        distinctBars: [...received.bars].filter((b) => b >= 0).length, messages: received.messages,
        tracks: received.tracks, codecs: await codecsReceived(), ice: pc.iceConnectionState });
      break;
    case 'quit':
      shutdown();
      break;
    default:
      emit({ type: 'error', text: 'unknown command' });
  }
}

function shutdown() {
  clearInterval(audioTimer);
  clearInterval(videoTimer);
  sinks.forEach((s) => s.stop());
  audioTrack.stop();
  videoTrack.stop();
  pc.close();
  setTimeout(() => process.exit(0), 50);
}

const rl = readline.createInterface({ input: process.stdin });
let chain = Promise.resolve();
rl.on('line', (line) => {
  let msg;
  try {
    msg = JSON.parse(line);
  } catch (e) {
    emit({ type: 'error', text: 'bad json' });
    return;
  }
  chain = chain.then(() => handle(msg)).catch((e) => emit({ type: 'error', text: String(e && e.message) }));
});
rl.on('close', shutdown);
emit({ type: 'ready' });
