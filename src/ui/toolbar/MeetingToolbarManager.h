#pragma once

// The bars around the video area of the meeting window: creates the bottom bar with its collapse
// button, the record toolbar and the classroom bars, places them on every resize and move, decides
// which are visible from the room mode, role, rights and share state, and forwards the meeting's
// events to them. A member of the left panel; main thread.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

#include "ChatOverlayHub.h"
#include "LeftPanelViewPrivate.h"

class AuthorLabel;
class IBottomBar;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class ToolbarRoad;

class MeetingToolbarManager : public QObject, public ChatOverlayHub {
    Q_OBJECT
public:
    explicit MeetingToolbarManager(std::shared_ptr<ToolbarRoad> road = {});
    ~MeetingToolbarManager() override;

    // The chat overlays it made (null before, or once gone).
    QWidget* mainChatOverlay() const override;
    QWidget* desktopChatOverlay() const override;

    void init(QWidget* parent, LeftPanelViewPrivate* data);
    void unInit();
    void createBottomBar(QWidget* parent);
    void createRecordToolbar(QWidget* parent);
    void createTavoraToolbars(QWidget* parent);

    void onSizeChanged(QRect rect);
    void onMoveTipView();
    void raiseToolbar();
    void setBottomBarVisible(bool visible);
    void onUpdateVisible(bool visible);
    void p_updateSideBarVisibility(bool show);
    void p_updateHandBarVisibility(bool unused);

    void onMeetingStarted();
    void onMeetingModeChanged(int mode);
    void onMeetingReconnected();
    // The meeting is joined again: its tools are fetched again at its start, and the labels of the
    // session left go.
    void onRejoin();
    void onUserRoleChanged(const QString& userId);
    void onShareStatusChanged(int status);
    void onUserJoinNotification(const QString& userId);
    void onUserLeaveNotification(const QString& userId, bool flag);
    void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed);
    void onUserVideoStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed);
    void onDPIChanged(int dpi);
    void hideRecordToolbar();
    // The record service puts the record bar into the recording state that runs.
    void updateRecordBarStatus();
    void checkIfNeedSyncHistory();
    // A chat tip's request: only "onSendChatMsg" sends; the role comes from the local role alone.
    void sendChatMessage(const QJsonObject& request);
    void showBrushAuthorLabel(const QString& userId, int x, int y);
    void hideAuthorLabel(const QString& userId);
    // The chat overlay's two tips from its plug-in: one over the bottom bar, one on the desktop
    // while sharing; shown only once the chat room is ready.
    void createChatOverlayBar();
    // The whiteboard of teaching mode: made once, bound to the side bar, given the meeting's
    // values; re-made 1000 ms after another board is announced.
    void createBrushHelper(QWidget* = nullptr);
    // Tells both tips whether the local user may write now (the host always may).
    void updateChatPluginStatus(bool showToast);
    void p_updateMainChatTipVisibility(bool visible);
    void p_updateDesktopChatTipVisibility(bool visible);

    // Test and neighbour views of the state.
    bool isBottomBarHidden() const { return m_bBottomBarHidden; }
    QPushButton* collapseButton() const { return m_pBottomSideCtrl; }
    bool isAutoHideTimerActive() const;
    void toggleBottomBar();

public slots:
    // Connected by name to the breakout hub's board announcement.
    void recreateBrushHelper();
    void onLocalRecordStatusChanged(int) { updateRecordBarStatus(); }
    void onCloudRecordStatusChanged(bool) { updateRecordBarStatus(); }
    void onUserStartRecording(int, bool) { updateRecordBarStatus(); }
    void onUserPermissionChanged();
    void onAuthorizedChanged(const QString& userId, bool authorized);
    void onRefreshChatUnreadBadge(const QString& text);
    void onShowBreakoutRoomBtn(bool show);
    void onBreakoutRoomData(bool updated, const QString& data);
    void onBreakoutRoomInvited(int op, int groupId, const QString& groupName, const QString& userId);
    void onChatroomReady();
    void onBrushError(int error);
    void onHistorySyncFinished();
    void onLoadSnapFinished(bool ok, int code);
    void onBrushErrorMessage(int code, const QString& text);
    void onChatMutedStatusChanged(const QString& userId);
    void onChatroomMuteStatusChanged(bool muted);

public:
    virtual void startAutoHideTimer();
    virtual void stopAutoHideTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onBottomBarEntered(bool inside);
    void onMiniBottomBarExpanded();

private:
    // The local user's chat mute as it stands, the host never muted; nothing without the records.
    std::optional<bool> chatMutedNow() const;
    IBottomBar* bottomBar() const;
    void connectHubs();
    float scale() const;

    std::shared_ptr<ToolbarRoad> m_road;
    QTimer* m_pAutoHideTimer = nullptr;
    QWidget* m_pParentWidget = nullptr;
    LeftPanelViewPrivate* m_pPanelData = nullptr;
    bool m_bHistorySyncChecked = false;
    // A board made but not yet given the default pens: its first history gives them whatever
    // tools it reported before (its own set-up's, the board not being drawable yet).
    QPointer<QObject> m_boardAwaitingPens;
    bool m_bMouseInBottomBar = false;
    QHash<QString, QPointer<AuthorLabel>> m_authorLabels;
    QRect m_rcArea;
    bool m_bBottomBarHidden = false;
    QPushButton* m_pBottomSideCtrl = nullptr;
    QPropertyAnimation* m_pBottomBarAnimation = nullptr;
    QPropertyAnimation* m_pBottomSideCtrlAnimation = nullptr;
    // The parentless desktop chat tip this manager made; deleted with it.
    QPointer<QWidget> m_madeDesktopTip;
};
