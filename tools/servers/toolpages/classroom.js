// What our classroom tool pages (exercise, roll call, buzzer) share: the tool's bridge. The page
// says "ready" (the teacher's with its lesson code), sends its business items with
// "onSomethingChanged" and closes the tool with "onSomethingRemoved"; the tool raises
// "onSomethingAdded" and "onSomethingChanged" with the items of the other side. Names come from
// the meeting (the address's "user", else the bridge's "getParticipant"), never from an item.
(function () {
  var handlers = {};
  var pending = {};
  var nextId = 0;
  var query = new URLSearchParams(location.search);

  function post(body) { window.webkit.messageHandlers.commonbridge.postMessage(body); }
  function parsed(text) {
    if (typeof text !== 'string') return text;
    try { return JSON.parse(text); } catch (e) { return null; }
  }
  function emit(name, value) { (handlers[name] || []).forEach(function (fn) { fn(value); }); }
  function itemsOf(value) {
    var o = parsed(value);
    if (!o || typeof o !== 'object') return [];
    var items = o.items;
    if (!Array.isArray(items) && o.data && typeof o.data === 'object') items = o.data.items;
    return Array.isArray(items) ? items.filter(function (i) { return i && typeof i === 'object'; }) : [];
  }
  function lessonFromAddress() {
    var m = location.pathname.match(/\/quick-join\/([^/]*)$/);
    if (m) return decodeURIComponent(m[1]);
    return query.get('lessonCode') || '';
  }

  window.H5CommonBridgeMethod = function (event, data) {
    if (event === 'onSomethingAdded' || event === 'onSomethingChanged') {
      itemsOf(data).forEach(function (item) { emit('item', item); });
    } else if (event === 'onSomethingRemoved') {
      emit('removed', parsed(data));
    }
  };
  window.callbackEventHandler = window.tavoraCallEventHandler = function (id, answer) {
    var resolve = pending[id];
    if (!resolve) return;
    delete pending[id];
    resolve(parsed(answer));
  };

  var me = null;
  var user = parsed(query.get('user') || '');
  if (user && typeof user === 'object') me = { uid: String(user.uid || user.id || ''), name: String(user.name || '') };

  window.classroom = {
    zh: false,
    student: location.pathname.indexOf('/quick-join/') >= 0 || query.has('lessonCode'),
    lessonCode: lessonFromAddress(),
    on: function (name, fn) { (handlers[name] = handlers[name] || []).push(fn); },
    send: function (items) { post({ methodName: 'onSomethingChanged', data: { items: items } }); },
    close: function () { post({ methodName: 'onSomethingRemoved', data: {} }); },
    call: function (method, data) {
      return new Promise(function (resolve) {
        var id = 'room' + (++nextId);
        pending[id] = resolve;
        post({ methodName: method, data: data || {}, callbackId: id });
      });
    },
    // The local participant: {uid, name}.
    me: function () {
      if (me && me.name) return Promise.resolve(me);
      return window.classroom.call('getParticipant').then(function (p) {
        me = p && typeof p === 'object' && !p.bridgeError ? { uid: String(p.uid || p.id || ''), name: String(p.name || '') }
                                                          : { uid: '', name: '' };
        return me;
      });
    },
    // Says "ready": a teacher's page names a fresh lesson.
    ready: function () {
      var data = {};
      if (!window.classroom.student) {
        window.classroom.lessonCode = 'L' + Date.now().toString(36) + Math.floor(Math.random() * 1e6).toString(36);
        data.lessonCode = window.classroom.lessonCode;
      }
      post({ methodName: 'ready', data: data });
    },
    // Once loaded, in the user's language (the address's "lang", else the bridge's
    // "getLanguageType"): runs `setup` and says "ready".
    begin: function (setup) {
      window.addEventListener('load', function () {
        var room = window.classroom;
        var lang = query.get('lang');
        var decided = lang ? Promise.resolve(lang) : Promise.race([
          room.call('getLanguageType').then(function (a) { return a && typeof a.data === 'string' ? a.data : ''; }),
          new Promise(function (resolve) { setTimeout(function () { resolve(''); }, 3000); })]);
        decided.then(function (l) {
          room.zh = /^zh/i.test(l || navigator.language || '');
          setup();
          room.ready();
        });
      });
    },
    text: function (en, cn) { return window.classroom.zh ? cn : en; },
    el: function (id) { return document.getElementById(id); },
  };
})();
