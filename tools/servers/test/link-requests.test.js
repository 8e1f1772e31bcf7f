'use strict';
// A live viewer's request to link in: it reaches only the hosts of the conference's room, only
// while the host keeps the link open; the host's answer needs a request still waiting (or, a reject,
// one he admitted); a withdrawal and the link's closing end it.
const test = require('node:test');
const assert = require('node:assert');
const { service, joined } = require('../testing/meeting-routes');

function meetingOf() {
  const s = service();
  const alice = s.ctx.store.users.get('ualice');
  const bob = s.ctx.store.users.get('ubob');
  const made = s.call('control', 'post', '/meeting/conferences', { body: { host_uid: 'ualice', name: 'Live' } });
  const id = made.body.conference_id;
  const host = joined(s.ctx, 'ualice', 'p-a', `room-${id}`);
  const guest = joined(s.ctx, 'ucarol', 'p-c', `room-${id}`);
  const setLink = (v) => s.call('app', 'patch', '/v2/api/conferences/:id',
    { params: { id }, body: { extend_json: { if_link: v } }, user: alice });
  const apply = (uid = 'ubob') => s.call('control', 'post', '/meeting/link/apply', { body: { conference_id: id, uid } });
  const answer = (cmd, uid = 'ubob', by = alice, bid = 1) => s.call('app', 'post', '/v2/api/conferences/:id/commands',
    { params: { id }, user: by, body: { cmd, data: { uid, user_id: '100002', account_type: 'org', user_name: 'Bob', extend: { bid } } } });
  const requests = () => s.call('control', 'get', '/meeting/link/requests/:id', { params: { id } }).body;
  return { s, id, alice, bob, host, guest, setLink, apply, answer, requests };
}

test('a request waits for the open link and reaches the hosts alone, with the viewer\'s account', () => {
  const m = meetingOf();
  assert.strictEqual(m.apply().status, 409); // the link is closed at first
  assert.strictEqual(m.setLink(1).status, 200);
  const first = m.apply();
  assert.strictEqual(first.status, 200);
  assert.strictEqual(first.body.sent, 1);
  const [link] = m.host.news('link');
  assert.deepStrictEqual(link, { uid: 'ubob', user_id: m.bob.user_id, account_type: m.bob.account_type,
    user_name: m.bob.nick_name, avatar_url: '', extend: { bid: first.body.bid } });
  assert.deepStrictEqual(m.guest.news('link'), []);
  // Asking again keeps the one request.
  assert.strictEqual(m.apply().body.bid, first.body.bid);
  assert.strictEqual(m.requests().length, 1);
  assert.strictEqual(m.s.call('control', 'post', '/meeting/link/apply', { body: { conference_id: m.id, uid: 'u-nobody' } }).status, 404);
  assert.strictEqual(m.s.call('control', 'post', '/meeting/link/apply', { body: { conference_id: '1', uid: 'ubob' } }).status, 404);
});

test('the host answers a waiting request once; a withdrawn or closed one cannot be answered', () => {
  const m = meetingOf();
  m.setLink(1);
  m.apply();
  assert.strictEqual(m.answer('accept', 'ubob', m.bob).status, 403); // only the host admits
  assert.strictEqual(m.answer('accept').status, 200);
  assert.strictEqual(m.requests()[0].state, 'accepted');
  assert.strictEqual(m.answer('accept').status, 404); // answered already
  assert.strictEqual(m.answer('accept', 'ucarol').status, 404); // never asked

  m.apply('ucarol');
  assert.strictEqual(m.s.call('control', 'post', '/meeting/link/withdraw', { body: { conference_id: m.id, uid: 'ucarol' } }).status, 200);
  assert.deepStrictEqual(m.host.news('unlink').map((d) => d.uid), ['ucarol']);
  assert.strictEqual(m.answer('accept', 'ucarol').status, 404);

  m.apply('ucarol');
  m.setLink(0);
  assert.strictEqual(m.requests().find((r) => r.uid === 'ucarol').state, 'closed');
  assert.strictEqual(m.answer('reject', 'ucarol').status, 404);
  const conf = m.s.call('control', 'get', '/meeting/conferences/:id', { params: { id: m.id } }).body;
  assert.deepStrictEqual(conf.applications.map((a) => a.cmd), ['accept']);
});

test('an answer names the request it answers: one to a withdrawn request leaves the newer one waiting', () => {
  const m = meetingOf();
  m.setLink(1);
  const first = m.apply().body.bid;
  m.s.call('control', 'post', '/meeting/link/withdraw', { body: { conference_id: m.id, uid: 'ubob' } });
  const second = m.apply().body.bid;
  assert.notStrictEqual(second, first);
  // The host's row of the first request, answered late (its countdown's reject, say).
  assert.strictEqual(m.answer('reject', 'ubob', m.alice, first).status, 404);
  assert.strictEqual(m.requests().find((r) => r.bid === second).state, 'waiting');
  assert.strictEqual(m.answer('accept', 'ubob', m.alice, second).status, 200);
  assert.strictEqual(m.requests().find((r) => r.bid === second).state, 'accepted');
});

