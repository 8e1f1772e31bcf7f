/*
 * Stands in for the services and the status hub around the meeting window, so that a test can
 * script the answers and read back what was asked. The test owns one State and hands its address
 * to the fake, whose methods keep nothing of their own. Queries read State fields, while commands
 * append to its lists, bump its counters or store callbacks for the test to run later. State must
 * outlive the fake, so declare it before the window that takes the fake. The hub at the end turns
 * a status notification into a signal.
 */
#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include "LocalRecordService.h"
#include "MeetingServices.h"
#include "hubs/QMeetingService.h"

// Records what the window asks of its neighbours; answers come from the fields.
class FakeMeetingServices : public MeetingServices {
public:
    struct State {
        bool inMeeting = true, reconnecting = false, meHost = false, inBreakout = false, canGoMain = false;
        bool cloudRecording = false, localRecord = false, closeAnswer = true, leaveAnswer = true;
        // hosts, hostIds and meHost are separate answers, as are valid and strangers. Nothing
        // keeps them in step, so a test that changes one sets the others it depends on.
        int roomMode = 1, hosts = 1, valid = 3, meetingMax = 9, configuredMax = 9, leaveDialogCmd = 1;
        QString self = "me";
        QStringList hostIds = {"boss"};
        QString downloads;
        QStringList strangers;  // participants the meeting has no record of
        bool myAudioMuted = true, onStage = true, myVideoOn = false;
        int handsDown = 0;
        QStringList earlier;  // participants who joined before us
        QHash<QString, QString> names;
        QStringList devices;  // "mic on", "camera on", ...
        // Written by the window.
        QStringList asked, toasts, messages, boxes, leaves, started, pending, recordRequests, snaps, syncs,
            errors, renames, boxTitles;
        QList<int> perPage, prompts;
        // Filled by showToastAt alone, while toasts also receives those of showToast. The two
        // lists match by index only when no plain toast was shown.
        QList<QPoint> toastPoints;
        bool otherLocalRecording = false, noPrompt = false;
        std::function<void()> promptLeave;
        std::function<void()> recorderStopped;
        int recorderStops = 0;
        // The record service, which outlives the window: it starts the transcoder into `started`.
        std::shared_ptr<LocalRecordService> record;
        // Runs while a question or message waits for the user, as events arriving meanwhile do.
        std::function<void()> whileAsking;
        int rejoins = 0, rejoinResets = 0, modeChecks = 0;
        bool sharing = false, selfSharing = false;
        QList<bool> livePauses;
        bool living = false, stopLiveFirst = false, stopLiveAnswer = true, autoLive = false, retryLiveAnswer = true;
        int liveStops = 0;
        QStringList events;  // "event key=value ..."
        bool dualScreen = false, speakerMuted = false;
        QList<bool> dualScreenSet;
        int autoLiveChecks = 0;
        QString usageMeetingId;
        QList<QWidget*> blocked;  // kept out of the shared screen
    };
    // Keeps the bare pointer and does not own it, which lets the test read the State after the
    // window has destroyed the fake.
    explicit FakeMeetingServices(State* s) : st(s) {}
    State* st;

