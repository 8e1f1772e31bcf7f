#pragma once

// What the classroom bars need of the meeting around them: the conference, the breakout rooms, the
// recording, the roster, chat, menus, toasts, usage events and the board and tool host of the
// meeting window. The default goes to the conference manager and the landed UI services; tests
// install fakes. Main thread.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class QBrushHelper;
class ClassroomToolPanel;
class QToolButton;
class QWidget;

// The fields of the current meeting record that the bars read.
struct ClassroomMeetingRecord {
    QString conferenceId;
    QString name;
    QString attendeeKey;
    QString creator;
    QString joinUrl;
    QString telNumber;
    QString inviteCode;
    QString liveUrl;
    QString livePassword;
    QString invitePlain;
    QString inviteHtml;
    bool attendee = false;  // the meeting asks for an attendee key
};

// The fields of one participant record that the bars read.
struct ClassroomParticipant {
    bool myself = false;
    bool host = false;
    bool audioMuted = false;
    bool authorized = false;
    int reward = 0;
    int networkQuality = 0;
};

class ClassroomServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The installed services; the default ones on first use when none was installed.
    static ClassroomServices* instance();
    // Installs services (not owned); null goes back to the default.
    static void install(ClassroomServices* services);

    enum NativeMenu { AudioMenu, VideoMenu, LocalPermissionMenu, RecordMenu, BottomMoreMenu };

    virtual void log(int level, const QString& text) = 0;
    // The per-user application data folder.
    virtual QString configFilePath() = 0;

    // Conference.
    virtual int roomMode() = 0;  // 1 meeting, 2 teaching
    virtual bool isMeHost() = 0;
    virtual bool isMySelf(const QString& userId) = 0;
    virtual QString selfUserId() = 0;
    virtual bool isHost(const QString& userId) = 0;
    virtual int participantsCount() = 0;
    virtual int hostCount() = 0;
    virtual bool isLocalOnStage() = 0;
    virtual bool isModuleValid(int module) = 0;
    virtual bool isLocalRecordEnabled() = 0;
    virtual bool isCloudRecordEnabled() = 0;
    virtual bool canShowLiveControl() = 0;
    virtual bool canStartLive() = 0;
    virtual bool isOpenLive() = 0;
    virtual bool isInvitationEnabled() = 0;
    virtual bool isBrushEnabledWithAuthorize() = 0;
    virtual bool isMeetingStageEnabled() = 0;
    virtual std::optional<ClassroomMeetingRecord> meetingRecord() = 0;
    virtual std::optional<ClassroomParticipant> participant(const QString& userId) = 0;
    virtual std::optional<ClassroomParticipant> myself() = 0;
    // The device ids of the cameras marked selected in the video settings.
    virtual QStringList selectedCameraIds() = 0;

    // Requests to the conference.
    virtual int muteLocalMicrophone(bool mute) = 0;
    virtual int muteLocalVideo(bool mute) = 0;
    virtual void raiseUserHand(const QString& userId, bool up) = 0;
    virtual void controlUserDevice(const QString& userId, int device, bool mute) = 0;
    virtual bool authorize(const QString& userId, bool grant) = 0;
    virtual bool downstage(const QString& userId, bool onStage) = 0;
    virtual bool downstageAll() = 0;
    virtual bool reward(const QString& userId, int count) = 0;
    virtual void inviteBreakoutRoom(int operation) = 0;  // 0 invite the host, 1 withdraw

    // Breakout rooms.
    virtual bool breakoutToolEnabled() = 0;
    virtual bool inBreakoutRoom() = 0;
    virtual int breakoutRoomId() = 0;  // the room the user is in; 0 or below while unknown
    virtual bool breakoutFreeChoice() = 0;
    virtual bool breakoutCanGoMain() = 0;
    virtual int discussionStatus() = 0;
    virtual void showBreakoutRoomDialog() = 0;
    virtual bool breakoutDialogVisible() = 0;

    // Recording: the own local status (1 stopped) and the cloud flag.
    virtual int localRecordStatus() = 0;
    virtual bool cloudRecording() = 0;
    virtual void stopRecord() = 0;
    virtual void stopLocalRecord(bool userAction) = 0;

    // Roster and chat.
    virtual std::optional<bool> handRaised(const QString& userId) = 0;
    virtual void resetAllFreeLayoutVideos() = 0;
    virtual void clearChatBadge() = 0;

    // Menus and toasts of the meeting window.
    virtual void setMultiCameraStatus(bool on) = 0;
    virtual void showInviteMenu(QWidget* bar, QToolButton* button, QPoint globalPos) = 0;
    virtual void showLiveMenu(QWidget* bar, QToolButton* button, QPoint globalPos) = 0;
    virtual void showNativeMenu(NativeMenu menu, QWidget* bar, QPoint pos) = 0;
    virtual void clearNativeCameraList() = 0;
    // Type 0 the common text toast; icon 1 the success icon.
    virtual void showToast(int type, const QString& text, int icon = 0) = 0;
    // Whether any tool still carries its new-feature mark.
    virtual bool hasNewFeatureTools() = 0;

    // Usage events.
    virtual void addEvent(const std::string& event) = 0;
    virtual void addEventValue(const std::string& event, const std::string& uid, const std::string& key,
                               const std::string& value) = 0;
    virtual void addEventValue3(const std::string& event, const std::string& key1, const std::string& value1,
                                const std::string& key2, const std::string& value2, const std::string& key3,
                                int value3) = 0;

    // The board and the tool panel of the meeting window; null while there is none.
    virtual QBrushHelper* meetingBoard() = 0;
    virtual ClassroomToolPanel* toolPanel() = 0;
    // Asks before the board is cleared; true when the user confirms.
    virtual bool confirmBoardClear(QWidget* parent) = 0;

signals:
    void recordStatusChanged();
    void recordPrivilegeChanged(bool a, bool allowed);
    void liveStatusChanged(int status);
    void applyJoinBadgeChanged(const QString& badge);
    void stageStatusChanged(const QString& userId, bool onStage);
    void liveMenuClicked();
};

// Where the meeting window keeps its board and tool panel for the default services.
struct ClassroomHost {
    static void setMeetingBoard(QBrushHelper* board);
    static void setToolPanel(ClassroomToolPanel* panel);
    static QBrushHelper* meetingBoard();
    static ClassroomToolPanel* toolPanel();
};

std::unique_ptr<ClassroomServices> makeDefaultClassroomServices();
