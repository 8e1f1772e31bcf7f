'use strict';
// The question page's earlier questions: a page that opens later asks the room for them and gets
// each again from its own sender, and only those of its own (breakout) room.
const test = require('node:test');
const assert = require('node:assert');
const room = require('../services/conference-room');

function service() {
  const ctx = { control: { get() {}, post() {} }, onReset() {} };
  room.register(ctx);
  return ctx.conferenceRoom;
}

function connect(rooms, uid, participantId) {
  const sent = [];
  const socket = { connected: true, emit: (event, data) => sent.push([event, data]), disconnect() {} };
  const session = { socket, participantId, roomId: 'r1', uid };
  rooms.login(session, { roomId: 'r1', uid }, { participant: { nickname: uid } });
  return { session, sent };
}

// As the client sends a page's message: inside its signaling envelope.
const qa = (data) => JSON.stringify({ type: 'signaling',
  data: { to: 'others', action: 'qa', data: { id: 'qa_id', component: 'qa', data } } });
const say = (rooms, who, message) => rooms.handle(who.session, 'text', [{ message, to: 'others' }]);
const texts = (who) => who.sent.filter(([e]) => e === 'text').map(([, d]) => d);

test('a page opened later gets the questions and answers asked before it, each from its sender', () => {
  const rooms = service();
  const alice = connect(rooms, 'ualice', 'p-a');
  const bob = connect(rooms, 'ubob', 'p-b');
  const question = qa({ type: 'question', id: 'q1', content: 'Why?' });
  const answer = qa({ type: 'answer', question: 'q1', content: 'Because.' });
  assert.strictEqual(say(rooms, bob, question)[0], 'ok');
  assert.strictEqual(say(rooms, alice, answer)[0], 'ok');
  // Neither the chat's messages nor what is no JSON is kept.
  say(rooms, bob, JSON.stringify({ type: 'signaling', data: { action: 'chat', data: { id: 'chat_id', component: 'chat', data: { content: 'hi' } } } }));
  say(rooms, bob, 'not json');

  const carol = connect(rooms, 'ucarol', 'p-c');
  bob.sent.length = 0;
  alice.sent.length = 0;
  assert.strictEqual(say(rooms, carol, qa({ type: 'history' }))[0], 'ok');
  assert.deepStrictEqual(texts(carol), [
    { from: 'p-b', message: question, to: 'me' },
    { from: 'p-a', message: answer, to: 'me' },
  ]);
  // The request is nobody else's business.
  assert.deepStrictEqual(texts(bob), []);
  assert.deepStrictEqual(texts(alice), []);
});
