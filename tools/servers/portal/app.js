'use strict';
// The home page of the client. It talks to the client only through
// window.webkit.messageHandlers.commonbridge.postMessage({methodName, data}) and hears back
// through window.Bridge.trigger(name, value). Every event heard is kept in window.__bridgeEvents
// and reported to the portal back end, so tests can see what the client raised.
(function () {
  var query = new URLSearchParams(location.search);
  var appId = query.get('mox-app-id') || '';
  var state = { login: null, meetingToken: '', settings: {}, recOffset: 0, recLimit: 10, recCount: 0, seq: 0 };
  var waiting = {};   // event name -> [resolve]
  var listeners = {}; // event name -> [fn]
  var $ = function (id) { return document.getElementById(id); };

  window.__bridgeEvents = [];
  window.Bridge = {
    trigger: function (name, value) {
      window.__bridgeEvents.push({ name: name, value: value });
      report(name, value);
      var w = waiting[name];
      if (w && w.length) w.shift()(value);
      (listeners[name] || []).forEach(function (fn) { try { fn(value); } catch (e) { console.error(e); } });
    }
  };

  function report(name, value) {
    try {
      fetch('api/events', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ page: 'home', name: name, value: value }) }).catch(function () {});
    } catch (e) { /* reporting is best effort */ }
  }

  function bridgeAvailable() {
    return !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.commonbridge);
  }
  function post(method, data) {
    if (!bridgeAvailable()) { console.warn('no client bridge for', method); return; }
    var message = { methodName: method };
    if (data !== undefined) message.data = data;
    window.webkit.messageHandlers.commonbridge.postMessage(message);
  }
  function on(name, fn) { (listeners[name] = listeners[name] || []).push(fn); }
  // Calls a method answered under a reply name of our own choosing.
  function ask(method, data, timeoutMs) {
    var reply = 'portal_' + method + '_' + (++state.seq);
    data = Object.assign({}, data || {}, { callbackMethodName: reply });
    return waitFor(reply, timeoutMs, function () { post(method, data); });
  }
  function waitFor(name, timeoutMs, start) {
    return new Promise(function (resolve, reject) {
      var done = false;
      (waiting[name] = waiting[name] || []).push(function (v) { done = true; resolve(v); });
      if (start) start();
      setTimeout(function () {
        if (done) return;
        console.warn('no answer for', name);
        reject(failure('client', 0));
      }, timeoutMs || 8000);
    });
  }

  // A failure the page shows: what went wrong, never how (that goes to the console).
  function failure(kind, status) {
    var e = new Error(kind + (status ? ' ' + status : ''));
    e.kind = kind;
    e.status = status;
    return e;
  }
  function userMessage(err) {
    if (err && err.kind === 'signedout') return t('You are not signed in. Sign in again.');
    if (err && err.kind === 'network') return t('The server could not be reached. Check the network and try again.');
    if (err && err.kind === 'client') return t('ZUVMeeting did not answer in time. Try again.');
    if (err && err.kind === 'server') {
      if (err.status === 401 || err.status === 403) return t('You are not signed in. Sign in again.');
      if (err.status >= 500) return t('The server could not handle the request. Try again later.');
      return t('The server refused the request.');
    }
    if (err) console.error(err);
    return t('Something went wrong. Try again.');
  }

  function api(method, url, body) {
    var headers = { 'Content-Type': 'application/json', 'mox-app-id': appId };
    if (state.meetingToken) headers['zuv-meeting-token'] = state.meetingToken;
    return fetch(url, { method: method, headers: headers, body: body ? JSON.stringify(body) : undefined })
      .catch(function (e) { console.warn(method, url, e); throw failure('network', 0); })
      .then(function (r) {
        return r.json().catch(function () { return {}; }).then(function (j) {
          if (!r.ok) {
            console.warn(method, url, r.status, j.code || '', j.message || '');
            throw failure('server', r.status);
          }
          return j;
        });
      });
  }

  function banner(text, kind) {
    state.bannerSeq = (state.bannerSeq || 0) + 1;
    var b = $('banner');
    b.textContent = text;
    b.className = 'banner' + (kind ? ' ' + kind : '');
    b.hidden = !text;
  }

  function show(route) {
    var signedIn = !!state.login;
    if (!signedIn) route = 'signin';
    ['signin', 'home', 'recordings', 'settings'].forEach(function (r) { $('view-' + r).hidden = r !== route; });
    $('nav').hidden = !signedIn;
    $('who').hidden = !signedIn;
    document.querySelectorAll('nav a[data-route]').forEach(function (a) {
      a.classList.toggle('active', a.getAttribute('data-route') === route);
    });
    if (route === 'home') loadMeetings();
    if (route === 'recordings') loadRecordings();
    if (route === 'settings') loadSettings();
  }
  function currentRoute() {
    var m = /#\/([a-z]+)/.exec(location.hash);
    return m ? m[1] : 'home';
  }
  window.addEventListener('hashchange', function () { show(currentRoute()); });

  // ---- sign-in
  function signedIn(loginData) {
    state.login = loginData;
    state.meetingToken = loginData.token || '';
    return waitFor('loginCallback', 8000, function () { post('login', loginData); }).then(function () {
      var name = (loginData.user_info && loginData.user_info.nick_name) || '';
      $('who-name').textContent = name;
      if (!$('join-nick').value) $('join-nick').value = name;
      show(currentRoute());
      // The signed-in page is ready: the program fetches this user's item configuration now.
      post('webDidFinishLoad');
    });
  }
  function storeUcToken(uc) {
    post('setLocalStorage', { key: 'UC_TOKEN', data: JSON.stringify(uc) });
  }

  $('signin-form').addEventListener('submit', function (e) {
    e.preventDefault();
    $('signin-error').hidden = true;
    $('signin-submit').disabled = true;
    api('POST', 'api/signin', { login_name: $('signin-name').value, org_code: $('signin-org').value,
      password: $('signin-password').value })
      .then(function (r) {
        storeUcToken(r.uc);
        $('signin-password').value = '';
        return signedIn(r.login);
      })
      .catch(function (err) {
        $('signin-error').textContent = err.kind === 'server' && err.status === 401
          ? t('Wrong account or password.') : userMessage(err);
        $('signin-error').hidden = false;
      })
      .then(function () { $('signin-submit').disabled = false; });
  });

  // Signed out: the client closes what belonged to the user, the kept token goes, the form shows.
  function signOut() {
    post('logout');
    post('setLocalStorage', { key: 'UC_TOKEN', data: '' });
    state.login = null;
    state.meetingToken = '';
    // What the page said of a meeting belonged to the user signed out: it goes with him (and a
    // late answer about that meeting finds a newer word).
    banner('');
    show('signin');
  }
  $('logout').addEventListener('click', signOut);

  function refused(err) { return err && err.kind === 'server' && (err.status === 401 || err.status === 403); }

  // Signs in again with the kept user-centre token. Resolves true when signed in; a token the
  // service refuses is dropped, so it is not tried again at every start.
  function resume() {
    return ask('getLocalStorage', { key: 'UC_TOKEN' }).then(function (v) {
      var uc = v && v.data;
      if (!uc || typeof uc !== 'object' || !uc.access_token) return false;
      return api('POST', 'api/resume', { access_token: uc.access_token })
        .then(function (r) {
          // Stored again: a client started anew holds the key only from this.
          if (r.uc) storeUcToken(r.uc);
          return signedIn(r.login).then(function () { return true; });
        })
        .catch(function (err) {
          if (refused(err)) post('setLocalStorage', { key: 'UC_TOKEN', data: '' });
          return false;
        });
    }).catch(function () { return false; });
  }

  // The service no longer knows the session (it restarted, the token ran out): one try to sign in
  // again with the kept token, else signed out with the form, never signed in and out at once.
  var renewing = null;
  function sessionRefused() {
    if (!renewing) {
      renewing = resume().then(function (again) {
        renewing = null;
        if (again) return true;
        if (state.login) signOut();
        banner(t('You are not signed in. Sign in again.'), 'bad');
        return false;
      });
    }
    return renewing;
  }
  // A call with the session: a refusal renews it once and, signed in again, calls once more.
  function sessionApi(method, url, body) {
    return api(method, url, body).catch(function (err) {
      if (!refused(err) || !state.login) throw err;
      return sessionRefused().then(function (again) {
        if (!again) throw failure('signedout', 0);
        return api(method, url, body);
      });
    });
  }

  // ---- joining
  // The client opens its window by the conference's app mode (a class as a class), which the
  // service's conference answer gives; one it cannot read is joined as a meeting.
  function join(number) {
    var data = { conferenceId: String(number).replace(/\s+/g, ''), nickName: $('join-nick').value,
      enableCamera: $('join-camera').checked, enableMicrophone: $('join-mic').checked,
      response: { app_mode: 1 } };
    if ($('join-key').value) data.attendeeKey = $('join-key').value;
    if (!data.conferenceId) return;
    state.joined = data.conferenceId;
    $('join-submit').disabled = true;
    // The last join's answer is no answer to this one.
    banner(t('Joining the meeting…'));
    api('GET', '/v2/api/conferences/' + encodeURIComponent(data.conferenceId))
      .then(function (c) { if (c && c.app_mode === 2) data.response = { app_mode: 2 }; })
      .catch(function () {})
      .then(function () { post('joinConference', data); });
  }
  $('join-form').addEventListener('submit', function (e) { e.preventDefault(); join($('join-number').value); });
  on('joinConferenceCallback', function (v) {
    if (!v) return;
    if (v.status === 'joining') banner(t('Joining the meeting…'));
    if (v.status === 'finish') {
      $('join-submit').disabled = false;
      if (v.success === 1) banner(t('You are in the meeting.'), 'ok');
      else banner(v.errorMessage ? t('Could not join:') + ' ' + v.errorMessage : t('Could not join the meeting.'), 'bad');
    }
  });
  // The client says only that its meeting is over; the service knows whether it still runs
  // without us (we left) or was ended.
  // A later word (a join that failed says why) is not overwritten by the answer.
  on('leaveConferenceCallback', function () {
    $('join-submit').disabled = false;
    banner(t('The meeting has ended.'), 'ok');
    var shown = state.bannerSeq;
    if (state.joined && state.meetingToken) {
      sessionApi('GET', 'api/meetings/' + encodeURIComponent(state.joined) + '/state')
        .then(function (r) { if (r.running && state.bannerSeq === shown) banner(t('You left the meeting.'), 'ok'); })
        .catch(function () {});
    }
    if (state.login) loadMeetings();
  });
  on('joinMeetingNativeToH5', function (v) {
    if (!v || !v.conferenceId) return;
    $('join-number').value = v.conferenceId;
    location.hash = '#/home';
    if (state.login) join(v.conferenceId);
  });

  // ---- meetings
  function loadMeetings() {
    if (!state.meetingToken) return;
    sessionApi('GET', 'api/meetings').then(function (r) {
      $('personal-number').textContent = r.personal_conference_id || '–';
      var list = $('meeting-list');
      list.textContent = '';
      (r.items || []).forEach(function (m) {
        var li = document.createElement('li');
        var label = document.createElement('span');
        label.textContent = (m.name || t('Meeting')) + ' · ' + m.conference_id;
        var b = document.createElement('button');
        b.className = 'small';
        b.textContent = t('Join');
        b.addEventListener('click', function () { $('join-number').value = m.conference_id; join(m.conference_id); });
        li.appendChild(label);
        li.appendChild(b);
        list.appendChild(li);
      });
      $('meeting-empty').hidden = (r.items || []).length > 0;
    }).catch(function (err) { banner(userMessage(err), 'bad'); });
  }
  // A class is a conference in app mode 2: its room opens as a class.
  function create(kind, mode) {
    var name = (($('who-name').textContent || 'My') + "'s " + kind);
    sessionApi('POST', '/v2/api/conferences', { name: name, conference_type: '1', app_mode: mode, if_appoint: 0,
      if_multi_cameras: 0, if_publish_multi_stream: 0 })
      .then(function (r) { $('join-number').value = r.conference_id; loadMeetings(); })
      .catch(function (err) { banner(userMessage(err), 'bad'); });
  }
  $('create-meeting').addEventListener('click', function () { create('meeting', 1); });
  $('create-class').addEventListener('click', function () { create('class', 2); });

  // ---- local recordings
  function fmtDuration(s) {
    s = parseInt(s, 10) || 0;
    var h = Math.floor(s / 3600), m = Math.floor(s % 3600 / 60), r = s % 60;
    return (h ? h + ':' : '') + String(m).padStart(h ? 2 : 1, '0') + ':' + String(r).padStart(2, '0');
  }
  function fmtSize(b) {
    b = parseInt(b, 10) || 0;
    if (b > 1 << 30) return (b / (1 << 30)).toFixed(1) + ' GB';
    if (b > 1 << 20) return (b / (1 << 20)).toFixed(1) + ' MB';
    return Math.round(b / 1024) + ' KB';
  }
  // A recording's start as the user's local date and time ("2026-12-28 16:45:35"); a value that is
  // no time is shown as it came.
  function fmtTime(s) {
    var d = new Date(s);
    if (!s || isNaN(d.getTime())) return s || '';
    var p = function (n) { return String(n).padStart(2, '0'); };
    return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()) + ' ' +
      p(d.getHours()) + ':' + p(d.getMinutes()) + ':' + p(d.getSeconds());
  }
  function loadRecordings() {
    ask('getRecordList', { $limit: state.recLimit, $offset: state.recOffset }).then(function (v) {
      state.recCount = (v && v.count) || 0;
      var body = $('rec-body');
      body.textContent = '';
      ((v && v.items) || []).forEach(function (item) {
        var tr = document.createElement('tr');
        [item.name, item.conference_id, fmtTime(item.begin_time), fmtDuration(item.duration),
         item.unconverted === '1' ? t('not converted') : fmtSize(item.file_size)]
          .forEach(function (t) { var td = document.createElement('td'); td.textContent = t || ''; tr.appendChild(td); });
        var actions = document.createElement('td');
        actions.className = 'actions';
        [['Open', function () { post('openNativeFile', { url: item.url }); }],
         ['Show folder', function () { post('openNative', { url: item.url }); }],
         ['Rename', function () {
           var name = prompt(t('New name'), item.name || '');
           if (name) { post('changeNativeFileName', { file_id: item.file_id, name: name }); loadRecordings(); }
         }],
         ['Delete', function () {
           if (confirm(t('Delete this recording?'))) { post('deleteLocalFile', { file_id: item.file_id }); loadRecordings(); }
         }]].forEach(function (a) {
          var b = document.createElement('button');
          b.className = 'small';
          b.textContent = t(a[0]);
          b.addEventListener('click', a[1]);
          actions.appendChild(b);
        });
        tr.appendChild(actions);
        body.appendChild(tr);
      });
      $('rec-count').textContent = state.recCount ? '(' + state.recCount + ')' : '';
      $('rec-empty').hidden = state.recCount > 0;
      var page = Math.floor(state.recOffset / state.recLimit) + 1;
      var pages = Math.max(1, Math.ceil(state.recCount / state.recLimit));
      $('rec-page').textContent = page + ' / ' + pages;
      $('rec-prev').disabled = state.recOffset === 0;
      $('rec-next').disabled = state.recOffset + state.recLimit >= state.recCount;
    }).catch(function (err) { banner(userMessage(err), 'bad'); });
  }
  $('rec-prev').addEventListener('click', function () { state.recOffset = Math.max(0, state.recOffset - state.recLimit); loadRecordings(); });
  $('rec-next').addEventListener('click', function () { state.recOffset += state.recLimit; loadRecordings(); });

  // ---- settings
  function loadSettings() {
    ask('getSettings').then(function (s) {
      state.settings = s || {};
      $('set-nick').value = s.nickName || '';
      $('set-camera').checked = !!s.enableCamera;
      $('set-mic').checked = !!s.enableMicrophone;
      $('set-personal').checked = !!s.checkPersonalNumber;
      $('join-camera').checked = !!s.enableCamera;
      $('join-mic').checked = !!s.enableMicrophone;
    }).catch(function () {});
    ask('getAppInfo').then(function (a) {
      $('app-info').textContent = (a.appName || '') + ' ' + (a.appVersion || '');
    }).catch(function () {});
  }
  $('settings-form').addEventListener('submit', function (e) {
    e.preventDefault();
    post('setSettings', { nickName: $('set-nick').value, enableCamera: $('set-camera').checked,
      enableMicrophone: $('set-mic').checked, checkPersonalNumber: $('set-personal').checked });
    $('settings-saved').hidden = false;
    setTimeout(function () { $('settings-saved').hidden = true; }, 1500);
    loadSettings();
  });

  $('help-link').addEventListener('click', function (e) {
    e.preventDefault();
    post('openWebWindow', { id: 'help', url: location.origin + '/portal/window.html?lang={lang}&t={timestamp}', title: 'Help' });
  });

  function start() {
    if (!bridgeAvailable()) {
      banner(t('Open this page in ZUVMeeting to sign in and join meetings.'), 'bad');
      show('signin');
      return;
    }
    post('webDidFinishLoad');
    ask('getSettings').then(function (s) {
      $('join-camera').checked = !!(s && s.enableCamera);
      $('join-mic').checked = !!(s && s.enableMicrophone);
      if (s && s.nickName) $('join-nick').value = s.nickName;
    }).catch(function () {});
    resume().then(function (signedIn) { if (!signedIn) show('signin'); });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
})();
