'use strict';
// A redirect of any method with a chosen status, for the clients' redirect rules:
// /hop?code=307&to=<url> answers code (301, 302, 303, 307 or 308) with Location: to.
function register(ctx) {
  ctx.app.all('/hop', (req, res) => {
    const code = [301, 302, 303, 307, 308].includes(Number(req.query.code)) ? Number(req.query.code) : 302;
    if (typeof req.query.to !== 'string') return res.status(400).json({ code: 'NO_TARGET', message: 'to is missing' });
    res.redirect(code, req.query.to);
  });
}

module.exports = { register };
