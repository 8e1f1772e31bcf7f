#pragma once

#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>

class QWidget;
class StudentInfo;
class LeftPanelView;

// The share source chosen in the share selection dialog.
struct ShareSourceInfo {
    int type = -1; // 1 window, 2 screen, -1 none
    quint64 id = 0;
    QString systemName;
    QString appIconPath;
    QString extra;
    QRect rect;
    bool shareComputerSound = false;
};

enum VideoLayout { VideoLayoutGrid = 0, VideoLayoutListTop = 1, VideoLayoutListRight = 2, VideoLayoutFloating = 3 };

// What the application data asks of the conference manager and the roster, which live above this
// library and install these on start-up. Unset hooks answer 0 / false / nothing.
struct AppDataHooks {
    std::function<int()> participantsCount;
    std::function<bool()> isViewOtherSharing;
    std::function<void()> clearRoster;
    std::function<int(const StudentInfo&)> inviteStatus; // -1 not invited, 0 being called, else outcome
    std::function<QString()> appName;
    std::function<QString()> thumbFilePath; // the avatar cache folder, ending with a slash
    std::function<void(int command, const QString& reason)> leaveConference;
    std::function<void()> leaveBreakoutRoom;
    std::function<QImage()> backgroundImage; // the configured skin picture
};

// Notifications the UI service above forwards to the library's widgets.
class UiEvents : public QObject {
    Q_OBJECT
public:
    explicit UiEvents(QObject* parent = nullptr) : QObject(parent) {}
signals:
    void SgnSkinImageChanged(const QString& path);
};

// Shared state of the meeting UI, reached through Singleton<AppData>::instance(). Main thread.
class AppData : public QObject {
    Q_OBJECT
public:
    explicit AppData(QObject* parent = nullptr);
    ~AppData() override;

    // The meeting window's content; cleared when that window goes, so a tile made later is not
    // parented to a freed widget.
    QPointer<QWidget> contentWidget;
    // The widget in which the meeting window shows another participant's shared content; null
    // while nobody else shares. Kept here, not with the content controller, so the meeting's
    // dialogs (the live-settings preview) can read it.
    QPointer<QWidget> otherShareView;
    QObject* modalWidgetParent = nullptr;
    QWidget* secondMainWindow = nullptr;
    LeftPanelView* leftPanel = nullptr;
    QString appDirPath;
    // The class's video layer type ("custom", "grid", ...): written on the UI thread, read also by
    // the synchronised data's jobs, hence behind a lock.
    QString videoLayerType() const;
    void setVideoLayerType(const QString& type);
    bool videoAreaEnabled = true;
    ShareSourceInfo shareSource;
    bool multiCameraEnabled = false;
    bool selfVideoMuted = true;
    bool selfAudioMuted = true;
    bool micMutedToRestore = true;
    bool ignoreCloudRecordRequests = false;
    bool isStartType2 = false;
    bool shareComputerSound = false;
    bool networkHintDismissed = false;
    bool pcAudioConnected = true;
    bool debugPageEnabled = false;  // the settings' Debug page, toggled by Ctrl+D; off at start-up
    bool handTipAcknowledged = false;
    // The balloons that keep the bottom bar up while they show (the raise-hand toast, the
    // breakout invitation): each notes itself, and the bar stays while any is noted.
    void noteTipShowing(const void* tip, bool showing);
    bool tipShowing() const { return !m_tipsShowing.isEmpty(); }
    int preferredVideoLayout = VideoLayoutGrid;
    int currentVideoLayout = VideoLayoutGrid;
    int unreadChatCount = 0;
    int contentWidth = 1280;
    int contentHeight = 720;
    bool closeFlag = true;
    int maxMembers = 32;
    QHash<QString, QSharedPointer<StudentInfo>> invitedUsers;
    // The customised live-stream share, as the live-stream status report gave it; the main window's
    // registration clears it, so a share left running by the last meeting does not block the next.
    int customizedShareState = 0;
    bool meetingLeft = false;
    // The leave usage event goes out once per process run.
    bool leaveEventSent = false;
    // Set by uninitialize, cleared by reset: notices are dropped in between.
    bool uninitialized = false;
    int startType = 0;
    int displayMode = 1;
    bool fullScreen = false;
    quint64 meetingCreateTime = 0;
    QString selfThirdPartyUid;
    QString videoBackgroundColor;
    // The stream in the active view, written by the video manager; empty when none.
    QString spotlightUserId;
    QString spotlightStreamId;
    // The tenant's live layout switch ("if_live_layout"), copied on joining: the bottom bar's Live
    // shows its arrow (the live layout menu) by it.
    bool liveLayout = false;
    // The live layout menu's choice: the live stream shows the meeting window with its whiteboard
    // (the customised share) while it is set, video and share alone while it is not. Written by that
    // menu only; whether the host publishes the window in a live meeting is read from it.
    bool liveWithBoard = true;
    // The tools whose buttons show a new-feature mark, by plug-in id; the tool box fills it.
    QMap<QString, bool> newFeatureTools;

    static void setHooks(AppDataHooks hooks);
    static const AppDataHooks& hooks();

    void initialize();
    void uninitialize();
    void reset();

    static int dpiScale(int value);
    int Scale(int value);
    int Scale(int value, QWidget* widget);
    int Scale(int value, const QPoint& point);
    int getDpiFromDeviceCaps();
    int GetDPI(QWidget* widget);
    int GetDPI(const QPoint& point);
    float GetDPIScale(QWidget* widget);
    bool IsOnlyOneDPI();
    bool isWin7AeroDisabled();
    bool IsWindows10OrGreater();
    bool isWin11();

    // The meeting main window (modalWidgetParent when it is one), else null.
    QWidget* mainWindow();
    QObject* getModalWidgetParent();
    QString applicationDirPath();
    void setApplicationDirPath(const QString& path);
    int GetInitalLayoutByRoomMode(int roomMode);

    int GetUserNumberInCalling();
    bool IsMemberFull();

private:
    QSet<const void*> m_tipsShowing;
    mutable std::mutex m_videoLayerTypeLock;
    QString m_videoLayerType = QStringLiteral("custom");
};
