'use strict';
// The forwarder process as the service drives it: started and waited for, answers matched to
// their requests when they come out of order, refusals and an ended program reported to the
// asker, events passed on, a missing program named.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { Forwarder, findForwarder } = require('../lib/forwarder');

const FAKE = path.join(__dirname, '..', 'testing', 'fake-forwarder.js');

test('answers go to their own requests, events to the listener, refusals and an ended program to the asker', async () => {
  const f = new Forwarder(FAKE, ['--address', '127.0.0.1']);
  const ready = await f.start();
  assert.strictEqual(ready.port, 5000);
  assert.deepStrictEqual(ready.args, ['--address', '127.0.0.1']);
  const events = [];
  f.on('event', (e) => events.push(e));
  const [slow, open] = await Promise.all([f.request('slow', {}), f.request('open', { session: 's1' })]);
  assert.strictEqual(slow.slow, true);
  assert.strictEqual(open.ufrag, 'u-s1');
  await assert.rejects(f.request('bad', {}), /no such session/);
  f.send('poke', { feed: 'x:audio' });
  await f.request('open', { session: 's2' }); // the event and a line that is not JSON came before
  assert.deepStrictEqual(events, [{ event: 'energy', feed: 'x:audio', loudest: 7 }]);
  const exited = new Promise((resolve) => f.once('exit', resolve));
  const pending = f.request('slow', {});
  f.send('die', {});
  await assert.rejects(pending, /ended \(code 3\)/);
  assert.strictEqual(await exited, 'code 3');
  await assert.rejects(f.request('open', {}), /not running/);
});

test('a program that never says it is ready, or cannot run, fails the start', async () => {
  await assert.rejects(new Forwarder('/nonexistent/zuv_media_forwarder', []).start(), /could not be started/);
  const silent = new Forwarder(FAKE, ['--silent']);
  const started = silent.start();
  silent.stop();
  await assert.rejects(started, /ended before it was ready/);
});

test('the program is found from the option, the environment, or not at all', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-forwarder-'));
  const notRunnable = path.join(dir, 'plain');
  fs.writeFileSync(notRunnable, '');
  assert.strictEqual(findForwarder(FAKE), FAKE);
  assert.strictEqual(findForwarder(notRunnable), null);
  assert.strictEqual(findForwarder(dir), null, 'a folder is no program');
  const saved = process.env.ZUV_MEDIA_FORWARDER;
  try {
    process.env.ZUV_MEDIA_FORWARDER = FAKE;
    assert.strictEqual(findForwarder(null), FAKE);
  } finally {
    if (saved === undefined) delete process.env.ZUV_MEDIA_FORWARDER;
    else process.env.ZUV_MEDIA_FORWARDER = saved;
  }
});

test('the service does not start without its forwarder, and says why', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuv-noforwarder-'));
  const run = spawnSync(process.execPath, [path.join(__dirname, '..', 'main.js'), '--free-ports', '--state-dir', dir,
    '--info-file', path.join(dir, 'info.json'), '--forwarder', path.join(dir, 'missing')], { encoding: 'utf8', timeout: 30000 });
  assert.strictEqual(run.status, 1, run.stderr);
  assert.match(run.stderr, /media forwarder zuv_media_forwarder was not found/);
  assert.ok(!fs.existsSync(path.join(dir, 'info.json')));
});
