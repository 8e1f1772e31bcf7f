'use strict';
// The portal pages in the user's language: the client opens them with "lang=zh-CN" or "lang=en-US"
// in the address. English is the pages' own text; this table gives the Simplified Chinese.
(function () {
  var ZH = {
    'ZUVMeeting': 'ZUVMeeting',
    'Meetings': '会议', 'Recordings': '录制', 'Settings': '设置', 'Help': '帮助', 'Sign out': '退出登录',
    'Sign in': '登录', 'Account': '账号', 'Organisation': '组织', 'Password': '密码',
    'On the local meeting service: alice / alice-pass or bob / bob-pass, organisation zuv.':
      '本地会议服务的账号：alice / alice-pass 或 bob / bob-pass，组织 zuv。',
    'Join a meeting': '加入会议', 'Meeting number': '会议号', 'Your name': '您的名字',
    'as shown to others': '其他人看到的名字', 'Attendee key': '参会密码', 'only if the meeting asks': '仅在会议要求时填写',
    'Camera on': '开启摄像头', 'Microphone on': '开启麦克风', 'Join': '加入',
    'My meetings': '我的会议', 'New meeting': '新建会议', 'New class': '新建课堂',
    'Personal meeting number:': '个人会议号：', 'No meetings yet.': '还没有会议。', 'Meeting': '会议',
    'Local recordings': '本地录制', 'Name': '名称', 'Started': '开始时间', 'Length': '时长', 'Size': '大小',
    'No local recordings.': '没有本地录制。', 'not converted': '未转换', 'Newer': '较新', 'Older': '较早',
    'Open': '打开', 'Show folder': '打开文件夹', 'Rename': '重命名', 'Delete': '删除', 'New name': '新名称',
    'Delete this recording?': '删除这个录制吗？',
    'Name in meetings': '会议中的名字', 'Join with the camera on': '入会时开启摄像头',
    'Join with the microphone on': '入会时开启麦克风', 'Use my personal meeting number': '使用我的个人会议号',
    'Save': '保存', 'Saved': '已保存',
    'Wrong account or password.': '账号或密码错误。',
    'The server could not be reached. Check the network and try again.': '无法连接服务器，请检查网络后重试。',
    'ZUVMeeting did not answer in time. Try again.': 'ZUVMeeting 没有及时响应，请重试。',
    'You are not signed in. Sign in again.': '您尚未登录，请重新登录。',
    'The server could not handle the request. Try again later.': '服务器无法处理请求，请稍后重试。',
    'The server refused the request.': '服务器拒绝了请求。', 'Something went wrong. Try again.': '出错了，请重试。',
    'Joining the meeting…': '正在加入会议…', 'You are in the meeting.': '您已进入会议。',
    'Could not join:': '无法加入：', 'Could not join the meeting.': '无法加入会议。',
    'The meeting has ended.': '会议已结束。',
    'Open this page in ZUVMeeting to sign in and join meetings.': '请在 ZUVMeeting 中打开此页面以登录和加入会议。',
    'ZUVMeeting help': 'ZUVMeeting 帮助',
    'Join a meeting with its number on the home page, or start one of your own with': '在首页输入会议号加入会议，或用',
    '.': '开始您自己的会议。',
    'Local recordings are listed under': '本地录制列在',
    '; open one to play it, or show its folder.': '中；打开即可播放，或打开其所在文件夹。',
    'Language:': '语言：', '· Device:': '· 设备：'
  };
  var lang = new URLSearchParams(location.search).get('lang') || '';
  var chinese = /^zh/i.test(lang);

  // A text of the page in the user's language.
  window.t = function (text) { return (chinese && ZH[text]) || text; };

  function translate(root) {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement && node.parentElement.closest('[translate="no"]')) continue;
      var text = node.nodeValue.trim();
      if (text && ZH[text]) node.nodeValue = node.nodeValue.replace(text, ZH[text]);
    }
    root.querySelectorAll('[placeholder]').forEach(function (e) { e.placeholder = window.t(e.placeholder); });
    root.querySelectorAll('[title]').forEach(function (e) { e.title = window.t(e.title); });
  }
  if (!chinese) return;
  document.documentElement.lang = 'zh-CN';
  document.title = window.t(document.title);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', function () { translate(document.body); });
  else translate(document.body);
})();
