#pragma once

// The strip at the top of the meeting window: the subject on the details button, the elapsed meeting
// time, the recording and live marks, the layout and 3D buttons and the "more" button. The network,
// meeting-id, subject and window-button widgets are kept current but stay hidden: the window is
// moved through the frameless helper and the system draws its buttons.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class DisplayModeWidget;
class MeetingDetailsView;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class ZUVToolButton;

// The recording flags the recording mark is drawn from.
struct TitleRecordState {
    bool cloud = false, selfLocal = false, paused = false, otherLocal = false;
};

// The room mode, the "more" menu and the classroom background as the title bar reaches them; the
// default goes to the conference manager, the menus, the settings and the UI command hub.
struct TitleBarRoad {
    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<bool()> isInMeeting;
    // The host's question whether the change applies to everybody.
    std::function<bool(QWidget* window)> askSyncMode;
    std::function<void(int mode, bool sync)> changeRoomMode;
    // False while the host holds everyone to his mode (and we are not host); then only the toast shows.
    std::function<bool()> canSwitchRoomMode;
    std::function<void(const QString& text)> showToast;
    std::function<void(QWidget* titleBar, QPoint pos)> showMoreMenu;
    // The background dialog; it signals `selected(QString,bool)`.
    std::function<QWidget*(QWidget* parent)> makeSkinDialog;
    // The modal about box over the meeting window.
    std::function<void(QWidget* window)> showAbout;
    std::function<bool()> backgroundAllWhite;
    // Keeps the chosen image in the settings; loads the painted background.
    std::function<void(const QString& image)> storeBackground;
    std::function<void(const QString& path, bool allWhite)> loadBackground;
    std::function<void(const QString& image)> skinChanged;
    std::function<void(bool allWhite)> transparenceChanged;
    // The layout button's answers; unset ones read false or nothing.
    std::function<bool()> isViewOtherSharing;
    std::function<bool()> isDualScreenEnabled;
    std::function<bool()> roomModeSynced;
    // The meeting record's app mode; nothing without a record.
    std::function<std::optional<int>()> recordAppMode;

    // Meeting facts; unset ones read false, empty or nothing.
    std::function<bool(const QString& uid)> isMySelf;
    std::function<QString()> meetingId;
    std::function<bool()> canShowMeetingID;
    std::function<bool()> canShowAppTitle;
    // The record's name (rich text); nothing without a record.
    std::function<std::optional<QString>()> recordName;
    std::function<bool()> canShowLiveStatus;
    // The tenant allows the elapsed time and the user wants it.
    std::function<bool()> showDuration;
    std::function<bool()> canSwitchTo3D;
    std::function<bool()> isCurrentIn3DUI;
    // The record's start: its begin time for a planned single meeting, else its creation time.
    std::function<std::optional<QString>()> recordStartText;
    // The server's time and its begin time (ms); their difference is how far its clock runs ahead of ours.
    std::function<std::pair<qint64, qint64>()> serverClock;
    // The breakout rooms' auto-end time and its delay, in minutes.
    std::function<std::pair<int, int>()> breakoutAutoEnd;
    std::function<TitleRecordState()> recordState;
    // The 3D client's offer: nothing while its box is already open, else whether it was accepted.
    std::function<std::optional<bool>(QWidget* window)> askSwitchTo3D;
    // Starts the 3D client for this meeting; true when it runs (the window then leaves the 3D view).
    std::function<bool()> start3DClient;
    std::function<void(QPoint pos)> closeClicked;
    std::function<void()> minimized;
    // The blurred classroom background and the white veil over it.
    std::function<QImage()> blurredBackground;
    std::function<QImage()> overlay;
    std::function<QSize()> contentSize;

    static TitleBarRoad standard();
};

