'use strict';
// What the service reads of a session description: each media section as an answer needs it,
// and the BUNDLE groups.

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

module.exports = { sections, bundleGroups };
