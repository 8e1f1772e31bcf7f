'use strict';
// The service's answer to a client's offer (RFC 3264 offer-answer, RFC 8843 BUNDLE, RFC 8839 ICE,
// RFC 5763 DTLS-SRTP): the media forwarder is an ICE-lite agent and the DTLS server, so the
// answer carries its credentials, fingerprint and host candidates, says a=ice-lite and
// a=setup:passive, and takes from each offered section only what the forwarder passes on: Opus,
// and VP8 and H.264 in the offer's order of preference. A publisher's sections receive, a
// subscriber's send, each from an ssrc the service picked and names with its stream.
const { sections, bundleGroups } = require('./sdp');

const VIDEO_FEEDBACK = ['nack', 'nack pli', 'ccm fir'];
const MID_EXTENSION = 'urn:ietf:params:rtp-hdrext:sdes:mid';
// H.264 profiles the service answers (constrained baseline, constrained high), as its clients
// code them; both with packetization-mode 1 (non-interleaved), which every sender here uses.
const H264_PROFILES = ['42e0', '640c'];

// The video codecs the service forwards, in the offer's order of preference, as a conference
// server answers: a publisher sends the first, a subscriber takes any of them. VP8 without an
// offer.
function videoCodecOrder(offer) {
  const order = [];
  for (const section of offer ? sections(offer) : []) {
    if (section.kind !== 'video') continue;
    for (const name of section.codecs.values())
      if ((name === 'VP8' || name === 'H264') && !order.includes(name)) order.push(name);
  }
  return order.length ? order : ['VP8'];
}

function fmtpParams(text) {
  const out = new Map();
  for (const part of String(text || '').split(';')) {
    const i = part.indexOf('=');
    if (i > 0) out.set(part.slice(0, i).trim().toLowerCase(), part.slice(i + 1).trim());
  }
  return out;
}

// The payload types of a section the answer keeps, each with the lines that describe it.
function answeredCodecs(section, order) {
  const out = [];
  const fbOf = (pt) => [...(section.feedback.get(pt) || []), ...(section.feedback.get('*') || [])];
  const rtpmap = (pt, name, rate, channels) => `a=rtpmap:${pt} ${name}/${rate}${channels ? `/${channels}` : ''}`;
  const payloads = section.formats.filter((pt) => section.codecs.has(pt));
  if (section.kind === 'audio') {
    for (const pt of payloads) {
      if (section.codecs.get(pt) !== 'OPUS') continue;
      const lines = [rtpmap(pt, 'opus', 48000, 2)];
      if (section.fmtp.has(pt)) lines.push(`a=fmtp:${pt} ${section.fmtp.get(pt)}`);
      out.push({ pt, name: 'OPUS', lines });
    }
    return out;
  }
  for (const name of order) {
    for (const pt of payloads) {
      if (section.codecs.get(pt) !== name) continue;
      const lines = [rtpmap(pt, name, 90000)];
      const offeredFb = fbOf(pt);
      for (const fb of VIDEO_FEEDBACK) if (offeredFb.includes(fb)) lines.push(`a=rtcp-fb:${pt} ${fb}`);
      if (name === 'H264') {
        const params = fmtpParams(section.fmtp.get(pt));
        const profile = (params.get('profile-level-id') || '42001f').toLowerCase();
        if (params.get('packetization-mode') !== '1' || !H264_PROFILES.includes(profile.slice(0, 4))) continue;
        lines.push(`a=fmtp:${pt} level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=${profile}`);
      } else if (section.fmtp.has(pt)) {
        lines.push(`a=fmtp:${pt} ${section.fmtp.get(pt)}`);
      }
      out.push({ pt, name, lines });
    }
  }
  return out;
}

// The direction an answer gives a section: a publisher's sections receive what they offer to
// send, a subscriber's send what they offer to receive; anything else, or a subscriber's section
// with nothing to send, is inactive.
function answeredDirection(kind, offered, sending) {
  if (kind === 'publish') return offered === 'sendonly' || offered === 'sendrecv' ? 'recvonly' : 'inactive';
  return (offered === 'recvonly' || offered === 'sendrecv') && sending ? 'sendonly' : 'inactive';
}

// The DTLS role the answer takes: the forwarder is the server, so the offerer must be able to be
// the client (RFC 5763: "actpass" or "active"; an offer that only listens cannot be served).
function answeredSetup(offered) {
  if (!offered || offered === 'actpass' || offered === 'active') return 'passive';
  throw new Error(`the offer's DTLS role "a=setup:${offered}" needs a DTLS client; this service only serves`);
}

