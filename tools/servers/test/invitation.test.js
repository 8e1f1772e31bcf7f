'use strict';
// The meeting server's invitation: the number to type and the link to follow are in it, and a
// name cannot inject markup into the HTML form.
const test = require('node:test');
const assert = require('node:assert');
const { invitation } = require('../services/meeting');

test('the invitation holds who invites, the meeting, its number and the join link', () => {
  const conf = { conference_id: '123456789', name: "Alice's class" };
  const url = 'https://127.0.0.1:18441/j/123456789';
  const text = invitation(conf, 'Alice', url, false);
  assert.match(text, /Alice invites you to Alice's class/);
  assert.match(text, /Meeting number: 123-456-789/);
  assert.match(text, /Join link: https:\/\/127\.0\.0\.1:18441\/j\/123456789/);
  const html = invitation(conf, 'Alice', url, true);
  assert.match(html, /123-456-789/);
  assert.match(html, new RegExp(`<a href="${url.replace(/[./]/g, '\\$&')}">`));
});

test('numbers are grouped as the client groups them', () => {
  for (const [id, shown] of [['12345678', '123-456-78'], ['12345', '123-45'], ['123', '123']]) {
    assert.match(invitation({ conference_id: id, name: 'm' }, 'a', 'u', false), new RegExp(`Meeting number: ${shown}\n`));
  }
});

test('markup in a name or a meeting title is shown, not run', () => {
  const html = invitation({ conference_id: '123456789', name: '<img src=x onerror=alert(1)>' }, '"><b>', 'u', true);
  assert.doesNotMatch(html, /<img|"><b>/);
  assert.match(html, /&#60;img/);
});

test('a conference says when it was made and begins in milliseconds since the epoch', () => {
  const { newConference, conferenceJson } = require('../services/meeting');
  const ctx = { store: { conferences: new Map() } };
  const before = Date.now();
  const conf = conferenceJson(newConference(ctx, { uid: 'u-a', tenant_id: 't', nick_name: 'A' }, { name: 'm' }));
  const after = Date.now();
  for (const key of ['create_time', 'begin_time']) {
    assert.match(conf[key], /^\d+$/, key);
    assert.ok(Number(conf[key]) >= before && Number(conf[key]) <= after, key);
  }
  assert.strictEqual(Number(conf.end_time) - Number(conf.begin_time), conf.duration * 1000);
});
