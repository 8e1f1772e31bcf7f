/*
 * Stands in for the classroom services, the UI hub, the drawing board and the tool panel, so that
 * classroom code can be driven without a meeting. A test sets public fields to script the answers,
 * runs the code, then compares the string lists the overrides have filled in call order. The
 * services and hub fakes put themselves in the global slot on construction and empty it on
 * destruction, so they are found there only while they live. Board and panel are handed over
 * through raw pointers in the services fake. Recorded arguments are joined with colons, with
 * booleans and enums written as integers.
 */
#pragma once

#include <QMap>
#include <QStringList>
#include <vector>

#include "ClassroomServices.h"
#include "bridge/ClassroomToolPanel.h"
#include "QBrushHelper.h"
#include "hubs/QUIService.h"

// Scripted classroom services: answers come from the fields, requests are written to `calls`.
class FakeClassroomServices : public ClassroomServices {
public:
    FakeClassroomServices() { ClassroomServices::install(this); }
    // Leaves the slot empty instead of putting back an earlier instance, so keep one fake alive at
    // a time.
    ~FakeClassroomServices() override { ClassroomServices::install(nullptr); }

    // Kept apart from logs, toasts and events, so a test can compare the exact sequence of
    // requests without texts mixed in.
    QStringList calls;
    QStringList logs;
    QStringList toasts;
    QStringList events;
    int mode = 1;
    bool meHost = false;
    QString self = "me";
    QStringList hosts;
    int participants = 3;
    // Returned by hostCount() as it stands. It is not derived from `hosts`, so a test that needs
    // both to agree sets both.
    int hosts_ = 0;
    bool onStage = true;
    // Ids that are not listed count as valid, so switching a module off takes an explicit false
    // entry.
    QMap<int, bool> modules{{2, true}, {4, true}};
    bool localRecordEnabled = true, cloudRecordEnabled = false;
    bool liveControl = true, startLive = true, openLive = false, invitation = true;
    bool brushByAuthorize = false, stage = false;
    std::optional<ClassroomMeetingRecord> record;
    QMap<QString, ClassroomParticipant> people;
    QStringList cameras;
    // Handed back by the two mute calls, which record the request whatever these hold.
    int micResult = 0, videoResult = 0;
    bool boTool = true, inRoom = false, freeChoice = false, goMain = false;
    int roomId = -1;
    int discussion = 0;
    bool boDialogVisible = false;
    int localStatus = 1;
    bool cloud = false;
    // Gives three answers: true, false, and no entry at all, which handRaised() reports as
    // nullopt.
    QMap<QString, bool> hands;
    bool newTools = false;
    // Neither pointer is owned; the test keeps the objects alive while the fake may hand them out.
    QBrushHelper* board = nullptr;
    ClassroomToolPanel* panel = nullptr;
    bool confirmClear = true;
    QString configPath;

    void log(int, const QString& text) override { logs << text; }
    QString configFilePath() override { return configPath; }
    int roomMode() override { return mode; }
    bool isMeHost() override { return meHost; }
    bool isMySelf(const QString& id) override
    {
        // "ME" matches "me", but an empty id never matches, not even when `self` is empty too.
        return !id.isEmpty() && id.compare(self, Qt::CaseInsensitive) == 0;
    }
    QString selfUserId() override { return self; }
    // Compares the exact spelling, unlike isMySelf(): with "u1" listed, "U1" is not a host.
    bool isHost(const QString& id) override { return hosts.contains(id); }
    int participantsCount() override { return participants; }
    int hostCount() override { return hosts_; }
    bool isLocalOnStage() override { return onStage; }
    bool isModuleValid(int m) override { return modules.value(m, true); }
    bool isLocalRecordEnabled() override { return localRecordEnabled; }
    bool isCloudRecordEnabled() override { return cloudRecordEnabled; }
    bool canShowLiveControl() override { return liveControl; }
    bool canStartLive() override { return startLive; }
    bool isOpenLive() override { return openLive; }
    bool isInvitationEnabled() override { return invitation; }
    bool isBrushEnabledWithAuthorize() override { return brushByAuthorize; }
    bool isMeetingStageEnabled() override { return stage; }
    std::optional<ClassroomMeetingRecord> meetingRecord() override { return record; }
    std::optional<ClassroomParticipant> participant(const QString& id) override
    {
        // The check tells an unknown id from a known one; value() alone would return a
        // default-constructed participant for both.
        if (!people.contains(id)) return std::nullopt;
        return people.value(id);
    }
    // Looks `self` up in `people`, so it stays nullopt until the test adds an entry under that id.
    std::optional<ClassroomParticipant> myself() override { return participant(self); }
    QStringList selectedCameraIds() override { return cameras; }

    int muteLocalMicrophone(bool mute) override
    {
        // Muting gives "mic:1" and unmuting "mic:0".
        calls << QString("mic:%1").arg(int(mute));
        return micResult;
    }
    int muteLocalVideo(bool mute) override
    {
        calls << QString("video:%1").arg(int(mute));
        return videoResult;
    }
    void raiseUserHand(const QString& id, bool up) override
    {
        // Only the request is noted, as "hand:u1:1" for raising. `hands` stays unchanged, so a
        // test that expects the new state to be readable sets it itself.
        calls << QString("hand:%1:%2").arg(id).arg(int(up));
    }
    void controlUserDevice(const QString& id, int device, bool mute) override
    {
        calls << QString("device:%1:%2:%3").arg(id).arg(device).arg(int(mute));
    }
    bool authorize(const QString& id, bool grant) override
    {
        // Reports success each time, as do the downstage and reward calls below; a refusal cannot
        // be scripted through a field.
        calls << QString("authorize:%1:%2").arg(id).arg(int(grant));
        return true;
    }
    bool downstage(const QString& id, bool on) override
    {
        calls << QString("downstage:%1:%2").arg(id).arg(int(on));
        return true;
    }
    bool downstageAll() override
    {
        calls << "downstageAll";
        return true;
    }
    bool reward(const QString& id, int count) override
    {
        calls << QString("reward:%1:%2").arg(id).arg(count);
        return true;
    }
    void inviteBreakoutRoom(int op) override { calls << QString("inviteBreakout:%1").arg(op); }

