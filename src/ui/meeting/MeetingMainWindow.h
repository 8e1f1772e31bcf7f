#pragma once

// The top-level window of a running meeting or class. Built hidden and disabled with the loading
// overlay raised; the status "in meeting" runs the start-up sequence that enables it. Every
// ordinary leave goes through leaveMeeting, which starts the transcoder once the recorder has
// stopped when a local recording was made.

#include "dialogs/ExitOptionDlg.h"
#include <QPointer>
#include <QSharedPointer>
#include <memory>

#include "MeetingServices.h"
#include "base/ZUVMainWidget.h"

class LeftPanelView;
class StudentInfo;
class QTimer;
class MeetingBreakoutFlow;
class MeetingDialog;
class MeetingServices;
class TitleBarView;
class WarningBoard;
class ZUVBackgroundWidget;
class ZUVLoadingWidget;

class MeetingMainWindow : public ZUVMainWidget {
    Q_OBJECT
public:
    explicit MeetingMainWindow(std::unique_ptr<MeetingServices> services = nullptr,
                               QWidget* parent = nullptr);
    ~MeetingMainWindow() override;

    bool checkIfLeaveMeeting();
    // The breakout room's choice between leaving the meeting and going back to the main room,
    // centred on the window; one at a time.
    void showExitOptionDlg();
    // Its buttons only close it otherwise: the room it was opened for left, the rooms ended or
    // exited, a rejoin, a role that no longer offers it.
    void closeExitOptionDlg();
    // The modal device test; asked for from any thread, run on the window's.
    void showDeviceTestWnd();
    QWidget* exitOptionDialog() const { return m_pExitOptionDlg; }
    void leaveMeeting(int cmd, const QString& reason);
    // The application is quitting (signal, tray, session end): leaves without asking, and the
    // window's close no longer holds the quit back. Asked for by name.
    Q_INVOKABLE void forceQuit();
    void resizeWidget();
    void moveFloatWidget();
    void setLoadingWidgetVisible(bool visible, const QString& text = {});
    // Any thread: only queues the work onto the main thread.
    static void addParticipantInvited(const QString& userId, const QString& name, const QString& avatar);
    static void updateUserInviteStatus(const QString& userId, int status);
    // The current meeting window, main thread.
    static MeetingMainWindow* current();

    TitleBarView* titleBar() const { return m_pTitleBarView; }
    LeftPanelView* leftPanel() const { return m_pLeftPanelView; }
    MeetingBreakoutFlow* breakoutFlow() const { return m_pBreakoutFlow; }
    ZUVLoadingWidget* loadingWidget() const { return m_pLoadingWidget; }
    QWidget* warningBoard() const;
    QWidget* backgroundWidget() const;
    MeetingServices* services() const { return m_services.get(); }
    bool meetingStarted() const { return m_bMeetingStarted; }
    bool meetingFinished() const { return m_bMeetingFinished; }
    // While the join is still running.
    bool isJoining() const { return !m_bJoined && !m_bMeetingFinished; }
    // Keeps the content at 16:9 (teaching mode).

