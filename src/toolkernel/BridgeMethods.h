#pragma once

#include <QMap>
#include <QString>

// The in-meeting page methods the meeting side knows, each mapped to itself. Keys compare
// exactly. Each unit including this header has its own copy.
static const QMap<QString, QString> mapBridgeMethods = [] {
    QMap<QString, QString> names;
    for (const char* name :
         {"ready", "canIUse", "getServerTime", "getLanguageType", "getDevice", "getConference", "getLocalStorage",
          "setLocalStorage", "getParticipant", "getParticipants", "getToken", "getUCKey", "log", "openWebWindow",
          "openWebPage", "request", "openSystemApp", "postMessage", "onSomethingChanged", "clearHistory",
          "getMeeting", "getAuthorizationInfo", "postCustomMessage", "showModal", "getClipboardData", "toast",
          "getItemConfig", "getPageState", "closeWebWindow", "updateParticipant", "noticeConferences",
          "openPlugin", "collectData", "downloadFiles", "getConfig", "onMessage", "updateUnreadMessagesCount",
          "onScreenshot", "imagePreview", "chatMute", "playResources", "addMessageListener",
          "notifyReceivedMessages"})
        names.insert(QString::fromLatin1(name), QString::fromLatin1(name));
    return names;
}();