test('the host takes an admission back by rejecting its request: the viewer who did not come in time', () => {
  const cases = [
    // [the reject's bid, its status, the request's state after it]
    [1, 200, 'rejected'],
    [2, 404, 'accepted'], // another request's
  ];
  for (const [bid, status, state] of cases) {
    const m = meetingOf();
    m.setLink(1);
    m.apply();
    assert.strictEqual(m.answer('accept').status, 200);
    assert.strictEqual(m.answer('reject', 'ubob', m.alice, bid).status, status, `bid ${bid}`);
    assert.strictEqual(m.requests()[0].state, state, `bid ${bid}`);
    // Taken back once: neither answer takes it again.
    if (status === 200) assert.deepStrictEqual(['reject', 'accept'].map((cmd) => m.answer(cmd).status), [404, 404]);
    const conf = m.s.call('control', 'get', '/meeting/conferences/:id', { params: { id: m.id } }).body;
    assert.deepStrictEqual(conf.applications.map((a) => a.cmd), status === 200 ? ['accept', 'reject'] : ['accept']);
  }
});

test('the room hears the link\'s status when it changes: 1 open, 0 closed', () => {
  const m = meetingOf();
  const heard = () => [m.host, m.guest].map((p) => p.news('changeLink'));
  assert.strictEqual(m.setLink(1).status, 200);
  assert.deepStrictEqual(heard(), [[{ status: 1 }], [{ status: 1 }]]);
  // No change, no news: opening it again, or a change that leaves the link out.
  m.setLink(1);
  assert.strictEqual(m.s.call('app', 'patch', '/v2/api/conferences/:id',
    { params: { id: m.id }, body: { name: 'Renamed', extend_json: {} }, user: m.alice }).status, 200);
  assert.deepStrictEqual(heard(), [[{ status: 1 }], [{ status: 1 }]]);
  m.setLink(0);
  assert.deepStrictEqual(heard(), [[{ status: 1 }, { status: 0 }], [{ status: 1 }, { status: 0 }]]);
  // A refused change tells nobody.
  assert.strictEqual(m.s.call('app', 'patch', '/v2/api/conferences/:id',
    { params: { id: m.id }, body: { extend_json: { if_link: 1 } }, user: m.bob }).status, 403);
  assert.strictEqual(heard()[0].length, 2);
});

test('one who takes the host role hears the requests still waiting, and may answer them', () => {
  const m = meetingOf();
  const carol = m.s.ctx.store.users.get('ucarol');
  m.setLink(1);
  const waiting = m.apply().body.bid;
  m.apply('udave');
  m.s.call('control', 'post', '/meeting/link/withdraw', { body: { conference_id: m.id, uid: 'udave' } });
  assert.strictEqual(m.answer('accept', 'ucarol', carol, waiting).status, 403, 'not host yet');
  assert.deepStrictEqual(m.guest.news('link'), []);
  // Alice hands the meeting to Carol: the waiting request is hers now, the withdrawn one is not.
  const handed = m.s.ctx.conferenceRoom.handle(m.host.session, 'participant-control', [{ operation: 'setPresenter', id: 'p-c' }]);
  assert.strictEqual(handed[0], 'ok');
  assert.deepStrictEqual(m.guest.news('link').map((d) => [d.uid, d.extend.bid]), [['ubob', waiting]]);
  assert.strictEqual(m.answer('accept', 'ubob', carol, waiting).status, 200);
  // Handed back with nothing waiting, or with the link closed, Alice hears no request again.
  const before = m.host.news('link').length;
  m.s.ctx.conferenceRoom.handle(m.guest.session, 'participant-control', [{ operation: 'setPresenter', id: 'p-a' }]);
  m.apply('udave');
  m.setLink(0);
  m.s.ctx.conferenceRoom.handle(m.host.session, 'participant-control', [{ operation: 'setPresenter', id: 'p-c' }]);
  assert.strictEqual(m.host.news('link').length, before + 1, 'only Dave\'s own request, while she hosted');
  assert.strictEqual(m.guest.news('link').length, 1);
});

test('a host whose link was down when a viewer asked hears the request once he is back', async () => {
  const m = meetingOf();
  m.setLink(1);
  m.s.ctx.conferenceRoom.dropped(m.host.session, false);
  const asked = m.apply();
  assert.strictEqual(asked.body.sent, 0, 'no host with a live link');
  assert.ok(m.s.ctx.conferenceRoom.relogin(m.host.session));
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(m.host.news('link').map((d) => [d.uid, d.extend.bid]), [['ubob', asked.body.bid]]);
  assert.deepStrictEqual(m.guest.news('link'), [], 'a guest hears none');
  // Answered, nothing waits: his next return brings no request.
  assert.strictEqual(m.answer('accept', 'ubob', m.alice, asked.body.bid).status, 200);
  m.s.ctx.conferenceRoom.dropped(m.host.session, false);
  m.s.ctx.conferenceRoom.relogin(m.host.session);
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(m.host.news('link').length, 1);
});
