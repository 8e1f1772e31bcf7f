'use strict';
// The question page's questions and answers ("qa_id" messages of the conference), kept per room so
// that a page opened or reloaded later gets those asked before it: the page asks with a message of
// type "history", which goes to no one else; the room sends it the kept messages again, each from
// its own sender, so names still come from the meeting and never from a message.

const MAX_KEPT = 2000;  // per room; what comes after is only passed on
const MAX_TEXT = 8192;  // a kept message's length (a question is at most 500 characters)

// The page's own part of a text message, or null when it is none of the question page's.
function qaBody(text) {
  let m;
  try { m = JSON.parse(text); } catch (e) { return null; }
  // The client sends a page's message inside its signaling envelope: {"type": "signaling", "data": message}.
  if (m && typeof m === 'object' && m.type === 'signaling') m = m.data;
  if (!m || typeof m !== 'object' || !m.data || typeof m.data !== 'object') return null;
  if (m.data.id !== 'qa_id' || !m.data.data || typeof m.data.data !== 'object') return null;
  return m.data.data;
}

// `replay(participant, from, message)` sends one kept message to the asking participant.
function makeQuestions(replay) {
  const kept = new WeakMap();  // room -> [{ from, group, message }]
  const keptOf = (room) => {
    if (!kept.has(room)) kept.set(room, []);
    return kept.get(room);
  };
  return {
    // True when the message was a request for the earlier ones (answered here, not passed on).
    take(room, p, message) {
      const body = qaBody(message);
      if (!body) return false;
      const group = p.groupId || 0;
      if (body.type === 'history') {
        for (const k of keptOf(room)) if (k.group === group) replay(p, k.from, k.message);
        return true;
      }
      if ((body.type === 'question' || body.type === 'answer') && message.length <= MAX_TEXT &&
        keptOf(room).length < MAX_KEPT) {
        keptOf(room).push({ from: p.id, group, message });
      }
      return false;
    },
  };
}

module.exports = { makeQuestions, qaBody, MAX_KEPT, MAX_TEXT };
