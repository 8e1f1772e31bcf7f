#pragma once

// What the toolbar and its default bottom bar need of the conference: the room, the local user's
// role and devices, the share, and the user commands. The default goes to the conference manager
// and the UI hubs; tests give fakes.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

class ToolbarRoad {
public:
    virtual ~ToolbarRoad() = default;

    virtual int roomMode() = 0;  // 1 meeting, 2 teaching
    virtual bool isMeHost() = 0;
    virtual bool isMySelf(const QString& userId) = 0;
    virtual QString selfUserId() = 0;
    virtual bool isSelfSharing() = 0;
    virtual bool isChatroomReady() = 0;
    virtual bool isBrushEnabled() = 0;
    virtual bool isBrushEnabledWithAuthorize() = 0;
    virtual bool isLocalFreeLayout() = 0;
    virtual bool supportMultiRoomMode() = 0;
    // The local participant's camera is on (false without a record).
    virtual bool isLocalVideoOn() = 0;
    virtual bool isLocalMicMuted() = 0;
    // A participant's display name; none without a record.
    virtual std::optional<QString> userName(const QString& userId) = 0;

    // User commands of the bottom bar.
    virtual void muteMicrophone(bool mute) = 0;
    virtual void muteVideo(bool mute) = 0;
    virtual void startShare() = 0;
    virtual void stopShare() = 0;
    virtual void showParticipants() = 0;
    virtual void showChat() = 0;
    // Starts or stops the live stream as the meeting window's live button does.
    virtual void startLive() = 0;
    // Asks the meeting window that holds `bar` to close (its leave decision follows).
    virtual void leave(QWidget* bar) = 0;

    virtual void sendChatTo(const QString& receiver, const QString& content, const QString& role) = 0;
    // The chat module of the meeting is on.
    virtual bool isChatModuleValid() { return false; }
    // Whether the local user may not chat (the room-wide mute spares the white list, else the
    // black list is muted); none without the local or the meeting record.
    virtual std::optional<bool> isChatMuted() { return std::nullopt; }

    // What the whiteboard board of the meeting is given.
    struct BoardValues {
        QString appId, token, domain, background, thumbFolder;
    };
    virtual BoardValues boardValues() { return {}; }
    virtual void postErrorLog(const QString&, const QString&) {}
    virtual void warn(const QString&, const QString&) {}
    virtual void log(int level, const QString& text) = 0;
};

// `startShare`, when given, replaces the direct share of the first screen (the share manager's
// source choice).
std::shared_ptr<ToolbarRoad> makeDefaultToolbarRoad(std::function<void()> startShare = {});
