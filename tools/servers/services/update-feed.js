'use strict';
// The software-update feed (an appcast) and the package it announces. Empty until a test or a
// person publishes a version; then the feed names a real Debian package, made here with dpkg-deb
// from a stub, with its size and SHA-256. A feed of its own per channel
// (/update/c/<channel>/appcast.xml) lets a test publish without other tests' clients seeing it.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const accounts = require('../lib/accounts');

const CHANNEL = /^[a-z0-9-]{1,40}$/;
const VERSION = /^[0-9]{1,6}(\.[0-9]{1,6}){0,3}$/;

function escapeXml(text) {
  return String(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' }[c]));
}

// A package that installs one text file: enough for the client to fetch, check and hand over.
function buildPackage(dir, version) {
  const root = path.join(dir, `root-${version}`);
  fs.rmSync(root, { recursive: true, force: true });
  fs.mkdirSync(path.join(root, 'DEBIAN'), { recursive: true });
  fs.mkdirSync(path.join(root, 'usr', 'share', 'doc', 'zuvmeeting-update'), { recursive: true });
  fs.writeFileSync(path.join(root, 'DEBIAN', 'control'),
    `Package: zuvmeeting-update\nVersion: ${version}\nArchitecture: all\n` +
    'Maintainer: ZUVMeeting test service <nobody@localhost>\n' +
    'Description: stand-in update of the local meeting service\n');
  fs.writeFileSync(path.join(root, 'usr', 'share', 'doc', 'zuvmeeting-update', 'README'),
    `ZUVMeeting ${version}, published by the local meeting service.\n`);
  const file = path.join(dir, `zuvmeeting_${version}_all.deb`);
  execFileSync('dpkg-deb', ['--root-owner-group', '-Zgzip', '--build', root, file], { stdio: ['ignore', 'ignore', 'pipe'] });
  fs.rmSync(root, { recursive: true, force: true });
  const bytes = fs.readFileSync(file);
  return { file, name: path.basename(file), length: bytes.length,
    sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
}

function register(ctx) {
  const { app, control, stateDir } = ctx;
  const channels = new Map();  // '' is the default feed

  const prefix = (channel) => `${ctx.hosts[0].base}/update${channel ? `/c/${channel}` : ''}`;

  function sendFeed(channel, res) {
    const c = channels.get(channel);
    let item = '';
    if (c) {
      const v = escapeXml(c.version);
      item = `<item><title>ZUVMeeting ${v}</title><link>${ctx.hosts[0].base}/portal/</link>` +
        `<enclosure url="${escapeXml(`${prefix(channel)}/${c.pkg.name}`)}" sparkle:version="${v}" ` +
        `sparkle:shortVersionString="${v}" length="${c.length}" zuv:sha256="${escapeXml(c.sha256)}" ` +
        'type="application/vnd.debian.binary-package"/></item>';
    }
    res.set('Cache-Control', 'no-store').type('application/xml').send('<?xml version="1.0" encoding="utf-8"?>' +
      '<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" ' +
      'xmlns:zuv="urn:zuvmeeting:update">' +
      `<channel><title>ZUVMeeting</title>${item}</channel></rss>`);
  }

  function sendPackage(channel, name, res) {
    const c = channels.get(channel);
    if (!c || c.pkg.name !== name) return res.status(404).end();
    res.type('application/vnd.debian.binary-package').sendFile(c.pkg.file);
  }

  for (const feed of ['appcast.xml', 'appcast-arm64.xml']) {
    app.get(`/update/${feed}`, (req, res) => sendFeed('', res));
    app.get(`/update/c/:channel/${feed}`, (req, res) => sendFeed(req.params.channel, res));
  }
  app.get('/update/c/:channel/:name', (req, res) => sendPackage(req.params.channel, req.params.name, res));
  app.get('/update/:name', (req, res) => sendPackage('', req.params.name, res));

  // {"version": "999.1"} publishes it (any other version text: none); "channel" names a feed of its
  // own; "sha256" and "length" replace what the feed states about the package, for tests of a
  // package that does not match its feed. Answers what the feed now states.
  control.post('/update/version', accounts.readBody, (req, res) => {
    const b = req.jsonBody || {};
    const channel = typeof b.channel === 'string' && CHANNEL.test(b.channel) ? b.channel : '';
    if (typeof b.version !== 'string' || !VERSION.test(b.version)) {
      channels.delete(channel);
      return res.json({ version: null });
    }
    const dir = path.join(stateDir, 'update', channel || '_');
    fs.mkdirSync(dir, { recursive: true });
    let pkg;
    try {
      pkg = buildPackage(dir, b.version);
    } catch (e) {
      return res.status(500).json({ code: 'PACKAGE', message: `dpkg-deb failed: ${e.message}` });
    }
    const entry = { version: b.version, pkg,
      length: Number.isInteger(b.length) ? b.length : pkg.length,
      sha256: typeof b.sha256 === 'string' ? b.sha256 : pkg.sha256 };
    channels.set(channel, entry);
    res.json({ version: entry.version, url: `${prefix(channel)}/${pkg.name}`, length: pkg.length,
      sha256: pkg.sha256, feedLength: entry.length, feedSha256: entry.sha256 });
  });

  ctx.onReset(() => channels.clear());
}

module.exports = { register };
