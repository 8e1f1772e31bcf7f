'use strict';
// Breakout rooms of a conference room (conference-room.js holds it): the host lays out the rooms and their members, starts the
// discussion, moves people, and finishes it; participants join their room, leave it for the main
// room, and call the host in. Commands answer like every room request; the news goes out as
// "message" events whose type starts with "group", which clients read as group messages.

const STATUS = { none: 'none', started: 'started', exited: 'exited', finished: 'finished' };
const SETTINGS = ['distribution', 'freeChoice', 'goMain', 'autoEnd', 'autoEndDelay', 'endNotice', 'autoGoMain'];
const HOST_COMMANDS = new Set(['updateGroup', 'startGroup', 'finishGroup', 'delayGroup', 'assignGroup',
  'continueGroup']);
const COMMANDS = new Set([...HOST_COMMANDS, 'getGroup', 'joinGroup', 'leaveGroup', 'inviteGroup']);
// Past the return time the rooms finish even for someone whose own countdown ran late.
const RETURN_GRACE_MS = 2000;

function emptyGroups() {
  // `calls`: who has called the hosts in, and from which breakout room (pid -> gid).
  return { discussionStatus: STATUS.none, startedTime: 0, items: [], settings: {}, delayed: 0, calls: new Map() };
}

// The rooms as a host sends them: {items: [{id, name, member: [{pid}]}], and the settings}; null when
// the layout is not one (a room without a positive whole id or a name, a member without a pid, an id twice).
function readLayout(body) {
  if (!Array.isArray(body.items)) return null;
  const seen = new Set();
  const items = [];
  for (const item of body.items) {
    if (!item || !Number.isInteger(item.id) || item.id <= 0 || seen.has(item.id) || typeof item.name !== 'string') return null;
    const members = item.member === undefined ? [] : item.member;
    if (!Array.isArray(members) || !members.every((m) => m && typeof m.pid === 'string' && m.pid)) return null;
    seen.add(item.id);
    items.push({ id: item.id, name: item.name, member: members.map((m) => ({ pid: m.pid })) });
  }
  const settings = {};
  for (const key of SETTINGS) {
    if (body[key] === undefined) continue;
    if (!Number.isInteger(body[key])) return null;
    settings[key] = body[key];
  }
  return { items, settings };
}

function groupData(groups) {
  return { discussionStatus: groups.discussionStatus, startedTime: groups.startedTime, ...groups.settings,
    items: groups.items.map((i) => ({ id: i.id, name: i.name, member: i.member.map((m) => ({ ...m })) })) };
}

function roomOf(groups, pid) {
  return groups.items.find((i) => i.member.some((m) => m.pid === pid)) || null;
}

