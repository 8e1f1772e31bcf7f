#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// The meeting as the participant list and its rows see it; by default the conference manager and the
// breakout state answer. Every member is called on the main thread except setUserChat, which blocks
// and runs on a worker.
struct RosterRoad {
    struct Host {
        QString userId;
        QString name;
        bool self = false;
    };
    struct Meeting {
        int linkCount = 0;
        bool chatMutedForAll = false;
    };

    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<bool()> isMeCreator;
    std::function<bool()> isNameLabelEditable;
    std::function<bool()> isBrushEnabledWithAuthorize;
    std::function<bool()> isChatModuleValid;
    std::function<bool()> isMeetingLocked;
    std::function<bool()> isMeetingStageEnabled;
    std::function<bool()> inBreakoutRoom;
    std::function<bool(const QString& rtcUid)> isMySelf;
    std::function<QString()> ownUserId;
    std::function<std::optional<Host>()> host;
    std::function<std::optional<Meeting>()> meeting;

    std::function<void(bool lock)> lockMeeting;
    std::function<void()> reclaimHost;
    std::function<void()> downstageAll;
    std::function<void()> putDownAllHands;
    std::function<void(bool permanent, const QString& rtcUid)> kickoutUser;
    std::function<void(const QString& rtcUid, bool authorized)> authorize;
    // device 0 camera, 2 microphone
    std::function<void(const QString& rtcUid, int device, bool mute)> controlUserDevice;
    std::function<void(const QString& rtcUid, int value)> reward;
    std::function<void(const QString& rtcUid, bool raise)> raiseUserHand;
    std::function<void(const QString& rtcUid, bool onStage)> downstage;
    std::function<void(const QString& rtcUid)> makeNewHost;
    // Blocking server call, on a worker thread; false when it failed.
    std::function<bool(const QString& rtcUid, bool mute)> setUserChatMuted;

    // Asks how to remove a participant: nothing when cancelled, else whether for ever.
    std::function<std::optional<bool>(QWidget* parent)> askKick;
    std::function<void(QWidget* parent, const QString& text)> warn;
    std::function<void(const std::string& event, const std::string& userId, const std::string& key,
                       int value)>
        usage;
    std::function<void(int level, const QString& text)> log;

    static RosterRoad conference();
};
