#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

class ZUVWebWidget;
namespace ZUVSDK {
class IParticipantInfo;
}

// The meeting record as pages see it.
struct BridgeMeeting {
    QString uid, conferenceId, roomId, rtcConferenceId;
    // "loginUrl", "meetingUrl", "userUrl", "signUrl", "recordUrl", "logUrl", "fileUrl", "extendUrl",
    // "meeting_broadcast_url".
    QJsonObject service;
};

// What the in-meeting page bridge needs of the meeting and of the UI around it. conference() is the
// running meeting's; tests install their own. Main thread.
struct BridgeRoad {
    std::function<QString()> meetingToken, ucKey, authorizationInfo, moxAppId, selfUserId, environment, language,
        tenantId, itemConfig;
    std::function<std::optional<BridgeMeeting>()> meeting;
    std::function<int()> roomMode, productType;
    // The server's time now, estimated from the last sync, in ms since the epoch.
    std::function<qint64()> serverTimeMs;
    std::function<ZUVSDK::IParticipantInfo*(const QString& userId)> participantById;
    std::function<ZUVSDK::IParticipantInfo*()> myself;
    // Every participant record; nullopt when the meeting gives a negative count.
    std::function<std::optional<std::vector<ZUVSDK::IParticipantInfo*>>()> participants;
    std::function<bool()> isMeHost;
    // The local user may not write in the chat now; unset means he may.
    std::function<bool()> chatMuted;
    std::function<void(const QString& to, const QString& text)> postH5Message;
    std::function<void(const QString& userId, const QString& name)> changeNickName;
    std::function<void(const QString& userId, bool on)> authorize, downstage;
    std::function<void(const QString& userId, int total)> reward;
    std::function<void(int level, const QString& text)> log;
    std::function<bool()> inBreakoutRoom;
    std::function<int()> breakoutId;
    // Origins whose pages may use the bridge: configured servers, portals, tool addresses.
    std::function<QSet<QString>()> pageOrigins;

    std::function<QWidget*()> mainWindow;
    // Opens a question modal to the meeting window and returns at once; `answered` gets 1 when it
    // is confirmed, 0 otherwise.
    std::function<void(const QString& title, const QString& content, const QString& confirm, const QString& cancel,
                       std::function<void(int)> answered)>
        showModal;
    std::function<void(const QString& text)> toast;
    std::function<void(const QString& eventId, const QList<std::tuple<QString, QString, int>>& properties)> addEvent;
    // A frame around a page opened by a page, owning it and deleted on close; it reloads the page
    // on its reload button and tells the page when it is shown or hidden.
    std::function<QWidget*(ZUVWebWidget* content, const QString& title)> newWebWindow;
    // The "minimizable", "maximizable" and "refreshable" members a page gave for its window.
    std::function<void(QWidget* window, const QJsonObject& layout)> setWebWindowButtons;
    // Hands the messages a page received to the chat overlay tool.
    std::function<void(const QJsonObject& data)> notifyReceivedMessages;
    std::function<QString()> clipboardText;

    static BridgeRoad conference();
};

const BridgeRoad& bridgeRoad();
void setBridgeRoad(BridgeRoad road);
