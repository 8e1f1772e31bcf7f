#pragma once

// What the meeting window and its left panel need of the world around them: the conference, the
// breakout rooms, toasts, dialogs, recording, the synchronised whiteboard data and the helper
// process launch. The default goes to the conference manager and the UI hubs; tests give fakes.

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class LocalRecordService;
class QWidget;
struct BreakoutFlowRoad;

class MeetingServices {
public:
    virtual ~MeetingServices() = default;

    // Conference.
    virtual bool isInMeeting() = 0;
    virtual bool isReconnecting() = 0;
    virtual void setReconnecting(bool reconnecting) = 0;
    virtual int roomMode() = 0;  // 1 meeting, 2 teaching
    virtual bool isMeHost() = 0;
    virtual bool isMySelf(const QString& userId) = 0;
    virtual bool isUserHost(const QString& userId) = 0;
    virtual int hostCount() = 0;
    virtual int validParticipantCount() = 0;
    virtual int meetingMaxPerPage() = 0;
    virtual int configuredMaxPerPage() = 0;
    virtual void onJoinedSuccess() = 0;
    virtual QString failText(int code) = 0;
    virtual void leaveConference(int cmd, const QString& reason) = 0;
    virtual void rejoin() = 0;
    virtual int languageId() = 0;
    virtual QString logFolder() = 0;
    // Where the conference layer writes the whiteboard snapshots it downloads.
    virtual QString downloadFolder() = 0;

    // Breakout rooms.
    virtual bool inBreakoutRoom() = 0;
    virtual bool canGoBackToMain() = 0;
    virtual void showExitOptions(QWidget* window) = 0;
    // What the window's breakout flow reaches; the conference by default.
    virtual BreakoutFlowRoad breakoutFlowRoad();

    // Live streaming, rewards and the audio howling prompt; the conference by default.
    virtual bool isMeCreator();
    // The host's name, empty when the meeting has no host record.
    virtual QString hostName();
    virtual void reclaimHost();
    // Brings the room mode in line with the meeting record's after we became host.
    virtual void checkMeetingMode();
    virtual void updateLiveStreamStatus();
    virtual bool isMeetingInSharing();
    virtual bool isSelfSharing();
    // A room mode that others set, applied here without telling the meeting again.
    virtual void applyRoomMode(int mode);
    virtual void pauseLiveStream(bool pause);
    // 1 live, 0 or 7 not live (7 also without a live controller).
    virtual int currentLiveStatus();
    // The meeting streams live on its own (the tenant's live mode).
    virtual bool isOpenLive();
    virtual void startLive();
    virtual void stopLive();
    // The question to the only host leaving a live meeting whose tenant stops the live before the
    // role changes; the conference by default.
    virtual bool isInLiving();
    virtual bool shouldStopLiveBeforeSetHost();
    virtual bool askStopLive(QWidget* parent);
    // A usage event with one text value; the analytics wrapper by default.
    virtual void addUsageEvent(const QString& event, const QString& key, const QString& value);
    // A usage event with three texts and a number; an empty key is left out.
    virtual void addUsageEvent4(const QString& event, const QString& key1, const QString& text1, const QString& key2,
                                const QString& text2, const QString& key3, const QString& text3, const QString& key4,
                                int number4);
    // The start-up's neighbours: the analytics wrapper's meeting id, the live stream the meeting
    // asks to start, the second screen and the speaker's mute; the conference by default.
    virtual QString meetingId();
    virtual void setUsageMeetingId(const QString& id);
    virtual void checkIfNeedAutoStartLive();
    // The tenant starts the live stream with the meeting.
    virtual bool isAutoLiveEnabled();
    // The host's question whether a live stream that failed to start is tried again.
    virtual bool askRetryLive(QWidget* parent, const QString& text);
    virtual bool isDualScreenEnabled();
    virtual void setDualScreenEnabled(bool enable);
    virtual bool isLocalSpeakerMute();
    // Leaves one of our windows out of the screen we share; the conference by default.
    virtual void blockWindowFromScreenShare(QWidget* window);
    virtual void check2StartCustomizedShare();
    // The live-settings page for the dialog; `idle` when nothing streams.
    virtual QWidget* makeLiveSettingPage(bool idle);
    virtual bool isMyRtcUserId(const QString& rtcUid);
    // The participant's name, empty when unknown.
    virtual QString participantName(const QString& rtcUid);
    // The own microphone and camera as the host's requests need them; the conference by default.
    virtual bool isMyAudioMuted();
    virtual bool isMyVideoOn();
    virtual bool isLocalOnStage();
    virtual void putDownMyHand();
    virtual void muteLocalMicrophone(bool mute);
    virtual void muteLocalVideo(bool mute);
    // The participant joined after us (their join time is the later one); false when unknown.
    virtual bool joinedAfterMe(const QString& rtcUid);
    // Whether the meeting has a record of the participant.
    virtual bool hasParticipant(const QString& rtcUid);
    virtual void disconnectPcAudio();
    virtual void enableHowlingNotify(bool enable);
    // Mute-all, the virtual background, the roster's own record and the cloud recording the
    // meeting asks for; the conference by default.
    virtual void muteAllUsers(bool mute, bool allowUnmuteBySelf);
    virtual void disableFaceReplace();
    virtual void addMyselfToRoster();
    // A new meeting window starts the roster, the recording state and the join requests afresh.
    virtual void resetMeetingServices();
    // Before a rejoin: the roster empties, the own recording stops, the others' records are
    // forgotten (the join lists those still running) and the live link closes.
    virtual void resetForRejoin();
    virtual bool meetingAsksCloudRecord();
    virtual void startCloudRecord();