    bool isInMeeting() override { return st->inMeeting; }
    bool isInLiving() override { return st->living; }
    bool shouldStopLiveBeforeSetHost() override { return st->stopLiveFirst; }
    // The live questions answer at once and do not run whileAsking, unlike askClose, askLeave and
    // showMessage.
    bool askStopLive(QWidget*) override
    {
        st->asked << "stop live";
        return st->stopLiveAnswer;
    }
    void stopLive() override { ++st->liveStops; }
    bool isAutoLiveEnabled() override { return st->autoLive; }
    bool askRetryLive(QWidget*, const QString& text) override
    {
        st->asked << "retry " + text;
        return st->retryLiveAnswer;
    }
    void addUsageEvent(const QString& event, const QString& key, const QString& value) override
    {
        st->events << event + " " + key + "=" + value;
    }
    void addUsageEvent4(const QString& event, const QString& k1, const QString& t1, const QString& k2,
                        const QString& t2, const QString& k3, const QString& t3, const QString& k4, int n4) override
    {
        QString line = event;
        // A pair with an empty key is left out, but an empty value still shows, and the numeric
        // pair always closes the line. Event "e" with a=1, an empty second key, c with an empty
        // value and n=2 gives "e a=1 c= n=2".
        for (const auto& [k, t] : {std::pair{k1, t1}, std::pair{k2, t2}, std::pair{k3, t3}})
            if (!k.isEmpty()) line += " " + k + "=" + t;
        st->events << line + " " + k4 + "=" + QString::number(n4);
    }
    QString meetingId() override { return QStringLiteral("m-1"); }
    void setUsageMeetingId(const QString& id) override { st->usageMeetingId = id; }
    void checkIfNeedAutoStartLive() override { ++st->autoLiveChecks; }
    bool isDualScreenEnabled() override { return st->dualScreen; }
    // Only records the request: isDualScreenEnabled goes on answering from dualScreen until the
    // test changes that field.
    void setDualScreenEnabled(bool on) override { st->dualScreenSet << on; }
    bool isLocalSpeakerMute() override { return st->speakerMuted; }
    void blockWindowFromScreenShare(QWidget* window) override { st->blocked << window; }
    bool isMeetingInSharing() override { return st->sharing; }
    bool isSelfSharing() override { return st->selfSharing; }
    // Writes the field that roomMode() reads, so the next query sees the applied mode.
    // setReconnecting works the same way.
    void applyRoomMode(int mode) override { st->roomMode = mode; }
    void pauseLiveStream(bool pause) override { st->livePauses << pause; }
    bool isReconnecting() override { return st->reconnecting; }
    void setReconnecting(bool r) override { st->reconnecting = r; }
    int roomMode() override { return st->roomMode; }
    bool isMeHost() override { return st->meHost; }
    bool isMySelf(const QString& id) override { return id == st->self; }
    bool isUserHost(const QString& id) override { return st->hostIds.contains(id); }
    // Everyone counts as present unless listed in strangers, so an id the test never mentioned is
    // accepted. joinedAfterMe is inverted likewise through earlier.
    bool hasParticipant(const QString& id) override { return !st->strangers.contains(id); }
    bool joinedAfterMe(const QString& id) override { return !st->earlier.contains(id); }
    // An id missing from names gives a null string.
    QString participantName(const QString& id) override { return st->names.value(id); }
    bool isMyAudioMuted() override { return st->myAudioMuted; }
    bool isMyVideoOn() override { return st->myVideoOn; }
    bool isLocalOnStage() override { return st->onStage; }
    void putDownMyHand() override { ++st->handsDown; }
    // Logs the resulting device state, so mute true becomes "mic off". myAudioMuted stays as it
    // was, and muteLocalVideo likewise leaves myVideoOn alone.
    void muteLocalMicrophone(bool mute) override { st->devices << (mute ? "mic off" : "mic on"); }
    void muteLocalVideo(bool mute) override { st->devices << (mute ? "camera off" : "camera on"); }
    int hostCount() override { return st->hosts; }
    int validParticipantCount() override { return st->valid; }
    int meetingMaxPerPage() override { return st->meetingMax; }
    int configuredMaxPerPage() override { return st->configuredMax; }
    void onJoinedSuccess() override {}
    // Only 404 has a text; other codes give a null string, which exercises the caller's handling
    // of an unknown failure.
    QString failText(int code) override { return code == 404 ? "Meeting not found" : QString(); }
    void leaveConference(int cmd, const QString& reason) override
    {
        // Command 1 with reason "bye" is stored as "1 bye". An empty reason leaves the trailing
        // space, which an expected value has to include.
        st->leaves << QString("%1 %2").arg(cmd).arg(reason);
    }
    void rejoin() override { ++st->rejoins; }
    void resetForRejoin() override { ++st->rejoinResets; }
    void checkMeetingMode() override { ++st->modeChecks; }
    int languageId() override { return 2; }
    QString logFolder() override { return "/logs"; }
    QString downloadFolder() override { return st->downloads; }
    bool inBreakoutRoom() override { return st->inBreakout; }
    bool canGoBackToMain() override { return st->canGoMain; }
    void showExitOptions(QWidget*) override { st->asked << "exit options"; }
    void showToast(int kind, const QString& text) override
    {
        st->toasts << QString("%1 %2").arg(kind).arg(text);
    }
    void showToastAt(int kind, const QString& text, QPoint at, Qt::Alignment align) override
    {
        st->toasts << QString("%1 %2").arg(kind).arg(text);
        // Exactly Qt::AlignTop keeps the point. Another alignment, even AlignTop combined with a
        // horizontal flag, stores (-1, -1), so a check of the point checks the alignment too.
        st->toastPoints << (align == Qt::AlignTop ? at : QPoint(-1, -1));
    }
    void maxMemberPerPageChanged(int n) override { st->perPage << n; }
    bool askClose(QWidget*, int) override
    {
        st->asked << "close";
        // Taken before the hook runs, so an event that changes closeAnswer meanwhile affects the
        // next question and not this one.
        const bool answer = st->closeAnswer;
        if (st->whileAsking) st->whileAsking();
        return answer;
    }
    bool askLeave(QWidget*, int& cmd) override
    {
        st->asked << "leave";
        // Set even when the answer will be false, and before the hook, so a hook changing
        // leaveDialogCmd does not alter this call.
        cmd = st->leaveDialogCmd;
        const bool answer = st->leaveAnswer;
        if (st->whileAsking) st->whileAsking();
        return answer;
    }
    void showMessage(QWidget*, const QString& text) override
    {
        st->messages << text;
        if (st->whileAsking) st->whileAsking();
    }
    void showIdentifiedBox(QWidget*, const QString& id, const QString& title, const QString&) override
    {
        st->boxes << id;
        st->boxTitles << title;
    }
    void onRecordRequest(const QString& id) override { st->recordRequests << id; }
    void changeNickName(const QString& id, const QString& name) override { st->renames << id + "=" + name; }
    bool showRecordingPrompt(QWidget*, int type, std::function<void()> onLeave) override
    {
        st->prompts << type;
        // Held and not called: the test runs promptLeave to play the user choosing to leave. A
        // later prompt replaces it.
        st->promptLeave = std::move(onLeave);
        return true;
    }
    bool isOtherLocalRecording() override { return st->otherLocalRecording; }
    bool noPromptWhenOthersRecord() override { return st->noPrompt; }
    bool takeLocalRecord(QString& name, QString& folder) override
    {
        // A recording can be taken once. The first call clears localRecord, so a second returns
        // false and leaves name and folder untouched.
        if (!st->localRecord) return false;
        st->localRecord = false;
        name = "rec";
        folder = "/rec";
        return true;
    }
    bool isCloudRecording() override { return st->cloudRecording; }
    void stopLocalRecord(std::function<void()> stopped) override
    {
        ++st->recorderStops;
        // The stop stays unfinished until the test calls recorderStopped, which lets it act
        // between request and completion. A second stop replaces the first callback.
        st->recorderStopped = std::move(stopped);
    }
    void rememberPendingTranscode(const QStringList& args) override { st->pending << args.join(' '); }
    LocalRecordService* recordService() override
    {
        // Built on first use and then reused, so a test can also put its own service into record
        // beforehand.
        if (!st->record) {
            RecordRoad road;
            road.log = [](int, const QString&) {};
            // Captures the State pointer and not the fake, because the service lives in State and
            // may start a program after the window and its fake are gone.
            road.startProgram = [s = st](const QString& program, const QStringList& args) {
                // Keeps only what follows the last slash, so expectations do not depend on the
                // install folder: "/opt/x/tool" with arguments "-i" and "a" gives "tool -i a".
                s->started << program.section('/', -1) + " " + args.join(' ');
                return true;
            };
            st->record = std::make_shared<LocalRecordService>(std::move(road), nullptr, CloudRecordRoad{});
        }
        return st->record.get();
    }
    bool startDetached(const QString& program, const QStringList& args) override
    {
        // Uses the same form as the record service's launches, so both appear in started in the
        // order they happened.
        st->started << program.section('/', -1) + " " + args.join(' ');
        return true;
    }
    void syncBrushHistory(const QString& path) override { st->snaps << path; }
    void receiveSyncData(const QString& sender, const QJsonObject&) override { st->syncs << sender; }
    void postErrorLog(const QString& code, const QString&) override { st->errors << code; }
};

