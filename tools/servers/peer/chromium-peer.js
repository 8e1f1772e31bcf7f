'use strict';
// Test peer over headless Chromium's WebRTC, with the JSON-line protocol of peer.js on
// stdin/stdout. The browser loads chromium-peer.html from a loopback HTTP server here; the
// page long-polls /next for commands and posts what it has to say to /emit.
// The first line is {"type":"ready","chromium":bool,...}: false with a reason when the
// browser did not come up, and "installed":false too when there is none (PATH, ZUV_CHROMIUM).
// An argument names another page of this folder (chromium-loopback.html for the benchmark).
// A message of the page with "cpuMark":true leaves with "cpuMs": the CPU time the browser's
// processes have used so far.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');

function emit(obj) { process.stdout.write(JSON.stringify(obj) + '\n'); }
function log(text) { process.stderr.write('[chromium-peer] ' + text + '\n'); }

function findChromium() {
  const configured = process.env.ZUV_CHROMIUM;
  if (configured) return configured;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* next */ }
    }
  }
  return null;
}

const pageName = process.argv[2] || 'chromium-peer.html';
if (!/^[a-z-]+\.html$/.test(pageName)) {
  emit({ type: 'ready', chromium: false, installed: true, reason: 'not a page of this folder: ' + pageName });
  process.exit(1);
}
const page = fs.readFileSync(path.join(__dirname, pageName));
// Scripts the pages share.
const scripts = { '/texture.js': fs.readFileSync(path.join(__dirname, 'texture.js')) };
const commands = [];
let waiting = null;  // the page's pending /next response
let browser = null;
let profileDir = null;
let ready = false;
let quitting = false;
const browserLog = [];  // the last lines only, shown when the browser fails

function deliver() {
  if (!waiting || commands.length === 0) return;
  const res = waiting;
  waiting = null;
  res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
  res.end(JSON.stringify(commands.shift()));
}

const server = http.createServer((req, res) => {
  if (req.method === 'GET' && req.url === '/') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(page);
  } else if (req.method === 'GET' && scripts[req.url]) {
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(scripts[req.url]);
  } else if (req.method === 'GET' && req.url === '/next') {
    if (waiting) { waiting.writeHead(204); waiting.end(); }
    waiting = res;
    // Bounded, so that a dead poll does not hold the command forever.
    res.setTimeout(20000, () => { if (waiting === res) { waiting = null; res.writeHead(204); res.end(); } });
    deliver();
  } else if (req.method === 'POST' && req.url === '/emit') {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => { body += chunk; });
    req.on('end', () => {
      res.writeHead(204);
      res.end();
      let msg;
      try { msg = JSON.parse(body); } catch (e) { return; }
      if (msg.type === 'log') { log('page: ' + msg.text); return; }
      if (msg.cpuMark) msg.cpuMs = browserCpuMs();
      if (msg.type === 'ready') {
        if (ready) return;
        ready = true;
        clearTimeout(startTimer);
        msg.chromium = true;
      }
      emit(msg);
    });
  } else {
    res.writeHead(404);
    res.end();
  }
});

// User and system time of every process in the browser's group (its helpers share it).
function browserCpuMs() {
  if (!browser || !browser.pid) return 0;
  const tickMs = 1000 / 100;  // USER_HZ on Linux
  let ticks = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8'); } catch (e) { continue; }
    // Fields after the command name, which may hold spaces and brackets.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== browser.pid) continue;  // pgrp
    ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
  }
  return ticks * tickMs;
}

function notReady(reason, installed = true) {
  if (ready) return;
  ready = true;
  clearTimeout(startTimer);
  emit({ type: 'ready', chromium: false, installed, reason });
}

function shutdown() {
  if (quitting) return;
  quitting = true;
  clearTimeout(startTimer);
  // The browser's helpers (renderer, zygote, crash handler) share its process group.
  const signalGroup = (signal) => { try { process.kill(-browser.pid, signal); } catch (e) { /* gone */ } };
  const finish = () => {
    if (browser) signalGroup('SIGKILL');
    if (profileDir) {
      try {
        fs.rmSync(profileDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch (e) {
        log('profile folder left behind: ' + e.message);
      }
    }
    process.exit(0);
  };
  server.close();
  if (browser && browser.pid && browser.exitCode === null && browser.signalCode === null) {
    const killer = setTimeout(finish, 3000);
    browser.on('exit', () => { clearTimeout(killer); setTimeout(finish, 100); });
    signalGroup('SIGTERM');
  } else {
    finish();
  }
}

const startTimer = setTimeout(() => {
  notReady('chromium did not load the page within 20 s');
  log('browser output:\n' + browserLog.join('\n'));
}, 20000);

const executable = findChromium();
if (!executable) {
  notReady('chromium is not installed (not on PATH, ZUV_CHROMIUM not set)', false);
} else if (!fs.existsSync(executable)) {
  notReady('ZUV_CHROMIUM names no file: ' + executable, false);
} else {
  server.listen(0, '127.0.0.1', () => {
    profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-chromium-'));
    const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
      '--autoplay-policy=no-user-gesture-required',
      // Host candidates with addresses rather than mDNS names, which our ICE agent cannot resolve.
      '--disable-features=WebRtcHideLocalIpsWithMdns',
      '--user-data-dir=' + profileDir];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    args.push('http://127.0.0.1:' + server.address().port + '/');
    browser = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    browser.stderr.setEncoding('utf8');
    browser.stderr.on('data', (text) => {
      for (const line of text.split('\n')) {
        if (!line) continue;
        browserLog.push(line);
        if (browserLog.length > 30) browserLog.shift();
      }
    });
    browser.on('error', (e) => notReady('chromium did not start: ' + e.message));
    browser.on('exit', (code, signal) => {
      if (quitting) return;
      if (!ready) {
        notReady('chromium exited (' + (signal || code) + ') before loading the page');
      } else {
        emit({ type: 'error', text: 'chromium exited (' + (signal || code) + ')' });
      }
      log('browser output:\n' + browserLog.join('\n'));
      shutdown();
    });
  });
}

const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (line) => {
  let msg;
  try {
    msg = JSON.parse(line);
  } catch (e) {
    emit({ type: 'error', text: 'bad json' });
    return;
  }
  if (msg.cmd === 'quit') { shutdown(); return; }
  commands.push(msg);
  deliver();
});
rl.on('close', shutdown);
process.on('SIGTERM', shutdown);
