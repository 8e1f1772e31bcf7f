'use strict';
// The media forwarder process (zuv_media_forwarder, built with the tree): one per service, started
// with it and ended with it. Requests go as JSON lines on its standard input and are matched to
// the answers by id; every line without an id is an event.
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');
const { EventEmitter } = require('events');

const BINARY = 'zuv_media_forwarder';
const START_TIMEOUT_MS = 10000;
const REQUEST_TIMEOUT_MS = 10000;

// Where the program is: the option, the environment's ZUV_MEDIA_FORWARDER, else the tree's own
// build (build/bin beside tools/). Null when none of them names a program that can run.
function findForwarder(given) {
  const tree = path.resolve(__dirname, '..', '..', '..');
  const candidates = given ? [given] : process.env.ZUV_MEDIA_FORWARDER ? [process.env.ZUV_MEDIA_FORWARDER]
    : [path.join(tree, 'build', 'bin', BINARY)];
  for (const file of candidates) {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return path.resolve(file);
    } catch (e) {
      // not there or not a program
    }
  }
  return null;
}

class Forwarder extends EventEmitter {
  constructor(file, args) {
    super();
    this.file = file;
    this.args = args;
    this.child = null;
    this.pending = new Map();
    this.nextId = 1;
    this.info = null; // its "ready" event: port, fingerprint
    this.stopping = false;
  }

  // Starts the program and waits for its "ready".
  start() {
    return new Promise((resolve, reject) => {
      const child = spawn(this.file, this.args, { stdio: ['pipe', 'pipe', 'inherit'] });
      this.child = child;
      const timer = setTimeout(() => {
        reject(new Error(`${BINARY} did not say it was ready within ${START_TIMEOUT_MS / 1000} s`));
        child.kill('SIGKILL');
      }, START_TIMEOUT_MS);
      child.on('error', (e) => {
        clearTimeout(timer);
        reject(new Error(`${BINARY} could not be started (${this.file}): ${e.message}`));
      });
      child.stdin.on('error', () => {}); // a closed pipe shows as the exit below
      readline.createInterface({ input: child.stdout }).on('line', (line) => {
        let msg;
        try {
          msg = JSON.parse(line);
        } catch (e) {
          console.error(`${BINARY}: not a JSON line: ${line.slice(0, 200)}`);
          return;
        }
        if (!msg || typeof msg !== 'object') return;
        if (msg.id !== undefined && this.pending.has(msg.id)) {
          const done = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          done(msg);
        } else if (msg.event === 'ready' && !this.info) {
          clearTimeout(timer);
          this.info = msg;
          resolve(msg);
        } else if (typeof msg.event === 'string') {
          this.emit('event', msg);
        }
      });
      child.on('exit', (code, signal) => {
        clearTimeout(timer);
        const why = signal ? `signal ${signal}` : `code ${code}`;
        for (const done of this.pending.values()) done({ ok: false, error: `${BINARY} ended (${why})` });
        this.pending.clear();
        if (!this.info) reject(new Error(`${BINARY} ended before it was ready (${why})`));
        this.child = null;
        if (!this.stopping) this.emit('exit', why);
      });
    });
  }

  // One request without an answer.
  send(op, body) {
    if (!this.child) return false;
    this.child.stdin.write(`${JSON.stringify({ op, ...body })}\n`);
    return true;
  }

  // A request and its answer ({ok: true, ...}); rejects with the program's error.
  request(op, body) {
    if (!this.child) return Promise.reject(new Error(`${BINARY} is not running`));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${BINARY} did not answer "${op}" within ${REQUEST_TIMEOUT_MS / 1000} s`));
      }, REQUEST_TIMEOUT_MS);
      this.pending.set(id, (msg) => {
        clearTimeout(timer);
        if (msg.ok) resolve(msg);
        else reject(new Error(msg.error || `${BINARY} refused "${op}"`));
      });
      this.child.stdin.write(`${JSON.stringify({ id, op, ...body })}\n`);
    });
  }

  // Ends the program with the service: its input closes, and a kill follows if it lingers.
  stop() {
    this.stopping = true;
    const child = this.child;
    if (!child) return;
    child.stdin.end();
    child.kill('SIGTERM');
    setTimeout(() => { if (this.child) child.kill('SIGKILL'); }, 2000).unref();
  }
}

module.exports = { Forwarder, findForwarder, BINARY };
