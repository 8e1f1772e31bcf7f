/*
 * Replaces the toolbar manager's surroundings in tests. A test sets plain fields, the manager
 * reads them back through the overrides, and what it sends out lands in string lists the test
 * compares. Changing a field notifies nobody, so the test must then call the manager's handler
 * itself. The breakout hub works the other way round: the test emits its signal and the manager
 * reacts.
 */
#pragma once

#include <QStringList>

#include "ToolbarRoad.h"

// Answers from the fields, records the commands.
class FakeToolbarRoad : public ToolbarRoad {
public:
    // 1 is a meeting and 2 teaching mode.
    int mode = 1;
    bool host = false, sharing = false, chatReady = false, brush = false, brushAuth = false, freeLayout = false;
    bool videoOn = false;
    QString self = "me";
    QStringList calls, logs;

    int roomMode() override { return mode; }
    bool isMeHost() override { return host; }
    bool isMySelf(const QString& id) override { return id == self; }
    QString selfUserId() override { return self; }
    bool isSelfSharing() override { return sharing; }
    bool isChatroomReady() override { return chatReady; }
    bool isBrushEnabled() override { return brush; }
    bool isBrushEnabledWithAuthorize() override { return brushAuth; }
    bool isLocalFreeLayout() override { return freeLayout; }
    bool supportMultiRoomMode() override { return false; }
    bool isLocalVideoOn() override { return videoOn; }
    // Only "ann" has a name; even the local user's id gives nullopt.
    std::optional<QString> userName(const QString& id) override
    {
        if (id == "ann") return QString("Ann");
        return std::nullopt;
    }
    void sendChatTo(const QString& to, const QString& content, const QString& role) override
    {
        // An empty role still leaves its brackets, as in "chat to all: hi []".
        calls << QString("chat to %1: %2 [%3]").arg(to, content, role);
    }
    void log(int, const QString& text) override { logs << text; }
    bool chatModule = false;
    // Empty means no mute record, and the tips are told nothing; false sends them chatMute false.
    std::optional<bool> chatMuted;
    bool isChatModuleValid() override { return chatModule; }
    std::optional<bool> isChatMuted() override { return chatMuted; }
    QStringList errors;
    BoardValues boardValues() override { return {"app-1", "token-1", "example.org", "bg.png", "/tmp/thumb"}; }
    void postErrorLog(const QString& code, const QString& detail) override { errors << code + ":" + detail; }
    // Shares the list with postErrorLog, so one comparison also checks their order.
    void warn(const QString&, const QString& text) override { errors << "warn:" + text; }
};

#include <QObject>

#include "hubs/BreakoutHelper.h"

// A breakout hub that only announces boards.
class FakeBreakoutHub : public QObject, public BreakoutHelper {
    Q_OBJECT
public:
    bool isInBreakoutRoom() override { return true; }
    int currentRoomId() override { return 1; }
    ZUVSDK::IMeetingBreakoutRoomsEvent* breakoutEvent() override { return nullptr; }
signals:
    void SgnBlackboardId(int boardId);
};
