'use strict';
// The meeting server refuses a call whose meeting token is unknown or expired with the user
// centre's codes, which clients show as an authorisation error and an expired token.
const test = require('node:test');
const assert = require('node:assert');
const { CONFERENCE: CONF, service, rest } = require('../testing/meeting-service');

test('a join with an unknown or expired meeting token, or a bad MAC or nonce, is refused with the user centre\'s code', async () => {
  const svc = await service();
  try {
    svc.ctx.store.meetingTokens.set('mt-old', { uid: 'ubob', userId: '100002', expireTime: Date.now() - 1000 });
    const join = { plat: 'linux', from_device_detail: 'test', mute: 0, video: 0, if_v4: 1 };
    // Before a meeting token is issued the header carries a user-centre MAC authorization.
    svc.ctx.store.ucTokens = svc.ctx.store.ucTokens || new Map();
    svc.ctx.store.ucTokens.set('uc-bob', { userId: '100002', macKey: 'k', expiresAtMs: Date.now() + 3600000 });
    const nonce = `${Date.now()}:abcd1234`;
    for (const [token, code] of [['mt-unknown', 'UC/AUTH_INVALID_TOKEN'], ['mt-old', 'UC/AUTH_TOKEN_EXPIRED'],
      [`MAC id="uc-bob",nonce="${nonce}",mac="not-the-mac"`, 'UC/MAC_SIGN_INVALID'],
      ['MAC id="uc-bob",nonce="0:abcd1234",mac="x"', 'UC/NONCE_INVALID'],
      ['MAC id="uc-bob",nonce="soon",mac="x"', 'UC/NONCE_INVALID']]) {
      const r = await rest(svc, token, 'POST', `/v2/api/conferences/${CONF}/adds`, join);
      assert.deepStrictEqual([r.status, r.body.code], [401, code], token);
    }
  } finally {
    svc.stop();
  }
});
