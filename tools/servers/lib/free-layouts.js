'use strict';
// The free-layout store of one room: the synchronised-data messages of the meeting area, kept as
// the latest message per id ("items" of an "append" message add to those stored; the data or the
// layout a change or a move leaves empty stays as stored), the whiteboard's batches numbered with
// "dataID" and kept with who posted each, a stored whiteboard snapshot, and the full list a joining
// client asks for. Only the host may set the meeting area's layers, its video area and layer type,
// the camera windows and layouts, or remove the whiteboard; tool windows and drawing on the
// whiteboard are everybody's, and so is bringing the shared screen to the front (whoever starts
// sharing in a class does), not hiding it.

const BOARD_ID = 'main-big-blackboard';
const LAYER_IDS = new Set(['layer_blackboard_id', 'layer_default_id', 'layer_documents_id', 'layer_screen_cast_id',
  'layer_tools_id', 'layer_video_id', 'layer_video_list_id', 'layer_windows_id', 'screen_cast_id']);
const TYPES = new Set(['add', 'remove', 'change', 'layoutChange']);

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function isSyncMessage(m) {
  return isObject(m) && typeof m.id === 'string' && m.id !== '' && TYPES.has(m.type);
}

function hostOnly(m) {
  // The board is everybody's to draw on; removing it (which empties what a late joiner gets) is not.
  if (m.id === BOARD_ID) return m.type === 'remove';
  if (m.type === 'layoutChange' && m.id === 'layer_screen_cast_id' && isObject(m.layout) && m.layout.visible === true) {
    return false;
  }
  if (m.type === 'layoutChange' || LAYER_IDS.has(m.id)) return true;
  return m.component === 'camera';
}

// A batch drawn on the whiteboard (strokes, pages, pointer), as a board sends what its user does.
function drawsOnBoard(m) {
  return isObject(m) && m.id === BOARD_ID && m.type === 'change';
}

function withData(m, data) {
  return { ...m, data };
}

const isEmpty = (o) => !isObject(o) || Object.keys(o).length === 0;

// A window's latest message as stored: a change carries its data and a layout change its layout,
// so what a later message leaves empty stays as it was; a late joiner then gets the window where
// it stands, showing what it shows (a camera window moved by the host keeps whose camera it is).
// The stored message keeps the window's opening (a joiner opens the window from it); a move changes
// the layout alone, as it does for those who receive it.
function merged(before, m, data) {
  if (!before || m.type === 'add') return withData(m, data);
  const base = { ...before, timestamp: m.timestamp };
  const layout = isEmpty(m.layout) ? before.layout : m.layout;
  if (m.type === 'layoutChange') return { ...base, layout };
  return { ...base, data: isEmpty(data) ? before.data : data, layout };
}

class FreeLayoutStore {
  constructor() {
    this.entries = new Map(); // id -> latest message (the whiteboard's without its items)
    this.batches = []; // [{ dataID, items, sender }] of the whiteboard, oldest first
    this.lastDataId = 0;
    this.snapshot = null; // { snapId, path, lastDataID }
  }

  // One message a participant sent: { error } when it may not pass, else { relay }: the message
  // as the others receive it. `sender` ({ pid, updateBy, userId }) is who the service knows sent
  // it; a whiteboard batch keeps it, so a late joiner can judge the batch as the live relay's.
  take(message, fromHost, sender = null) {
    if (!isSyncMessage(message)) {
      // Not the meeting area's state: the host's own layouts pass unstored, as before.
      return fromHost && isObject(message) ? { relay: message } : { error: 'Not allowed' };
    }
    if (hostOnly(message) && !fromHost) return { error: 'Not allowed' };
    const data = isObject(message.data) ? message.data : {};
    if (message.type === 'remove') {
      this.entries.delete(message.id);
      if (message.id === BOARD_ID) this.clearBoard();
      return { relay: message };
    }
    if (message.id === BOARD_ID) return this.takeBoard(message, data, sender);
    const before = this.entries.get(message.id);
    if (message.changeMode === 'append' && Array.isArray(data.items) && before) {
      const items = Array.isArray(before.data.items) ? before.data.items : [];
      this.entries.set(message.id, merged(before, message, { ...data, items: items.concat(data.items) }));
    } else {
      this.entries.set(message.id, merged(before, message, data));
    }
    return { relay: message };
  }

  takeBoard(board, boardData, sender) {
    // The batch numbers and the snapshot's id are ours: a board's own would stop every receiver's
    // count (each later batch then reads as old) or send late joiners after a snapshot nobody stored.
    const { snapId, ...message } = board;
    const { dataID, lastDataID, ...data } = boardData;
    const { items, ...rest } = data;
    if (message.type === 'change' && Array.isArray(items)) {
      // A batch: numbered in arrival order; the number travels with it.
      this.lastDataId += 1;
      this.batches.push({ dataID: this.lastDataId, items, sender });
      const stored = this.entries.get(BOARD_ID);
      // A batch does not replace the board's creation message, only stands for it when none came.
      if (!stored) this.entries.set(BOARD_ID, withData(message, rest));
      return { relay: withData(message, { ...data, dataID: this.lastDataId }) };
    }
    this.entries.set(BOARD_ID, withData(message, rest));
    return { relay: withData(message, data) };
  }

  clearBoard() {
    this.batches = [];
    this.snapshot = null;
  }

  // A snapshot of the whiteboard up to batch `lastDataID`, its file at `path`.
  setSnapshot(snapId, path, lastDataID) {
    this.snapshot = { snapId, path, lastDataID: Number.isInteger(lastDataID) && lastDataID >= 0 ? lastDataID : 0 };
  }

  snapshotFor(layoutId, snapId) {
    const s = this.snapshot;
    return s && layoutId === BOARD_ID && snapId === s.snapId ? s : null;
  }

  // The stored messages in the order they were first stored; the whiteboard's with the items of
  // the batches after its snapshot, the snapshot's id and the number of its last batch. Its
  // "batches" name, in the items' order, who posted each run of "count" items (pid and updateBy
  // as the live relay names a sender, userId the user his board speaks as, who may have left since);
  // items past them are the service's own.
  fullList() {
    const out = [];
    const entries = new Map(this.entries);
    // A snapshot is the whiteboard's state even before anybody announced the board.
    if (this.snapshot && !entries.has(BOARD_ID)) {
      entries.set(BOARD_ID, { id: BOARD_ID, type: 'add', component: 'big-blackboard', data: {}, layout: {} });
    }
    for (const [id, m] of entries) {
      if (id !== BOARD_ID) {
        out.push(m);
        continue;
      }
      const since = this.snapshot ? this.snapshot.lastDataID : 0;
      const items = [];
      const batches = [];
      for (const b of this.batches) {
        if (b.dataID <= since) continue;
        items.push(...b.items);
        const by = b.sender || {};
        batches.push({ dataID: b.dataID, count: b.items.length, pid: by.pid || '', updateBy: by.updateBy || '',
          userId: by.userId || '' });
      }
      // Set after the stored data: a "batches" a participant sent with the board is not the service's.
      const board = withData(m, { ...m.data, items, batches, dataID: this.lastDataId, lastDataID: this.lastDataId });
      if (this.snapshot) board.snapId = this.snapshot.snapId;
      out.push(board);
    }
    return out;
  }
}

module.exports = { drawsOnBoard, FreeLayoutStore, BOARD_ID };