class TitleBarView : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarView(QWidget* parent = nullptr);
    ~TitleBarView() override;

    // The time text for `elapsed` seconds (negative: the start still lies ahead).
    static QString elapsedText(qint64 elapsed, int roomMode, const QString& suffix = {});
    // "(n minute)" or "(h hour m minute)" for an auto-end time; empty when there is none.
    static QString breakoutSuffix(int autoEndMinutes, int delayMinutes);
    // A start text of digits is milliseconds since the epoch, else a date-time; seconds since the epoch.
    static qint64 startTimeFrom(const QString& text);
    // The details pop-up's top edge: above the anchor when there is no room under it.
    static int detailsTop(QPoint pos, int offset, int height, int screenBottom, Qt::Alignment align);
    qint64 startTime() const { return m_startTime; }
    void onMeetingStarted();
    void startMeetingTimer();
    void updateMeetingID();
    void showInLiving(bool show);
    void onDPIChanged(int dpi);
    void update3DButtonStatus();
    void showDetailsView(QPoint& pos, int offset, Qt::Alignment align);
    MeetingDetailsView* detailsView() const;
    void onFullScreenStateChanged(bool full);
    void showMeetingTime(bool show);
    void reInit();
    QString timeText() const;
    QString detailText() const;
    // An empty name is the way back to the main session; `startedMs` is when the room's talk began.
    void enterBreakoutRoom(int roomId, const QString& name, qint64 startedMs);
    void updateBreakoutRoomName(const QString& name);

    void setRoad(TitleBarRoad road) { m_road = std::move(road); }
    // 604 meeting mode, 605 teaching mode.
    void meetingModeItemSelected(int menuId);

    // The layout button: "speaker" for 1, else "grid"; greyed while another's share is viewed.
    void updateVideoLayoutText(int layout);
    void updateMeetingModeText(int roomMode);
    void handleShareStatusChanged(int status, const QString& sharer);
    void onDualMonitorEnabled(bool enabled);
    // A room mode received from the meeting: applied only when it is imposed.
    void onRecvModeChanged(int roomMode, bool imposed);
    DisplayModeWidget* displayModeWidget() const { return m_displayModeWidget; }
    QWidget* skinDialog() const { return m_skinDlg; }

public slots:
    void on_toolButtonMini_clicked();
    void on_toolButtonMaximize_clicked();
    void on_toolButtonRestore_clicked();
    void on_toolButtonClose_clicked();
    void on_toolbuttonFullScreen_clicked();
    void on_toolButtonDetail_clicked();
    void on_toolButtonSwitchTo3D_clicked() {}
    void onRecordLabelStatusUpdated();
    void onNetworkQualityChanged(const QString& uid, int quality);
    // The 3D client offered to a participant of a meeting.
    void offerSwitchTo3D();
    void on_toolButtonMore_clicked();
    void on_toolButtonLayoutType_clicked();
    void onLayoutSelected(int layout);
    void on_toolButtonSkin_clicked();
    // The items of the "more" menu, by their id.
    void onMoreMenuClicked(QAction* action);
    void onSkinSelected(const QString& image, bool allWhite);

signals:
    void finish(bool& ok);
    void fullScreen(bool);
    void layoutChanged(int);
    void modeChanged(int mode, bool sync);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    static QString clockText(const QString& prefix, qint64 elapsed, const QString& suffix);
    void applyQuality(int quality);
    void updateLineB();
    bool shown(const QWidget* w) const;
    void setDetailText(const QString& text);
    void showWindowAs(Qt::WindowState state, QWidget* button);

    QPushButton* m_subject = nullptr;  // the details button
    QLabel* m_lineA = nullptr;
    QLabel* m_subjectLabel = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_lineB = nullptr;
    QLabel* m_signal = nullptr;
    QLabel* m_meetingId = nullptr;
    QFrame* m_recording = nullptr;
    QLabel* m_recordingText = nullptr;
    QFrame* m_living = nullptr;
    QLabel* m_status = nullptr;
    ZUVToolButton* m_switchTo3D = nullptr;
    QToolButton* m_fullScreen = nullptr;
    ZUVToolButton* m_layout = nullptr;
    QToolButton* m_more = nullptr;
    QToolButton* m_skin = nullptr;
    QToolButton* m_mini = nullptr;
    QToolButton* m_restore = nullptr;
    QToolButton* m_maximize = nullptr;
    QToolButton* m_close = nullptr;
    QPointer<MeetingDetailsView> m_detailsView;
    QPointer<QWidget> m_skinDlg;
    DisplayModeWidget* m_displayModeWidget = nullptr;
    TitleBarRoad m_road;
    QTimer* m_timer = nullptr;
    qint64 m_startTime = 0;
    qint64 m_roomStartMs = 0;  // 0 in the main session
    int m_shownMode = 0;       // the room mode the window was last given; 0 before the first
    QString m_subjectText;
};
