'use strict';
// What the forwarding reads from RTP without decoding pictures: the session description's
// payload types per section, a video frame's end, the picture size a key frame carries
// (VP8 frame header, H.264 sequence parameter set), and the audio energy of decoded Opus.

// Per media section of an SDP: mid, kind, direction, the ssrcs it announces and its payload
// types with their encoding names (upper case); besides, what an answer to it needs: the port,
// transport and formats of its m-line, each payload type's parameters and feedback, its header
// extensions, rtcp-mux, rtcp-rsize, bundle-only, and its ICE and DTLS attributes (the
// session's where it has none of its own).
function sections(sdp) {
  const out = [];
  const session = { ufrag: null, pwd: null, fingerprint: null, setup: null };
  let current = null;
  for (const raw of String(sdp).split(/\r?\n/)) {
    const line = raw.trimEnd();
    if (line.startsWith('m=')) {
      const m = line.slice(2).split(' ');
      current = { kind: m[0], mid: null, direction: 'sendrecv', ssrcs: [], codecs: new Map(),
        port: Number(m[1]) || 0, proto: m[2] || '', formats: m.slice(3).filter((x) => /^\d+$/.test(x)).map(Number),
        fmtp: new Map(), feedback: new Map(), extmaps: [], rtcpMux: false, rtcpRsize: false, bundleOnly: false,
        ufrag: null, pwd: null, fingerprint: null, setup: null };
      out.push(current);
      continue;
    }
    const target = current || session;
    if (line.startsWith('a=ice-ufrag:')) target.ufrag = line.slice(12);
    else if (line.startsWith('a=ice-pwd:')) target.pwd = line.slice(10);
    else if (line.startsWith('a=fingerprint:')) target.fingerprint = line.slice(14);
    else if (line.startsWith('a=setup:')) target.setup = line.slice(8);
    if (!current) continue;
    if (line.startsWith('a=mid:')) current.mid = line.slice(6).trim();
    else if (/^a=(sendrecv|sendonly|recvonly|inactive)$/.test(line)) current.direction = line.slice(2);
    else if (line.startsWith('a=ssrc:')) {
      const ssrc = line.slice(7).split(' ')[0];
      if (!current.ssrcs.includes(ssrc)) current.ssrcs.push(ssrc);
    } else if (line.startsWith('a=rtpmap:')) {
      const m = /^a=rtpmap:(\d+) ([^/\s]+)/.exec(line);
      if (m) current.codecs.set(Number(m[1]), m[2].toUpperCase());
    } else if (line.startsWith('a=fmtp:')) {
      const m = /^a=fmtp:(\d+) (.*)$/.exec(line);
      if (m) current.fmtp.set(Number(m[1]), m[2]);
    } else if (line.startsWith('a=rtcp-fb:')) {
      const m = /^a=rtcp-fb:(\d+|\*) (.+)$/.exec(line);
      if (m) {
        const pt = m[1] === '*' ? '*' : Number(m[1]);
        if (!current.feedback.has(pt)) current.feedback.set(pt, []);
        current.feedback.get(pt).push(m[2]);
      }
    } else if (line.startsWith('a=extmap:')) {
      const m = /^a=extmap:(\d+)(?:\/\w+)? (\S+)/.exec(line);
      if (m) current.extmaps.push({ id: Number(m[1]), uri: m[2] });
    } else if (line === 'a=rtcp-mux') current.rtcpMux = true;
    else if (line === 'a=rtcp-rsize') current.rtcpRsize = true;
    else if (line === 'a=bundle-only') current.bundleOnly = true;
  }
  for (const section of out) {
    for (const key of ['ufrag', 'pwd', 'fingerprint', 'setup']) if (section[key] === null) section[key] = session[key];
  }
  return out;
}

// The mids of each BUNDLE group of an SDP, in its order.
function bundleGroups(sdp) {
  const out = [];
  for (const line of String(sdp).split(/\r?\n/)) {
    const m = /^a=group:BUNDLE(.*)$/.exec(line.trimEnd());
    if (m) out.push(m[1].split(' ').filter(Boolean));
  }
  return out;
}

// Reads bits of an H.264 RBSP (emulation prevention bytes already dropped).
class Bits {
  constructor(bytes) { this.bytes = bytes; this.pos = 0; }
  bit() {
    if (this.pos >= this.bytes.length * 8) throw new Error('short');
    const b = (this.bytes[this.pos >> 3] >> (7 - (this.pos & 7))) & 1;
    this.pos++;
    return b;
  }
  bitsOf(n) { let v = 0; for (let i = 0; i < n; i++) v = v * 2 + this.bit(); return v; }
  ue() {
    let zeros = 0;
    while (this.bit() === 0) if (++zeros > 31) throw new Error('bad code');
    return (2 ** zeros - 1) + this.bitsOf(zeros);
  }
  se() { const k = this.ue(); return k % 2 ? (k + 1) / 2 : -k / 2; }
}

