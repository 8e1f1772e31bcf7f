'use strict';
// A session keeps consent while its peer answers: an answer read late, because the service's one
// thread was busy forwarding a class, still counts.
const test = require('node:test');
const assert = require('node:assert');
const media = require('../services/conference-media');

async function connectedPair(Connection) {
  const options = { stunServer: ['stun.invalid', 3478], useIpv6: false, additionalHostAddresses: ['127.0.0.1'] };
  const a = new Connection(true, options);
  const b = new Connection(false, options);
  await Promise.all([a.gatherCandidates(), b.gatherCandidates()]);
  a.setRemoteParams({ usernameFragment: b.localUsername, password: b.localPassword });
  b.setRemoteParams({ usernameFragment: a.localUsername, password: a.localPassword });
  for (const c of a.localCandidates.filter((x) => x.host === '127.0.0.1')) await b.addRemoteCandidate(c);
  for (const c of b.localCandidates.filter((x) => x.host === '127.0.0.1')) await a.addRemoteCandidate(c);
  await Promise.all([a.addRemoteCandidate(undefined), b.addRemoteCandidate(undefined)]);
  await Promise.all([a.connect(), b.connect()]);
  return [a, b];
}

test('a consent answer read 1.5 s after its check is counted', { timeout: 30000 }, async () => {
  const { Connection } = media.werift();
  const [a, b] = await connectedPair(Connection);
  try {
    const pair = a.nominated;
    assert.ok(pair, 'the pair connected');
    // a's next consent check goes out 4-6 s after connecting; b's answer to it is read 1.5 s
    // later, as a class's forwarding holds the thread before it gets to the socket.
    let check = null;
    let held = false;
    const request = pair.protocol.request.bind(pair.protocol);
    pair.protocol.request = (message, ...rest) => {
      if (!check) check = message.transactionIdHex;
      return request(message, ...rest);
    };
    for (const protocol of b.protocols) {
      const sendStun = protocol.sendStun.bind(protocol);
      protocol.sendStun = (message, ...rest) => {
        if (!check || message.transactionIdHex !== check) return sendStun(message, ...rest);
        held = true;
        return new Promise((resolve) => setTimeout(() => resolve(sendStun(message, ...rest)), 1500));
      };
    }
    const before = pair.responsesReceived;
    const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    for (let i = 0; i < 80 && !held; i++) await wait(100);
    assert.ok(held, 'no consent check was answered');
    for (let i = 0; i < 30 && pair.responsesReceived === before; i++) await wait(100);
    assert.ok(pair.responsesReceived > before, 'the answer to the held-up check did not count');
  } finally {
    await Promise.all([a.close(), b.close()]);
  }
});
