'use strict';
// One socket.io connection to the conference server (Engine.IO 4 over a WebSocket, the default
// namespace): requests with acknowledgements, server events, pings answered, the close.
const WebSocket = require('ws');

class Link {
  // service: { conferencePort, ca } (the CA's PEM bytes).
  constructor(service) {
    this.ws = new WebSocket(`wss://127.0.0.1:${service.conferencePort}/socket.io/?EIO=4&transport=websocket`,
      { ca: service.ca });
    this.acks = new Map();
    this.events = [];
    this.waiters = [];
    this.nextAck = 1;
    this.closed = new Promise((resolve) => this.ws.on('close', (code) => resolve(code)));
    this.connected = new Promise((resolve, reject) => {
      this.ws.on('error', reject);
      this.ws.on('message', (raw) => {
        const text = raw.toString();
        if (text.startsWith('0')) return this.ws.send('40');
        if (text === '2') return this.ws.send('3');
        if (text.startsWith('40')) return resolve();
        const ack = /^43(\d+)(.*)$/s.exec(text);
        if (ack) {
          const done = this.acks.get(Number(ack[1]));
          this.acks.delete(Number(ack[1]));
          if (done) done(JSON.parse(ack[2]));
          return undefined;
        }
        if (text.startsWith('42')) {
          this.events.push(JSON.parse(text.slice(2)));
          for (const w of this.waiters.splice(0)) w();
        }
        return undefined;
      });
    });
  }

  request(event, ...args) {
    const id = this.nextAck++;
    return new Promise((resolve) => {
      this.acks.set(id, resolve);
      this.ws.send(`42${id}${JSON.stringify([event, ...args])}`);
    });
  }

  async event(name) {
    for (;;) {
      const found = this.events.find(([e]) => e === name);
      if (found) return found;
      await new Promise((resolve) => this.waiters.push(resolve));
    }
  }
}

module.exports = { Link };
