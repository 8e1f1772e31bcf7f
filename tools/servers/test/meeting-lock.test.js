'use strict';
// One lock for the meeting, whether its host set it in the room or over the meeting server: a locked
// meeting takes in nobody new, with the refusal clients show as the meeting's lock; its host and
// whoever is in it already come back in; unlocked, everybody may join again.
const test = require('node:test');
const assert = require('node:assert');
const { CONFERENCE: CONF, service, rest, join, participant } = require('../testing/meeting-service');

const LOCKED = 'room is locked';
const restLock = async (svc, who, on) => (await rest(svc, who.token, 'PATCH', `/v2/api/conferences/${CONF}`,
  { conf_lock: on ? 1 : 0 })).status;
const roomLock = (svc, who, on) => svc.ctx.conferenceRoom.handle(who.session, 'updateConference', [{ lock: on }])[0];
const lockNews = (who) => who.sent.filter(([e, d]) => e === 'conference' && 'lock' in d.data).map(([, d]) => d.data.lock);

for (const [way, lock, done] of [['in the room', roomLock, 'ok'], ['over the meeting server', restLock, 200]]) {
  test(`a meeting locked ${way} refuses a new joiner, not its host or one already in, until it is unlocked`, async () => {
    const svc = await service();
    try {
      const alice = await participant(svc, 'ualice', '100001', 'p-alice');
      const bob = await participant(svc, 'ubob', '100002', 'p-bob');
      assert.strictEqual(await lock(svc, alice, true), done);
      assert.strictEqual(await lock(svc, bob, false), lock === roomLock ? 'error' : 403, 'a guest unlocked it');
      assert.deepStrictEqual(lockNews(bob), [true], 'the room was not told of the lock');
      assert.strictEqual(svc.ctx.store.conferences.get(CONF).conf_lock, 1);

      assert.deepStrictEqual(await join(svc, 'ucarol', '100003', 'p-carol'), { refused: LOCKED });
      // Bob joins again while his old link is still held, as after a dropped link; Alice as its host.
      assert.ok(!(await join(svc, 'ubob', '100002', 'p-bob2')).refused, 'one already in was refused');
      svc.ctx.conferenceRoom.dropped(alice.session, true);
      const back = await join(svc, 'ualice', '100001', 'p-alice2');
      assert.ok(!back.refused, 'the host was refused');

      assert.strictEqual(await lock(svc, back, false), done);
      assert.ok(!(await join(svc, 'ucarol', '100003', 'p-carol')).refused, 'unlocked, a joiner is still refused');
      assert.strictEqual(svc.ctx.store.conferences.get(CONF).conf_lock, 0);
    } finally {
      svc.stop();
    }
  });
}

test('a meeting locked before anybody is in opens to its host alone', async () => {
  const svc = await service();
  try {
    svc.ctx.store.conferences.get(CONF).conf_lock = 1;
    assert.deepStrictEqual(await join(svc, 'ubob', '100002', 'p-bob'), { refused: LOCKED });
    const alice = await participant(svc, 'ualice', '100001', 'p-alice');
    assert.strictEqual(svc.ctx.conferenceRoom.handle(alice.session, 'conferenceInfo', [{}])[1].room.lock, true);
    assert.deepStrictEqual(await join(svc, 'ubob', '100002', 'p-bob'), { refused: LOCKED });
    // A lock that is not a yes or no changes nothing.
    assert.strictEqual(roomLock(svc, alice, 'no'), 'error');
    assert.strictEqual(svc.ctx.store.conferences.get(CONF).conf_lock, 1);
  } finally {
    svc.stop();
  }
});
