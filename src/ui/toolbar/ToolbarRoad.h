#pragma once

// What the toolbar manager needs of the conference: the room, the local user's role, devices and
// share, and the chat the overlay tips send. The default goes to the conference manager
// and the UI hubs; tests give fakes.

#include <QString>
#include <memory>
#include <optional>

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
    // A participant's display name; none without a record.
    virtual std::optional<QString> userName(const QString& userId) = 0;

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
    // Where the conference writes its log (the whiteboard wrapper is told it at set-up).
    virtual QString logFilePath() { return {}; }
    virtual void postErrorLog(const QString&, const QString&) {}
    virtual void warn(const QString&, const QString&) {}
    virtual void log(int level, const QString& text) = 0;
};

std::shared_ptr<ToolbarRoad> makeDefaultToolbarRoad();