// The meeting-status hub as the chat layer will install it: it re-emits the status.
class TestMeetingHub : public QMeetingService {
    Q_OBJECT
public:
    void notifyMeetingStatusChanged(int status, const QString& message, int code) override
    {
        // Directly connected slots run before this call returns, so a test can check their effect
        // on the next line.
        emit meetingStatusChanged(status, message, code);
    }
    // This and the notifications below are swallowed: no signal follows, so a listener hears about
    // status changes alone.
    void notifyMeetingError(int, const QString&) override {}
    void notifySharingStatusChanged(int, const QString&) override {}
    void notifyHostRequestStartAudio() override {}
    void notifyHostRequestStartVideo() override {}
    void notifyActiveSpeakerVideoUserChanged(const QString&) override {}
    void notifyCameraDeviceCountChanged(int) override {}
    void notifyMicDeviceCountChanged(int) override {}
    void notifySpeakerDeviceCountChanged(int) override {}
    void notifyCameraDeviceChanged(const QString&, const QString&) override {}
    void notifyMicphoneDeviceChanged(const QString&, const QString&) override {}
    void notifySpeakerDeviceChanged(const QString&, const QString&) override {}
    void notifyVirtualBGVideoPlayEvent(int) override {}
    void notifyExternalVideoCaptureStateChanged(const QString&, int) override {}
signals:
    void meetingStatusChanged(int status, const QString& message, int code);
};