    // The text shown for a meeting error code; `message` is the SDK's own (already translated).
    static QString meetingErrorText(int code, const QString& message);
    // Moves to a screen (full screen there when asked).
    void moveToScreen(QScreen* screen);

public slots:
    void onSlotMeetingStatusChanged(int status, const QString& text, int code);
    void onSlotTextMessageReceived(const QString& senderId, const QString& message);
    void onSlotMeetingError(int error, const QString& message);
    // kind 0 another participant records locally, 1 the cloud recording runs, else as the state says.
    void onUserStartRecording(int kind, bool started);
    void onCloseBtnClicked();
    void onFullScreenBtnClicked(bool checked, bool reLayout = true);
    void onBackTo2DMeeting() {}
    // Prompts for live streaming, default device changes, audio howling and rewards.
    void onLiveStatusChanged(int status);
    void onDefaultCameraDeviceChanged(const QString& deviceId, const QString& deviceName);
    void onDefaultMicphoneDeviceChanged(const QString& deviceId, const QString& deviceName);
    void onDefaultSpeakerDeviceChanged(const QString& deviceId, const QString& deviceName);
    void onSlotShowToast(int type, const QString& text);
    void onAudioHowlingDetected();
    void on_slot_rewardChanged(const QString& rtcUid, int value);
    void onSlotShareStatusChanged(int status, const QString& userId);
    // The side dialogs: rename (for this call), settings and invitation (made once, shown again).
    void onNameChangedMenuClick(const QString& userId, const QString& name, QWidget* parent);
    // A rename asked through the UI hub: trimmed, never to blanks.
    void onModifyNickName(const QString& userId, const QString& name);
    // The room mode: sent by others (applied when imposed, never over our own share), or chosen here.
    void onRoomModeReceived(int mode, bool locked);
    void onRoomModeChosen(int mode, bool sync);
    void onSettingBtnClicked(int index);
    void onInviteDlgBtnClicked();
    void onApplyJoinPanelBtnClicked();
    void onRoleChangeNotification(const QString& userId);
    // The chat in its window, made at the meeting's start (or by a first use before it).
    void onChatPanelBtnClicked();
    // The roster's renames go on to the left panel and the chat.
    void onNameChangeNotification(const QString& userId, const QString& userName);
    // The roster's arrivals and departures go on to the left panel.
    void onUserJoinNotification(QSharedPointer<StudentInfo> record);
    void onUserLeaveNotification(const QString& userId, QSharedPointer<StudentInfo> info);
    // Live streaming: the bars' live button, the stream's state and the settings window.
    void onLiveBtnClicked();
    void onLiveStreamStatusChanged(int status);
    void onLiveTimeout() {}
    // After an application share starts: nothing to check on this platform. Asked for by name.
    void delayDetectLiveWndOnTop() {}
    void showLiveSettingWnd(bool idle);
    // The host's mute-all and unmute-all, each after its confirmation.
    void onMuteAllClicked();
    void onUnMuteAllClicked();
    // 0 plays; 7 the processor is overloaded; anything else the effect failed.
    void onVirtualBGPlayEvent(int status);
    // A cloud recording that started or stopped closes the hint that asks to start one.
    void onCloudRecordStatus(bool on);
    // The host of a meeting set to record in the cloud is asked to start it.
    void offerCloudRecord();
    // At the start: the own record into the roster, whose open list is rebuilt.
    void initParticipantsList();

signals:
    void sgnCloseModalDlg();
    void sgnTurnOffVirtualBG(int reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initWidgets();
    // Full screen or back: the kept flags, the title bar, the toast and the left panel, and the
    // window's own state when `changeWindow`.
    void applyFullScreen(bool full, bool reLayout, bool changeWindow);
    // The same for a full screen the window manager entered or left by itself.
    void followFullScreen();
    void initBreakoutRooms();
    void connectHubs();
    void connectPromptHubs();
    void connectSideDialogs();
    void showDeviceChangedToast(const char* prefix, const QString& deviceName);
    void confirmMuteAll(bool mute);
    void onMeetingStarted();
    // The chat panel in its hidden window, made once.
    MeetingDialog* makeChatDialog();
    void offerReclaim();
    // The host's cloud-recording questions (a participant's request, the meeting's hint) close
    // once we are not host: answered then, they start or refuse nothing.
    void closeHostRecordPrompts();
    void onMeetingEnded(int reason);
    void onMeetingFailed(const QString& text, int code);
    // The usage event of a start from a live link: 1 joined, 0 failed with the failure's text.
    void addLiveLinkJoinEvent(const QString& meetingId, const QString& failure, int status);
    void rejoinMeeting();
    // Stops our own recording and hands its files to the transcoder once they are closed.
    void finishLocalRecord();
    void quitApplication();
    static void closeMeetingWindows();

    std::unique_ptr<MeetingServices> m_services;
    ZUVBackgroundWidget* m_pBkWidget = nullptr;
    TitleBarView* m_pTitleBarView = nullptr;
    QPointer<WarningBoard> m_pWarningBoard;
    ZUVLoadingWidget* m_pLoadingWidget = nullptr;
    LeftPanelView* m_pLeftPanelView = nullptr;
    MeetingBreakoutFlow* m_pBreakoutFlow = nullptr;
    bool m_bMeetingStarted = false;
    bool m_bMeetingFinished = false;
    // The role as last seen in the meeting: the participant list is gone by the time the end arrives.
    bool m_bWasHost = false;
    bool m_bForcedQuit = false;
    bool m_bJoined = false;
    // From a rejoin's request until its start.
    bool m_bRejoining = false;
    // Bumped at a rejoin and at the meeting's end: the start-up's and the rejoin's delayed steps
    // belong to the session that set them.
    quint64 m_session = 0;
    // As applyFullScreen last set it.
    bool m_bFullScreen = false;
    bool m_bKeepRatio = false;
    bool m_bFirstShow = true;
    bool m_bMicErrorBoxShowing = false;
    bool m_bCloudRecordRequestShowing = false;
    QPointer<QWidget> m_pSettingsDlg;
    QPointer<QWidget> m_pInviteDlg;
    QPointer<QWidget> m_pApplyJoinDlg;
    QPointer<QWidget> m_pChatDialog;
    QPointer<QWidget> m_pLiveSettingDialog;
    // Offered to the meeting's creator while someone else hosts.
    QPointer<QWidget> m_pReclaimDialog;
    QPointer<ExitOptionDlg> m_pExitOptionDlg;
    // Ticks only while we host a running live stream.
    QTimer* m_pLiveTimer = nullptr;

public:
    QWidget* liveSettingDialog() const { return m_pLiveSettingDialog; }
    QWidget* reclaimDialog() const { return m_pReclaimDialog; }
    QWidget* chatDialog() const { return m_pChatDialog; }
    QTimer* liveTimer() const { return m_pLiveTimer; }
};