function candidateLines(candidates) {
  // RFC 8445 5.1.2.1: host type preference 126, a local preference falling with each address.
  return candidates.map((c, i) => `a=candidate:${i + 1} 1 udp ${(126 * 2 ** 24) + ((65535 - i) * 2 ** 8) + 255} ` +
    `${c.address} ${c.port} typ host`);
}

// offer: the client's SDP. local:
//   kind 'publish' | 'subscribe'; origin { id, version } (o= line, the same id for a session);
//   ufrag, pwd, fingerprint ('sha-256 AB:...'); candidates [{ address, port }] (IPv4);
//   outlets: mid -> { ssrc, cname, streamId, trackId }, a subscriber's sections that send.
// Returns { sdp, media: [{ mid, kind, direction, rejected, payloads: Map name -> first pt,
//   codecs: [[pt, name]] every answered one }] }.
function buildAnswer(offer, local) {
  const offered = sections(offer);
  if (!offered.length) throw new Error('the offer has no media section');
  const setup = answeredSetup(offered[0].setup);
  const groups = bundleGroups(offer);
  const order = videoCodecOrder(offer);
  const outlets = local.outlets || new Map();
  const first = local.candidates[0];
  const media = [];
  const body = [];
  for (const section of offered) {
    const codecs = section.kind === 'audio' || section.kind === 'video' ? answeredCodecs(section, order) : [];
    // Rejected: a section the offer itself took out (port 0, not bundle-only), one of a kind
    // the service carries none of, or with no codec it forwards.
    const rejected = (section.port === 0 && !section.bundleOnly) || !codecs.length || section.mid === null;
    const outlet = outlets.get(section.mid);
    const direction = rejected ? 'inactive' : answeredDirection(local.kind, section.direction, !!outlet);
    const payloads = new Map();
    for (const c of codecs) if (!payloads.has(c.name)) payloads.set(c.name, c.pt);
    media.push({ mid: section.mid, kind: section.kind, direction, rejected, payloads,
      codecs: codecs.map((c) => [c.pt, c.name]) });
    if (rejected) {
      body.push(`m=${section.kind} 0 ${section.proto} ${section.formats[0] !== undefined ? section.formats[0] : 0}`,
        'c=IN IP4 0.0.0.0');
      if (section.mid !== null) body.push(`a=mid:${section.mid}`);
      body.push('a=inactive');
      continue;
    }
    body.push(`m=${section.kind} ${first.port} ${section.proto} ${codecs.map((c) => c.pt).join(' ')}`,
      `c=IN IP4 ${first.address}`, ...candidateLines(local.candidates), 'a=end-of-candidates',
      `a=ice-ufrag:${local.ufrag}`, `a=ice-pwd:${local.pwd}`, `a=fingerprint:${local.fingerprint}`,
      `a=setup:${setup}`, `a=mid:${section.mid}`);
    for (const ext of section.extmaps) if (ext.uri === MID_EXTENSION) body.push(`a=extmap:${ext.id} ${ext.uri}`);
    body.push(`a=${direction}`);
    const sending = direction === 'sendonly' && outlet;
    if (sending) body.push(`a=msid:${outlet.streamId} ${outlet.trackId}`);
    if (section.rtcpMux) body.push('a=rtcp-mux');
    if (section.rtcpRsize) body.push('a=rtcp-rsize');
    for (const c of codecs) body.push(...c.lines);
    if (sending) {
      body.push(`a=ssrc:${outlet.ssrc} cname:${outlet.cname}`, `a=ssrc:${outlet.ssrc} msid:${outlet.streamId} ${outlet.trackId}`);
    }
  }
  // Each offered group, with the sections the answer keeps (RFC 8843 7.3: a rejected one leaves it).
  const kept = new Set(media.filter((m) => !m.rejected).map((m) => m.mid));
  const head = ['v=0', `o=- ${local.origin.id} ${local.origin.version} IN IP4 0.0.0.0`, 's=-', 't=0 0'];
  for (const group of groups) {
    const mids = group.filter((mid) => kept.has(mid));
    if (mids.length) head.push(`a=group:BUNDLE ${mids.join(' ')}`);
  }
  head.push('a=ice-lite', 'a=msid-semantic:WMS *');
  return { sdp: `${[...head, ...body].join('\r\n')}\r\n`, media };
}

module.exports = { buildAnswer, videoCodecOrder, answeredDirection };
