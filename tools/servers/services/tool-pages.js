'use strict';
// Pages of the classroom tools, ours, on every route host: the exercise and roll-call portals
// (teacher page at /toolpages/portal/..., student page below it at .../quick-join/<lesson code>) and
// the meeting-tools buzzer page (/toolpages/tools/#/rushanswer, students /toolpages/tools/?lessonCode=..).
// Every page under /toolpages/ is the same recording page (toolpages/portal.html).

const path = require('path');

const PAGES_DIR = path.join(__dirname, '..', 'toolpages');

function register(ctx) {
  const { app } = ctx;
  const noStore = (req, res, next) => { res.set('Cache-Control', 'no-store'); next(); };
  app.get(/^\/toolpages\/(portal|tools)(\/.*)?$/, noStore, (req, res) => {
    res.sendFile(path.join(PAGES_DIR, 'portal.html'));
  });
}

module.exports = { register };