    // Toasts and the page size of the gallery.
    virtual void showToast(int kind, const QString& text) = 0;
    // A toast hung at a point (the raise-hand list at the roster button); the toast manager by default.
    virtual void showToastAt(int kind, const QString& text, QPoint at, Qt::Alignment align);
    virtual void maxMemberPerPageChanged(int count) = 0;

    // Dialogs; the modal ones return whether they were confirmed.
    virtual bool askClose(QWidget* parent, int leaveInfoType) = 0;
    virtual bool askLeave(QWidget* parent, int& leaveCmd) = 0;
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    virtual void showIdentifiedBox(QWidget* parent, const QString& dlgId, const QString& title, const QString& text) = 0;
    virtual void onRecordRequest(const QString& userId) = 0;
    // Renames a participant (the host renames others, everybody themselves).
    virtual void changeNickName(const QString&, const QString&) {}
    // The non-modal prompt that someone records (type 3 local, 4 cloud); false when one is open.
    virtual bool showRecordingPrompt(QWidget* parent, int type, std::function<void()> onLeave) = 0;

    // Recording.
    virtual bool takeLocalRecord(QString& name, QString& folder) = 0;  // clears the flag
    virtual bool isCloudRecording() = 0;
    virtual bool isOtherLocalRecording() = 0;
    virtual bool noPromptWhenOthersRecord() = 0;
    // Stops the local recording; `stopped` runs on the main thread once the recorder has finished.
    virtual void stopLocalRecord(std::function<void()> stopped) = 0;
    // The record service, which outlives the meeting window: it starts the transcoder.
    virtual LocalRecordService* recordService();
    // A recording that could not be transcoded now is converted at the next start.
    virtual void rememberPendingTranscode(const QStringList& arguments) = 0;

    // Helper processes and synchronised data.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    virtual void syncBrushHistory(const QString& path) = 0;
    virtual void receiveSyncData(const QString& senderId, const QJsonObject& data) = 0;
    virtual void postErrorLog(const QString& code, const QString& message) = 0;
};

std::unique_ptr<MeetingServices> makeDefaultMeetingServices();

// The transcoder program of the install layout, beside the application's folder.
QString transcoderProgram(const QString& applicationDir);
// Starts the transcodes left by an earlier run that ended during a recording.
void startPendingTranscodes(MeetingServices& services, const QString& applicationDir);
