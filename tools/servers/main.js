'use strict';
// The local meeting service: REST route hosts, portal, socket.io conference server and a
// control endpoint for tests, all on 127.0.0.1. Endpoints live in services/*.js.
const fs = require('fs');
const path = require('path');
const https = require('https');
const http = require('http');
const express = require('express');
const { Server } = require('socket.io');
const frame = require('./lib/frame');

const FIXED = { rest: [18441, 18442, 18443], conference: 18450, control: 18460 };

function parseArgs(argv) {
  const args = { freePorts: false, restHosts: 3, stateDir: null, infoFile: null, caDir: null, forwarder: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--free-ports') args.freePorts = true;
    else if (a === '--state-dir') args.stateDir = argv[++i];
    else if (a === '--info-file') args.infoFile = argv[++i];
    else if (a === '--ca-dir') args.caDir = argv[++i];
    else if (a === '--forwarder') args.forwarder = argv[++i];
    else if (a === '--rest-hosts') args.restHosts = Math.max(1, parseInt(argv[++i], 10) || 3);
    else if (a === '--help') {
      console.log('usage: node main.js [--free-ports] [--state-dir DIR] [--ca-dir DIR] [--info-file FILE] [--rest-hosts N] ' +
        '[--forwarder PATH]');
      process.exit(0);
    } else {
      console.error(`unknown argument: ${a}`);
      process.exit(2);
    }
  }
  return args;
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server.address().port));
  });
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const stateDir = path.resolve(args.stateDir || frame.defaultStateDir());
  fs.mkdirSync(stateDir, { recursive: true, mode: 0o700 });
  const tls = frame.ensureCertificates(stateDir, args.caDir ? path.resolve(args.caDir) : stateDir);
  const log = new frame.EventLog(path.join(stateDir, 'requests.jsonl'));
  const faults = new frame.Faults();

  const app = express();
  app.disable('x-powered-by');
  const restServers = [];
  for (let i = 0; i < (args.freePorts ? args.restHosts : FIXED.rest.length); i++) {
    restServers.push(https.createServer({ key: tls.key, cert: tls.cert }, app));
  }
  const restPorts = [];
  for (let i = 0; i < restServers.length; i++) {
    restPorts.push(await listen(restServers[i], args.freePorts ? 0 : FIXED.rest[i]));
  }
  const hosts = restPorts.map((port) => ({ port, base: `https://127.0.0.1:${port}` }));
  // A connection lost before its request could be read leaves no request: its reason is kept.
  restServers.forEach((server, host) => server.on('tlsClientError', (err) =>
    log.add({ kind: 'connection', host, message: String((err && (err.code || err.message)) || err) })));

  app.use((req, res, next) => {
    req.hostIndex = restPorts.indexOf(req.socket.localPort);
    next();
  });
  app.use(frame.bodyReader);
  app.use((req, res, next) => {
    log.add({ kind: 'http', host: req.hostIndex, method: req.method, url: req.originalUrl,
      headers: req.headers, body: frame.loggedBody(req) });
    const rule = faults.match(req);
    // A late answer is the real one, given after the delay (a slow server, not a broken one).
    if (rule && rule.kind === 'late') return setTimeout(next, Math.min(Number(rule.delayMs) || 0, 60000));
    if (rule) return frame.applyFault(rule, req, res);
    next();
  });

  const conferenceServer = https.createServer({ key: tls.key, cert: tls.cert });
  const io = new Server(conferenceServer, { serveClient: false });
  const conferencePort = await listen(conferenceServer, args.freePorts ? 0 : FIXED.conference);

  const controlApp = express();
  controlApp.use(express.json({ limit: '10mb' }));
  const control = express.Router();
  control.get('/health', (req, res) => res.json({ ok: true }));
  control.get('/log', (req, res) => res.json(log.since(parseInt(req.query.since, 10) || 0)));
  control.get('/faults', (req, res) => res.json(faults.list()));
  control.post('/faults', (req, res) => res.json({ id: faults.add(req.body || {}) }));
  control.post('/reset', (req, res) => {
    faults.clear();
    for (const hook of ctx.resetHooks) hook();
    res.json({ ok: true });
  });
  controlApp.use('/control', control);
  const controlServer = http.createServer(controlApp);
  const controlPort = await listen(controlServer, args.freePorts ? 0 : FIXED.control);

  const ctx = {
    app, control, io, hosts, conferencePort, caFile: tls.caFile, stateDir,
    store: {}, config: {}, resetHooks: [], forwarderPath: args.forwarder,
    log: (entry) => log.add(entry),
    onReset: (hook) => ctx.resetHooks.push(hook),
  };
  const servicesDir = path.join(__dirname, 'services');
  const modules = fs.existsSync(servicesDir) ? fs.readdirSync(servicesDir).filter((f) => f.endsWith('.js')).sort() : [];
  for (const file of modules) await require(path.join(servicesDir, file)).register(ctx);

  app.use((req, res) => res.status(404).json({ code: 'NOT_FOUND', message: `no endpoint ${req.method} ${req.path}` }));
  app.use((err, req, res, next) => { // eslint-disable-line no-unused-vars
    log.add({ kind: 'error', url: req.originalUrl, message: String(err && err.message) });
    res.status(500).json({ code: 'INTERNAL', message: 'internal error' });
  });

  const info = {
    pid: process.pid,
    stateDir,
    caFile: tls.caFile,
    restPorts,
    restBases: hosts.map((h) => h.base),
    portalBase: `${hosts[0].base}/portal/`,
    conferencePort,
    conferenceBase: `https://127.0.0.1:${conferencePort}`,
    controlPort,
    controlBase: `http://127.0.0.1:${controlPort}`,
  };
  if (args.infoFile) {
    const tmp = `${args.infoFile}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(info, null, 2));
    fs.renameSync(tmp, args.infoFile);  // readers never see half a file
  }
  console.log(`local meeting service ready: REST ${info.restBases.join(' ')}, conference ${info.conferenceBase}, ` +
    `control ${info.controlBase}, CA ${info.caFile}`);

  const stop = () => {
    for (const s of [...restServers, conferenceServer, controlServer]) s.close();
    io.close();
    if (args.infoFile) fs.rmSync(args.infoFile, { force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((error) => {
  console.error(`local meeting service failed to start: ${error.message}`);
  process.exit(1);
});