// ctx: { broadcast(room, event, data), isHost(room, p), send(p, event, data), moveTo(room, p, gid),
// discussionStarted(room) }, moveTo taking someone into a room (0: the main room) with what he and the
// others see change, discussionStarted called as a discussion starts, before its news goes out.
// The time limit ("autoEnd", with "delayGroup" adding to it) counts in minutes, the return to the main
// room after the rooms close ("autoGoMain") in seconds.
function makeGroups({ broadcast, isHost, send, moveTo, discussionStarted }) {
  const news = (room, t, data) => broadcast(room, 'message', { t, data });
  const toHosts = (room, t, data) => {
    for (const other of room.participants.values()) if (isHost(room, other)) send(other, 'message', { t, data });
  };

  // A move between rooms; a host who comes into a room answers the calls made from it.
  function move(room, p, gid) {
    moveTo(room, p, gid);
    if (!gid || !isHost(room, p) || !room.groups) return;
    for (const [pid, from] of room.groups.calls) if (from === gid) room.groups.calls.delete(pid);
  }
  function backToMain(room) {
    for (const other of [...room.participants.values()]) move(room, other, 0);
  }
  function stopClock(groups) {
    clearTimeout(groups.timeUpTimer);
    clearTimeout(groups.returnTimer);
    groups.timeUpTimer = groups.returnTimer = null;
  }
  // The hosts are told when the time limit is reached; the rooms stay open until one of them decides.
  function setTimeLimit(room, groups, minutes) {
    clearTimeout(groups.timeUpTimer);
    groups.timeUpTimer = null;
    if (!(minutes > 0)) return;
    const due = groups.startedTime + minutes * 60000;
    groups.timeUpTimer = setTimeout(() => {
      groups.timeUpTimer = null;
      if (groups.discussionStatus === STATUS.started) toHosts(room, 'groupTimeUp', {});
    }, Math.max(0, due - Date.now()));
    groups.timeUpTimer.unref?.();
  }
  function finish(room, groups) {
    stopClock(groups);
    groups.discussionStatus = STATUS.finished;
    backToMain(room);
    groups.calls.clear();
    news(room, 'groupFinished', { discussionStatus: STATUS.finished, finishedTime: Date.now() });
  }
  // Closing the rooms: those still in one get "autoGoMain" seconds to come back by themselves before
  // the rooms finish; with no one in a room, or no such time, they finish at once.
  function close(room, groups) {
    const seconds = groups.settings.autoGoMain || 0;
    const inRooms = [...room.participants.values()].some((other) => other.groupId);
    if (seconds <= 0 || !inRooms) return finish(room, groups);
    stopClock(groups);
    groups.discussionStatus = STATUS.exited;
    news(room, 'groupExited', { discussionStatus: STATUS.exited, exitedTime: Date.now() });
    groups.returnTimer = setTimeout(() => finish(room, groups), seconds * 1000 + RETURN_GRACE_MS);
    groups.returnTimer.unref?.();
  }

  // Answers a breakout command, or returns null when the event is none.
  function handle(room, p, event, body) {
    if (!COMMANDS.has(event)) return null;
    if (HOST_COMMANDS.has(event) && !isHost(room, p)) return ['error', 'Not allowed'];
    if (!room.groups) room.groups = emptyGroups();
    const groups = room.groups;
    const started = groups.discussionStatus === STATUS.started;
    switch (event) {
      case 'getGroup':
        return ['ok', groupData(groups)];
      case 'updateGroup':
      case 'startGroup': {
        const layout = readLayout(body);
        if (!layout) return ['error', 'Invalid groups'];
        if (event === 'startGroup' && layout.items.length === 0) return ['error', 'No groups'];
        groups.items = layout.items;
        groups.settings = { ...groups.settings, ...layout.settings };
        if (event === 'startGroup') {
          stopClock(groups);
          groups.discussionStatus = STATUS.started;
          groups.startedTime = Date.now();
          groups.delayed = 0;
          setTimeLimit(room, groups, groups.settings.autoEnd || 0);
          if (discussionStarted) discussionStarted(room);
        }
        news(room, event === 'startGroup' ? 'groupStarted' : 'groupUpdated', groupData(groups));
        return ['ok'];
      }
      case 'assignGroup': {
        const target = room.participants.get(body.pid);
        const to = groups.items.find((i) => i.id === body.gid);
        if (!target || (!to && body.gid !== 0)) return ['error', 'No such participant or group'];
        for (const item of groups.items) item.member = item.member.filter((m) => m.pid !== target.id);
        if (to) to.member.push({ pid: target.id });
        // While they are open the move is made here: the assigned client takes the room as his and
        // only reads the meeting again, it asks to join none.
        if (started) move(room, target, to ? to.id : 0);
        send(target, 'message', { t: 'groupAssigned', data: { gid: body.gid } });
        news(room, 'groupUpdated', groupData(groups));
        return ['ok'];
      }
      case 'joinGroup': {
        if (!started) return ['error', 'No discussion'];
        const to = groups.items.find((i) => i.id === body.gid);
        if (!to) return ['error', 'No such group'];
        const mine = roomOf(groups, p.id);
        if (!isHost(room, p) && !groups.settings.freeChoice && (!mine || mine.id !== to.id)) return ['error', 'Not allowed'];
        move(room, p, to.id);
        return ['ok'];
      }
      case 'leaveGroup':
        if (!p.groupId) return ['error', 'Not in a group'];
        // Rooms open without "goMain" (1: members may go back) keep their members until they close, as
        // their bars offer no way back; a host comes and goes.
        if (started && groups.settings.goMain !== undefined && groups.settings.goMain !== 1 && !isHost(room, p)) return ['error', 'Not allowed'];
        move(room, p, 0);
        // The last one back ends rooms that were closing.
        if (groups.discussionStatus === STATUS.exited && ![...room.participants.values()].some((o) => o.groupId)) {
          finish(room, groups);
        }
        return ['ok'];
      case 'inviteGroup': {
        // From inside a room: its members call the hosts in (or take the call back).
        if (body.op !== 'invited' && body.op !== 'disinvited') return ['error', 'Unknown operation'];
        if (!started || !p.groupId) return ['error', 'Not in a group'];
        // A call taken back names the room it was made from: one moved since (his bar still offers to
        // take it back) withdraws the call of his old room.
        let gid = p.groupId;
        if (body.op === 'invited') groups.calls.set(p.id, gid);
        else if (groups.calls.has(p.id)) {
          gid = groups.calls.get(p.id);
          groups.calls.delete(p.id);
        }
        toHosts(room, 'groupInvited', { op: body.op, gid, pid: p.id });
        return ['ok'];
      }
      case 'delayGroup': {
        if (!started) return ['error', 'No discussion'];
        if (!Number.isInteger(body.delay) || body.delay < 0) return ['error', 'Invalid delay'];
        groups.delayed += body.delay;
        groups.settings.autoEndDelay = groups.delayed;
        if (groups.settings.autoEnd > 0) setTimeLimit(room, groups, groups.settings.autoEnd + groups.delayed);
        news(room, 'groupDelayed', { delay: body.delay, autoEndDelay: groups.settings.autoEndDelay || 0 });
        return ['ok'];
      }
      case 'continueGroup':
        if (!started) return ['error', 'No discussion'];
        // The discussion goes on without a limit.
        groups.settings.autoEnd = 0;
        setTimeLimit(room, groups, 0);
        news(room, 'groupContinued', {});
        return ['ok'];
      case 'finishGroup': {
        if (!started) return ['error', 'No discussion'];
        close(room, groups);
        return ['ok'];
      }
      default:
        return null;
    }
  }

  return { handle, COMMANDS };
}

module.exports = { makeGroups, readLayout };
