'use strict';
// The frame of the local meeting service: test CA, request log, fault rules, servers.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const os = require('os');
const { execFileSync } = require('child_process');

function defaultStateDir() {
  const base = process.env.XDG_DATA_HOME || path.join(os.homedir(), '.local', 'share');
  return path.join(base, 'zuvmeeting-service');
}

function run(args) {
  execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

// A test CA (in caDir, the state folder unless given) and a server certificate for
// 127.0.0.1/localhost, made once. Services sharing a CA folder are trusted by one CA file.
function ensureCertificates(stateDir, caDir = stateDir) {
  const file = (name) => path.join(stateDir, name);
  const caFile = (name) => path.join(caDir, name);
  if (!fs.existsSync(caFile('ca.pem')) || !fs.existsSync(caFile('ca.key'))) {
    fs.mkdirSync(caDir, { recursive: true, mode: 0o700 });
    run(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-days', '3650',
      // A name of its own: OpenSSL finds an authority by its name, and one test CA must not
      // shadow another in the same trust store.
      '-subj', `/CN=ZUVMeeting Local Test CA ${crypto.randomBytes(4).toString('hex')}`, '-keyout', caFile('ca.key'), '-out', caFile('ca.pem'),
      '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
    fs.rmSync(file('server.pem'), { force: true });
  }
  // A server certificate from another CA (the CA folder changed) is made anew.
  if (fs.existsSync(file('server.pem'))) {
    try {
      execFileSync('openssl', ['verify', '-CAfile', caFile('ca.pem'), file('server.pem')], { stdio: 'ignore' });
    } catch (e) {
      fs.rmSync(file('server.pem'), { force: true });
    }
  }
  if (!fs.existsSync(file('server.pem')) || !fs.existsSync(file('server.key'))) {
    fs.writeFileSync(file('server.ext'),
      'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' +
      'keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n');
    run(['req', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-subj', '/CN=127.0.0.1',
      '-keyout', file('server.key'), '-out', file('server.csr')]);
    run(['x509', '-req', '-in', file('server.csr'), '-CA', caFile('ca.pem'), '-CAkey', caFile('ca.key'),
      '-CAserial', file('ca.srl'), '-CAcreateserial', '-days', '825', '-sha256', '-extfile', file('server.ext'),
      '-out', file('server.pem')]);
  }
  fs.chmodSync(caFile('ca.key'), 0o600);
  fs.chmodSync(file('server.key'), 0o600);
  return {
    caFile: caFile('ca.pem'),
    key: fs.readFileSync(file('server.key')),
    cert: fs.readFileSync(file('server.pem')),
  };
}

const SECRET_HEADERS = ['authorization', 'zuv-meeting-token', 'cookie', 'set-cookie', 'x-mox-token'];

// What goes to disk: credentials and bodies (which may carry passwords or chat) are masked.
function redacted(record) {
  const copy = { ...record };
  if (copy.headers) {
    copy.headers = { ...copy.headers };
    for (const name of SECRET_HEADERS) if (copy.headers[name] !== undefined) copy.headers[name] = '<redacted>';
  }
  if (copy.body !== undefined) copy.body = `<${String(copy.body).length} chars>`;
  return copy;
}

// Every request and event: in full in memory for tests (/control/log on loopback), and as
// JSON lines on disk with credentials and bodies masked.
class EventLog {
  constructor(file) {
    this.entries = [];
    this.stream = fs.createWriteStream(file, { flags: 'a', mode: 0o600 });
  }
  add(entry) {
    const record = { seq: this.entries.length, time: Date.now(), ...entry };
    this.entries.push(record);
    this.stream.write(JSON.stringify(redacted(record)) + '\n');
    return record;
  }
  since(seq) { return this.entries.slice(Math.max(0, seq | 0)); }
}

// Fault rules scripted by tests: the first matching rule with count left applies.
class Faults {
  constructor() { this.rules = []; this.nextId = 1; }
  add(rule) {
    const stored = { id: this.nextId++, count: -1, ...rule };
    if (stored.path) stored.regex = new RegExp(stored.path);
    this.rules.push(stored);
    return stored.id;
  }
  clear() { this.rules = []; }
  list() { return this.rules.map(({ regex, ...rule }) => rule); }
  match(req) {
    for (const rule of this.rules) {
      if (rule.count === 0) continue;
      if (rule.host !== undefined && rule.host !== req.hostIndex) continue;
      if (rule.method && rule.method.toUpperCase() !== req.method) continue;
      if (rule.regex && !rule.regex.test(req.originalUrl)) continue;
      if (rule.count > 0) rule.count -= 1;
      return rule;
    }
    return null;
  }
}

function applyFault(rule, req, res) {
  switch (rule.kind) {
    case 'status':
      res.status(rule.status || 503).json({ code: rule.code || 'FAULT', message: rule.message || 'scripted fault' });
      return;
    case 'stall':
      // Answer late (or never, without delayMs): the client's time-out must fire.
      if (rule.delayMs) setTimeout(() => res.status(rule.status || 200).json(rule.body || {}), rule.delayMs);
      return;
    case 'garbage':
      res.status(rule.status || 200).type('application/json').send(rule.body || '<<this is not json>>');
      return;
    case 'drop':
    default:
      req.socket.destroy();
  }
}

// Raw body kept for signature checks; JSON parsed when the content type says so.
function bodyReader(req, res, next) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    req.rawBody = Buffer.concat(chunks);
    req.body = {};
    const type = String(req.headers['content-type'] || '');
    if (req.rawBody.length && type.includes('json')) {
      try { req.body = JSON.parse(req.rawBody.toString('utf8')); } catch (e) { req.jsonError = e.message; }
    }
    next();
  });
  req.on('error', next);
}

function loggedBody(req) {
  if (!req.rawBody || !req.rawBody.length) return undefined;
  if (req.rawBody.length > 65536) return `<${req.rawBody.length} bytes>`;
  const type = String(req.headers['content-type'] || '');
  if (/json|text|form/.test(type)) return req.rawBody.toString('utf8');
  return `<${req.rawBody.length} bytes ${type}>`;
}

module.exports = { defaultStateDir, ensureCertificates, EventLog, Faults, applyFault, bodyReader, loggedBody };
