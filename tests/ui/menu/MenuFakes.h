/*
 * Stands in for the menu's link to the meeting: questions are answered from public fields that a
 * test sets, and commands are written as short texts into one list, in the order they came. Chat
 * mutes arrive on another thread, so they have their own list, guarded by a mutex and a condition
 * variable, which also lets a test hold a call back and let it go.
 */
#pragma once

#include <QMap>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QStringList>

#include "MenuRoad.h"

// Participants and devices from the fields; records every command as text.
class FakeMenuRoad : public MenuRoad {
public:
    // Keyed by user id. self() looks here too, so it answers nothing until the test adds an entry
    // for selfId.
    QMap<QString, MenuUser> users;
    QString selfId = "me";
    int mode = 1;
    bool host = false, stage = true, brushAuth = false, projector = false, chatModule = true, multi = true;
    bool modal = false, stopLiveRule = false, living = false, stopLiveAnswer = false, effectsOn = false;
    // Not set is a different answer from an empty list, and it is what the menu gets by default.
    std::optional<QList<MenuDevice>> speakerList, micList, cameraList;
    QStringList calls, logs;
    MenuState state;

    ToolRegistry registry;
    MenuState menuState() override { return state; }
    ToolRegistry tools() override { return registry; }
    bool openTool(const QString& id) override
    {
        calls << "tool " + id;
        return true;
    }

    std::optional<MenuUser> user(const QString& id) override
    {
        // Without this check value() would make up a default MenuUser for an unknown id.
        if (!users.contains(id)) return std::nullopt;
        return users.value(id);
    }
    std::optional<MenuUser> self() override { return user(selfId); }
    int roomMode() override { return mode; }
    bool isMeHost() override { return host; }
    bool isMeetingStageEnabled() override { return stage; }
    bool isBrushEnabledWithAuthorize() override { return brushAuth; }
    bool canFullscreenProjector() override { return projector; }
    bool isMeetingModuleValid(int) override { return chatModule; }
    bool isMultiCamerasEnabled() override { return multi; }
    bool isHowlingDetectorEnabled() override { return true; }
    QString iconPath(const QString& key) override { return key.isEmpty() ? QString() : ":/icons/" + key; }
    std::optional<QList<MenuDevice>> speakers() override { return speakerList; }
    std::optional<QList<MenuDevice>> microphones() override { return micList; }
    std::optional<QList<MenuDevice>> cameras() override { return cameraList; }

    void controlUserDevice(const QString& id, int type, bool mute) override
    {
        // A bool is written as 1 or 0: ("u1", 2, true) gives "device u1 2 1".
        calls << QString("device %1 %2 %3").arg(id).arg(type).arg(mute);
    }
    void raiseUserHand(const QString& id, bool raise) override { calls << QString("hand %1 %2").arg(id).arg(raise); }
    void kickout(QWidget*, const QString& id) override { calls << "kick " + id; }
    bool hasModalWindow() override { return modal; }
    bool shouldStopLiveBeforeSetHost() override { return stopLiveRule; }
    bool isInLiving() override { return living; }
    bool askStopLive() override
    {
        // The question is recorded as well as the commands, so a test can check that it came
        // before "stop live" and "host".
        calls << "ask stop live";
        return stopLiveAnswer;
    }
    void stopLive() override { calls << "stop live"; }
    void changeHost(const QString& id) override { calls << "host " + id; }
    void authorize(const QString& id, bool a) override { calls << QString("authorize %1 %2").arg(id).arg(a); }
    void reward(const QString& id, int v) override { calls << QString("reward %1 %2").arg(id).arg(v); }
    void downstage(const QString& id) override { calls << "downstage " + id; }
    void downstageAll() override { calls << "downstage all"; }
    // The chat mute comes on the menu's worker thread: kept apart under a lock, and held back
    // while `holdChat` is set (for at most 5 s, so a call made on the caller's thread returns).
    void muteUserChat(const QString& id, bool m) override
    {
        std::unique_lock lock(chatMutex);
        // Waiting gives up the lock, so the test can still call releaseChat() or chatCallsNow()
        // meanwhile. The result is ignored on purpose: after 5 s the call is recorded even if it
        // is still held.
        chatChanged.wait_for(lock, std::chrono::seconds(5), [&] { return !holdChat; });
        chatCalls << QString("chat %1 %2").arg(id).arg(m);
        // Both a held mute and nextChatCall() wait on this one condition, so all are woken; waking
        // just one could pick the wrong waiter.
        chatChanged.notify_all();
    }
    void releaseChat()
    {
        std::lock_guard lock(chatMutex);
        // Changed under the lock, so a mute that is about to wait cannot miss it.
        holdChat = false;
        chatChanged.notify_all();
    }
    QStringList chatCallsNow()
    {
        // The copy is made under the lock, so the caller's list does not change while it is
        // compared.
        std::lock_guard lock(chatMutex);
        return chatCalls;
    }
    // The next chat mute call, waiting for it; empty when none comes.
    QString nextChatCall()
    {
        std::unique_lock lock(chatMutex);
        // Longer than the 5 s a mute can be held, so even one that runs into that limit is still
        // caught.
        chatChanged.wait_for(lock, std::chrono::seconds(10), [&] { return !chatCalls.isEmpty(); });
        // Takes the call out of the list, so repeated calls go through the mutes in order of
        // arrival.
        return chatCalls.isEmpty() ? QString() : chatCalls.takeFirst();
    }
    std::mutex chatMutex;
    std::condition_variable chatChanged;
    // Set this before a mute can reach the worker thread, or under chatMutex, since that thread
    // reads it.
    bool holdChat = false;
    QStringList chatCalls;
    void setLocalRecordPrivilege(int p) override { calls << QString("record privilege %1").arg(p); }
    void recordCommand(int id) override { calls << QString("record %1").arg(id); }
    void setLiveWithBoard(bool b) override { calls << QString("live board %1").arg(b); }
    void resetAllFreeLayoutVideos() override { calls << "reset view"; }
    void showUserSelector() override { calls << "user selector"; }
    void switchDisplayMode(int m) override { calls << QString("display %1").arg(m); }
    void invitationAnalytics(const QString& t) override { calls << "invite " + t; }
    void clearChatBadge() override { calls << "clear badge"; }
    void setVideoDevice(const QString& id) override { calls << "camera " + id; }
    void setPlaybackDevice(const QString& id) override { calls << "speaker " + id; }
    void setRecordingDevice(const QString& id) override { calls << "mic " + id; }
    void startMultiCameras(const QString& id) override { calls << "start camera " + id; }
    void stopMultiCameras(const QString& id) override { calls << "stop camera " + id; }
    void muteLocalMicrophone(bool m) override { calls << QString("local mic %1").arg(m); }
    bool turnOffCameraEffects() override
    {
        // Tells whether the effects were on before the call, so a second call in a row returns
        // false.
        const bool was = effectsOn;
        effectsOn = false;
        return was;
    }
    // Only the event's name is kept; the other arguments are dropped.
    void deviceAnalytics(const QString& e, const QString&, const QString&, int) override { calls << "analytics " + e; }
    // Kept apart from `calls`, so log lines do not get between the commands a test compares.
    void log(int, const QString& text) override { logs << text; }
};