// Picture size from an H.264 sequence parameter set NAL unit (header byte included), or null.
function spsSize(nal) {
  const rbsp = [];
  for (let i = 1; i < nal.length; i++) {
    if (i >= 3 && nal[i] === 3 && nal[i - 1] === 0 && nal[i - 2] === 0) continue;
    rbsp.push(nal[i]);
  }
  try {
    const r = new Bits(rbsp);
    const profile = r.bitsOf(8);
    r.bitsOf(16); // constraint flags, level
    r.ue();
    let chroma = 1;
    if ([100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135].includes(profile)) {
      chroma = r.ue();
      if (chroma === 3) r.bit();
      r.ue();
      r.ue();
      r.bit();
      if (r.bit()) return null; // scaling matrices: not worth reading for a size
    }
    r.ue();
    const pocType = r.ue();
    if (pocType === 0) r.ue();
    else if (pocType === 1) {
      r.bit();
      r.se();
      r.se();
      const n = r.ue();
      for (let i = 0; i < n; i++) r.se();
    }
    r.ue();
    r.bit();
    const widthMbs = r.ue() + 1;
    const heightUnits = r.ue() + 1;
    const frameMbsOnly = r.bit();
    if (!frameMbsOnly) r.bit();
    r.bit();
    let crop = [0, 0, 0, 0];
    if (r.bit()) crop = [r.ue(), r.ue(), r.ue(), r.ue()];
    const cropX = chroma === 0 || chroma === 3 ? 1 : 2;
    const cropY = (chroma === 1 ? 2 : 1) * (2 - frameMbsOnly);
    return { width: widthMbs * 16 - cropX * (crop[0] + crop[1]),
      height: (2 - frameMbsOnly) * heightUnits * 16 - cropY * (crop[2] + crop[3]) };
  } catch (e) {
    return null;
  }
}

// Picture size carried by one RTP payload of the given codec, or null (not a key frame start).
function pictureSize(codec, payload) {
  if (codec === 'VP8') {
    if (payload.length < 1) return null;
    const first = payload[0];
    let i = 1;
    if (first & 0x80) {
      if (payload.length < 2) return null;
      const x = payload[1];
      i = 2;
      if (x & 0x80) i += payload.length > i && payload[i] & 0x80 ? 2 : 1;
      if (x & 0x40) i += 1;
      if (x & 0x30) i += 1;
    }
    // Start of the first partition of a key frame: frame tag, start code, sizes.
    if (!(first & 0x10) || (first & 0x07) !== 0 || payload.length < i + 10) return null;
    if ((payload[i] & 0x01) !== 0) return null;
    if (payload[i + 3] !== 0x9d || payload[i + 4] !== 0x01 || payload[i + 5] !== 0x2a) return null;
    return { width: payload.readUInt16LE(i + 6) & 0x3fff, height: payload.readUInt16LE(i + 8) & 0x3fff };
  }
  if (codec === 'H264') {
    if (payload.length < 2) return null;
    const type = payload[0] & 0x1f;
    if (type === 7) return spsSize(payload);
    if (type === 24) { // aggregation packet: 16-bit sizes before each unit
      for (let i = 1; i + 2 < payload.length;) {
        const size = payload.readUInt16BE(i);
        const nal = payload.subarray(i + 2, i + 2 + size);
        if (nal.length && (nal[0] & 0x1f) === 7) return spsSize(nal);
        i += 2 + size;
      }
      return null;
    }
    if (type === 28 && (payload[1] & 0x80) && (payload[1] & 0x1f) === 7) {
      return spsSize(Buffer.concat([Buffer.from([(payload[0] & 0xe0) | 7]), payload.subarray(2)]));
    }
  }
  return null;
}

// Largest RMS over the 10 ms blocks of 48 kHz mono samples, and how many blocks there were.
function blockEnergy(samples) {
  let loudest = 0;
  let blocks = 0;
  for (let start = 0; start + 480 <= samples.length; start += 480, blocks++) {
    let sum = 0;
    for (let i = start; i < start + 480; i++) sum += samples[i] * samples[i];
    loudest = Math.max(loudest, Math.sqrt(sum / 480));
  }
  return { loudest, blocks };
}

// How long an Opus packet plays, in ms, from its table of contents (RFC 6716, 3.1); 0 when it
// is not one.
function opusDurationMs(payload) {
  if (!payload || payload.length < 1) return 0;
  const config = payload[0] >> 3;
  const frameMs = config < 12 ? [10, 20, 40, 60][config & 3] : config < 16 ? [10, 20][config & 1] : [2.5, 5, 10, 20][config & 3];
  const code = payload[0] & 3;
  if (code < 3) return frameMs * (code === 0 ? 1 : 2);
  if (payload.length < 2) return 0;
  const frames = payload[1] & 0x3f;
  return frames * frameMs > 120 ? 0 : frames * frameMs;
}

module.exports = { sections, bundleGroups, pictureSize, spsSize, blockEnergy, opusDurationMs };
