#pragma once

// The strip at the top of the meeting window: the subject, the elapsed meeting time and the
// full-screen and layout buttons.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class DisplayModeWidget;
class QLabel;
class QTimer;
class QToolButton;

// The room mode, the "more" menu and the classroom background as the title bar reaches them; the
// default goes to the conference manager, the menus, the settings and the UI command hub.
struct TitleBarRoad {
    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<bool()> isInMeeting;
    // The host's question whether the change applies to everybody.
    std::function<bool(QWidget* window)> askSyncMode;
    std::function<void(int mode, bool sync)> changeRoomMode;
    std::function<void(QWidget* titleBar, QPoint pos)> showMoreMenu;
    // The background dialog; it signals `selected(QString,bool)`.
    std::function<QWidget*(QWidget* parent)> makeSkinDialog;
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

    static TitleBarRoad standard();
};

class TitleBarView : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarView(QWidget* parent = nullptr);

    // The time text for `elapsed` seconds (negative: the start still lies ahead).
    static QString elapsedText(qint64 elapsed, int roomMode, const QString& suffix = {});
    void setStartTime(qint64 secondsSinceEpoch) { m_startTime = secondsSinceEpoch; }
    void setSubject(const QString& subject);
    void onMeetingStarted();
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
    void on_toolButtonMore_clicked();
    void on_toolButtonLayoutType_clicked();
    void onLayoutSelected(int layout);
    void on_toolButtonSkin_clicked();
    // The items of the "more" menu, by their id.
    void onMoreMenuClicked(QAction* action);
    void onSkinSelected(const QString& image, bool allWhite);

signals:
    void fullScreen(bool);
    void layoutChanged(int);
    void modeChanged(int mode, bool sync);

private:
    void tick();

    QLabel* m_subject = nullptr;
    QLabel* m_time = nullptr;
    QToolButton* m_fullScreen = nullptr;
    QToolButton* m_layout = nullptr;
    QToolButton* m_more = nullptr;
    QToolButton* m_skin = nullptr;
    QPointer<QWidget> m_skinDlg;
    DisplayModeWidget* m_displayModeWidget = nullptr;
    TitleBarRoad m_road;
    QTimer* m_timer = nullptr;
    qint64 m_startTime = 0;
    qint64 m_roomStartMs = 0;  // 0 in the main session
    QString m_subjectText;
};
