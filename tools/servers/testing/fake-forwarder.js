#!/usr/bin/env node
'use strict';
// Stands in for the media forwarder in the service's own tests: says it is ready, answers "open"
// (late for a session named "slow..."), "stats" and "slow" (late, so that answers pass each other),
// refuses "bad", ends on "die", reports an event for "poke" and, for "hold", the session's end as
// its consent lapses. With --silent it never says it is ready. Every request it reads goes, a JSON
// line each, to the file FAKE_FORWARDER_LOG names.
const fs = require('fs');
const readline = require('readline');
const out = (msg) => process.stdout.write(`${JSON.stringify(msg)}\n`);
const log = process.env.FAKE_FORWARDER_LOG;
if (!process.argv.includes('--silent')) out({ event: 'ready', port: 5000, fingerprint: 'sha-256 AA:BB', args: process.argv.slice(2) });
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (log) fs.appendFileSync(log, `${line}\n`);
  const msg = JSON.parse(line);
  const opened = { id: msg.id, ok: true, ufrag: `u-${msg.session}`, pwd: 'p'.repeat(22) };
  if (msg.op === 'open') setTimeout(() => out(opened), String(msg.session).startsWith('slow') ? 200 : 0);
  else if (msg.op === 'stats') {
    out({ id: msg.id, ok: true, sessions: [{ session: 'pub1', state: 'connected' }],
      feeds: [{ feed: 'pub1:video', frames: 12, width: 320, height: 180 }, { feed: 'pub1:audio', audioBlocks: 50, audioRms: 900 }] });
  } else if (msg.op === 'slow') setTimeout(() => out({ id: msg.id, ok: true, slow: true }), 200);
  else if (msg.op === 'bad') out({ id: msg.id, ok: false, error: 'no such session' });
  else if (msg.op === 'poke') {
    process.stdout.write('not json\n');
    out({ event: 'energy', feed: msg.feed, loudest: 7 });
  } else if (msg.op === 'hold') {
    out({ id: msg.id, ok: true, on: msg.on });
    if (msg.on) out({ event: 'closed', session: msg.session, reason: 'consent' });
  } else if (msg.op === 'die') process.exit(3);
}).on('close', () => process.exit(0));
