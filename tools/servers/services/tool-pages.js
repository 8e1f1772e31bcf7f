'use strict';
// Pages of the classroom tools, ours, on every route host: the exercise and roll-call portals
// (teacher page at /toolpages/portal/..., student page below it at .../quick-join/<lesson code>) and
// the meeting-tools buzzer page (/toolpages/tools/#/rushanswer, students /toolpages/tools/?lessonCode=..).
// Every page there is the same recording page (toolpages/portal.html). /toolpages/chat/ is the
// meeting's chat page (toolpages/chat.html) and /toolpages/breakout/ the host's breakout rooms page
// (toolpages/breakout.html); the default tool list names them "chat_id" and "group_discussion_id".

const path = require('path');

const PAGES_DIR = path.join(__dirname, '..', 'toolpages');

function register(ctx) {
  const { app } = ctx;
  const noStore = (req, res, next) => { res.set('Cache-Control', 'no-store'); next(); };
  app.get(/^\/toolpages\/(portal|tools)(\/.*)?$/, noStore, (req, res) => {
    res.sendFile(path.join(PAGES_DIR, 'portal.html'));
  });
  app.get('/toolpages/chat/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'chat.html')));
  app.get('/toolpages/breakout/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'breakout.html')));
}

module.exports = { register };
