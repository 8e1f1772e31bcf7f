'use strict';
// Endpoints for the HTTP client, downloader and analytics tests: echoes, compressed bodies,
// stalls, redirects, named downloads and transfers that break off half way.
const crypto = require('crypto');
const zlib = require('zlib');

function readBody(req) {
  return new Promise((resolve, reject) => {
    if (Buffer.isBuffer(req.rawBody)) return resolve(req.rawBody);
    if (req._body || req.readableEnded) {
      // an earlier parser took the stream; give back what it kept
      const b = req.body;
      if (Buffer.isBuffer(b)) return resolve(b);
      if (typeof b === 'string') return resolve(Buffer.from(b));
      return resolve(Buffer.from(b === undefined ? '' : JSON.stringify(b)));
    }
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function pattern(size, seed) {
  const buf = Buffer.alloc(size);
  for (let i = 0; i < size; i++) buf[i] = (i * 31 + seed) & 0xff;
  return buf;
}

// A w x h RGB PNG of one colour, written by hand (no image package needed).
function solidPng(w, h, rgb) {
  const crcTable = [];
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  const row = Buffer.alloc(1 + w * 3);
  for (let x = 0; x < w; x++) row.set(rgb, 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: h }, () => row));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

function intParam(v, dflt, max) {
  const n = Number.parseInt(v, 10);
  if (!Number.isFinite(n) || n < 0) return dflt;
  return Math.min(n, max);
}

function register(ctx) {
  const { app, control, store } = ctx;
  const state = (store.httptest = store.httptest || { flaky: {}, analytics: [] });
  const MAX = 96 * 1024 * 1024;

  app.all('/httptest/echo', async (req, res) => {
    const body = await readBody(req);
    const headers = [];
    for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    const out = {
      method: req.method,
      url: req.originalUrl,
      headers,
      bodyLength: body.length,
      bodySha256: crypto.createHash('sha256').update(body).digest('hex'),
      body: body.length <= 4096 ? body.toString('utf8') : null,
      host: req.hostIndex,
    };
    if ((req.headers['content-encoding'] || '').toLowerCase() === 'gzip') {
      try {
        const plain = zlib.gunzipSync(body);
        out.decoded = plain.toString('utf8');
        out.decodedLength = plain.length;
      } catch (e) {
        return res.status(400).json({ error: 'body is not gzip' });
      }
    }
    res.json(out);
  });

  app.get('/httptest/status/:code', (req, res) => {
    const code = intParam(req.params.code, 500, 599);
    res.status(code < 200 ? 500 : code).type('text/plain').send(`status ${code}`);
  });

  app.get('/httptest/dup', (req, res) => {
    res.setHeader('X-Dup', ['one', 'two']);
    res.type('text/plain').send('dup');
  });

  app.get('/httptest/stall', (req, res) => {
    const ms = intParam(req.query.ms, 5000, 120000);
    const timer = setTimeout(() => res.type('text/plain').send('late'), ms);
    res.on('close', () => clearTimeout(timer));
  });

  // /httptest/redirect/3 -> .../2 -> .../1 -> .../0 (200); ?to=<url> redirects there once;
  // ?ms=<n> makes every hop answer n ms late.
  app.get('/httptest/redirect/:n', (req, res) => {
    const answer = () => {
      if (typeof req.query.to === 'string') return res.redirect(302, req.query.to);
      const n = intParam(req.params.n, 0, 1000);
      if (n === 0) return res.type('text/plain').send('arrived');
      const rest = req.originalUrl.includes('?') ? req.originalUrl.slice(req.originalUrl.indexOf('?')) : '';
      res.redirect(302, `/httptest/redirect/${n - 1}${rest}`);
    };
    const ms = intParam(req.query.ms, 0, 120000);
    if (!ms) return answer();
    const timer = setTimeout(answer, ms);
    res.on('close', () => clearTimeout(timer));
  });

  // /httptest/image.png?w=&h=&r=&g=&b= (the preview appends "&size=960", which is ignored)
  app.get('/httptest/image.png', (req, res) => {
    const w = Math.max(1, intParam(req.query.w, 64, 4096));
    const h = Math.max(1, intParam(req.query.h, 48, 4096));
    const rgb = [intParam(req.query.r, 200, 255), intParam(req.query.g, 60, 255), intParam(req.query.b, 60, 255)];
    res.type('image/png').send(solidPng(w, h, rgb));
  });

  app.get('/httptest/loop', (req, res) => res.redirect(302, '/httptest/loop'));

  app.get('/httptest/gzip', (req, res) => {
    const text = typeof req.query.text === 'string' ? req.query.text : 'compressed answer';
    res.setHeader('Content-Encoding', 'gzip');
    res.type('text/plain').send(zlib.gzipSync(Buffer.from(text)));
  });

  // A named download: size bytes of a seeded pattern, the name in Content-Disposition
  // (?disposition= gives the raw header value instead, ?none=1 leaves it out).
  app.get('/httptest/download/:name', (req, res) => {
    const size = intParam(req.query.size, 1024, MAX);
    const seed = intParam(req.query.seed, 7, 255);
    if (typeof req.query.disposition === 'string') res.setHeader('Content-Disposition', req.query.disposition);
    else if (!req.query.none) res.setHeader('Content-Disposition', `attachment; filename=${req.params.name}`);
    res.type('application/octet-stream').send(pattern(size, seed));
  });

  // Announces size bytes and breaks the connection after `at` of them.
  function cut(res, size, at, seed) {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(size) });
    res.write(pattern(size, seed).subarray(0, at), () => setTimeout(() => res.socket && res.socket.destroy(), 50));
  }

  app.get('/httptest/cut', (req, res) => {
    const size = intParam(req.query.size, 65536, MAX);
    cut(res, size, Math.min(intParam(req.query.at, size >> 1, MAX), size), intParam(req.query.seed, 7, 255));
  });

  // The first `fail` requests of a key break off half way; later ones deliver.
  app.get('/httptest/flaky/:key', (req, res) => {
    const size = intParam(req.query.size, 65536, MAX);
    const seed = intParam(req.query.seed, 7, 255);
    const fail = intParam(req.query.fail, 1, 1000);
    const seen = (state.flaky[req.params.key] = (state.flaky[req.params.key] || 0) + 1);
    if (seen <= fail) return cut(res, size, size >> 1, seed);
    res.type('application/octet-stream').send(pattern(size, seed));
  });

  // Analytics receiver: keeps every posted body for the tests to read back.
  app.post('/httptest/analytics/:key', async (req, res) => {
    const body = await readBody(req);
    state.analytics.push({ key: req.params.key, body: body.toString('utf8'), headers: req.headers });
    if (state.analytics.length > 10000) state.analytics.shift();
    res.json({ ok: true });
  });

  control.get('/httptest/analytics/:key', (req, res) => {
    res.json(state.analytics.filter((a) => a.key === req.params.key).map((a) => a.body));
  });
}

module.exports = { register };
