'use strict';
// Pages of the classroom tools, ours, on every route host: the exercise and roll-call portals
// (teacher page at /toolpages/portal/..., student page below it at .../quick-join/<lesson code>) and
// the meeting-tools buzzer page (/toolpages/tools/#/rushanswer, students /toolpages/tools/?lessonCode=..).
// Every page there is the same recording page (toolpages/portal.html). /toolpages/chat/ is the
// meeting's chat page (toolpages/chat.html) and /toolpages/breakout/ the host's breakout rooms page
// (toolpages/breakout.html); the default tool list names them "chat_id" and "group_discussion_id".
// The classroom tools of the default deployment (resources/MeetConfig.ini, the meeting-tools server
// of AppSettings.ini) are ours too: the exercise and the roll call at /toolpages/exercise/ and
// /toolpages/rollcall/ (teacher/, student/quick-join/<lesson code>), the buzzer at
// /toolpages/meeting-tools/ (#/rushanswer), with the script they share (/toolpages/classroom.js);
// /toolpages/question/ is the chat panel's question page ("qa_id") and /toolpages/webpage/ the
// numbered page of the web page and browser tools; /toolpages/icons/ holds the tool box's pictures.
// The root of a route host is the tool market's page, whose "#/user-selector" is the call
// invitation's user selector (toolpages/user-selector.html; its other pages say nothing is here);
// it lists the deployment's accounts from /toolpages/user-selector/people.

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
  app.get(/^\/toolpages\/exercise\/(teacher|student\/quick-join\/[^/]*)$/, noStore,
    (req, res) => res.sendFile(path.join(PAGES_DIR, 'exercise.html')));
  app.get(/^\/toolpages\/rollcall\/(teacher|student\/quick-join\/[^/]*)$/, noStore,
    (req, res) => res.sendFile(path.join(PAGES_DIR, 'rollcall.html')));
  app.get('/toolpages/meeting-tools/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'buzzer.html')));
  app.get('/toolpages/classroom.js', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'classroom.js')));
  app.get('/toolpages/question/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'question.html')));
  app.get('/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'user-selector.html')));
  // The accounts one may invite: "uid" the numeric user id the invitation names, "account" the login's.
  app.get('/toolpages/user-selector/people', noStore, (req, res) => {
    const users = ctx.store && ctx.store.users ? [...ctx.store.users.values()] : [];
    res.json(users.map((u) => ({ uid: u.user_id, account: u.uid, name: u.nick_name, avatarUrl: u.avatar_url || '' })));
  });
  app.get('/toolpages/webpage/', noStore, (req, res) => res.sendFile(path.join(PAGES_DIR, 'webpage.html')));
  // The tool box's pictures the tool list names (icon "default"), by a bare file name only.
  app.get(/^\/toolpages\/icons\/[a-z]+\.svg$/, (req, res) => res.sendFile(path.join(PAGES_DIR, 'icons', path.basename(req.path))));
}

module.exports = { register };