    bool breakoutToolEnabled() override { return boTool; }
    bool inBreakoutRoom() override { return inRoom; }
    int breakoutRoomId() override { return roomId; }
    bool breakoutFreeChoice() override { return freeChoice; }
    bool breakoutCanGoMain() override { return goMain; }
    int discussionStatus() override { return discussion; }
    void showBreakoutRoomDialog() override { calls << "breakoutDialog"; }
    bool breakoutDialogVisible() override { return boDialogVisible; }

    int localRecordStatus() override { return localStatus; }
    bool cloudRecording() override { return cloud; }
    // `localStatus` and `cloud` keep their values after a stop, so the test moves them on by hand.
    void stopRecord() override { calls << "stopRecord"; }
    void stopLocalRecord(bool user) override { calls << QString("stopLocalRecord:%1").arg(int(user)); }

    std::optional<bool> handRaised(const QString& id) override
    {
        if (!hands.contains(id)) return std::nullopt;
        return hands.value(id);
    }
    void resetAllFreeLayoutVideos() override { calls << "resetLayout"; }
    void clearChatBadge() override { calls << "clearChatBadge"; }

    void setMultiCameraStatus(bool on) override { calls << QString("multiCamera:%1").arg(int(on)); }
    void showInviteMenu(QWidget*, QToolButton*, QPoint) override { calls << "inviteMenu"; }
    void showLiveMenu(QWidget*, QToolButton*, QPoint) override { calls << "liveMenu"; }
    void showNativeMenu(NativeMenu menu, QWidget*, QPoint) override
    {
        // Parent and position are dropped here and in the two menus above, which keeps the
        // expected strings independent of window geometry.
        calls << QString("nativeMenu:%1").arg(int(menu));
    }
    void clearNativeCameraList() override { calls << "clearCameraList"; }
    void showToast(int type, const QString& text, int icon) override
    {
        // The order is type, icon, text: type 0 with icon 1 and "Done" gives "0:1:Done". The text
        // goes in last, so a percent marker inside it is not taken for a placeholder.
        toasts << QString("%1:%2:%3").arg(type).arg(icon).arg(text);
    }
    bool hasNewFeatureTools() override { return newTools; }

    void addEvent(const std::string& e) override { events << QString::fromStdString(e); }
    void addEventValue(const std::string& e, const std::string&, const std::string& k,
                       const std::string& v) override
    {
        // The unnamed second argument is left out, so event "e" with key "k" and value "v" reads
        // "e:k=v".
        events << QString::fromStdString(e + ":" + k + "=" + v);
    }
    void addEventValue3(const std::string& e, const std::string& k1, const std::string& v1,
                        const std::string& k2, const std::string& v2, const std::string& k3, int v3) override
    {
        events << QString::fromStdString(e + ":" + k1 + "=" + v1 + "," + k2 + "=" + v2 + "," + k3 + "=" +
                                         std::to_string(v3));
    }

    QBrushHelper* meetingBoard() override { return board; }
    ClassroomToolPanel* toolPanel() override { return panel; }
    bool confirmBoardClear(QWidget*) override
    {
        // Noted before the answer is given, so a test can see that the prompt was raised even when
        // `confirmClear` refuses it.
        calls << "clearPrompt";
        return confirmClear;
    }
};

// The UI command hub of the tests: records the close-button requests.
class FakeUiHub : public QUIService {
public:
    FakeUiHub() { QUIService::setInstance(this); }
    ~FakeUiHub() override { QUIService::setInstance(nullptr); }
    // Turns the call straight into the signal, so connected code reacts as part of the call.
    void notifyPCAudioConnected() override { emit SgnPCAudioConnected(); }
};

// A board that writes each request down.
class FakeBoard : public QBrushHelper {
public:
    QStringList calls;
    void changeMode(Mode m) override { calls << QString("mode:%1").arg(int(m)); }
    void clear() override { calls << "clear"; }
    void del() override { calls << "del"; }
    void setEraserSize(int s) override { calls << QString("eraser:%1").arg(s); }
    void setPenWidth(int w) override { calls << QString("penWidth:%1").arg(w); }
    // name() gives the "#rrggbb" form, so pure red is written as "penColor:#ff0000" and the alpha
    // value does not show.
    void setPenColor(const QColor& c) override { calls << QString("penColor:%1").arg(c.name()); }
    void setFontSize(int s) override { calls << QString("fontSize:%1").arg(s); }
    void setFontColor(const QColor& c) override { calls << QString("fontColor:%1").arg(c.name()); }
    void setSVGFile(int i) override { calls << QString("svg:%1").arg(i); }
};

// Keeps its own list, apart from the services' `calls`, so the order of requests across the two
// cannot be compared. The overrides do not call the base class.
class FakeToolPanel : public ClassroomToolPanel {
public:
    QStringList calls;
    void restoreToolWidgets(int which) override { calls << QString("restore:%1").arg(which); }
    void setOtherToolsVisible(bool v) override { calls << QString("otherTools:%1").arg(int(v)); }
    void updateTaskBarStatus() override { calls << "updateTaskBar"; }
};
