/*
 * Keeps one row of meeting buttons together with the small state that has to survive between
 * events, such as whether a menu is open and which breakout room was seen last. News reaches it by
 * three routes: plain setters, IBottomBar overrides called by whoever holds that interface, and
 * slots for clicks and service signals. Accessors hand out the live widgets, so a caller can
 * change what the bar shows without passing through its setters.
 */
#pragma once

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "ArrowTooltip.h"
#include "BreakoutInvitedTip.h"
#include "IBottomBar.h"
#include "widgets/ZUVWidget.h"

class IconButton;
class ZUVMenuButton;

// The strip of controls along the bottom of the meeting window in the class layout. Every event
// recomputes the buttons it touches from the classroom services; clicks are handed over to them
// or to the UI command hub. Main thread.
class BottomBar : public ZUVWidget, public IBottomBar {
    Q_OBJECT
public:
    explicit BottomBar(QWidget* parent);

    void initWidgets();
    void updateBKImage();
    void setCameraMute(bool mute);
    void setMicophoneMute(bool mute);
    void setRecordButtonState(bool recording);
    void setDiscussHostInvited(bool invited);
    void updateMemberCount();
    void onDPIChanged(int dpi);
    void onUserJoinNotification(const QString& uid) override;
    void onUserLeaveNotification(const QString& uid, bool wasHost) override;
    void onAudioVolumeIndication(const QString& uid, unsigned volume, int);
    void onUserAudioStatusChange(const wchar_t* uid, bool muted, bool, bool) override;
    void onLocalVideoStatusChanged(bool muted) override;
    void onBreakroomStatusChanged() override;
    void onMeetingStarted() override;
    void onMeetingModeChanged(int) override;
    int getChatUnreadNum();
    QPoint getRosterBtnPos() const override;
    void setBreakoutBtnVisible(bool visible) override;
    // Written by the toolbar manager: false while it keeps the bar collapsed.
    void setBarExpanded(bool expanded) override { m_bBarExpanded = expanded; }
    // Answers from the stored flag and asks no menu, so the flag has to return to false when a
    // menu closes, or the bar goes on reporting one.
    bool isMenuShowing() const override { return m_menuOpen; }
    void showBOInviteHostTip();
    void showJoinBreakoutTip();

    // The buttons, for the toolbar manager's filters and for tests.
    QToolButton* button(const char* objectName) const;
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Null once the tip has been destroyed, so test the result at each use instead of keeping the
    // raw pointer.
    ArrowTooltip* joinBreakoutTip() const { return m_joinTip; }
    ArrowTooltip* inviteHostTip() const { return m_inviteHostTip; }
    BreakoutInvitedTip* invitationTip() const { return m_invitedTip; }
    const QImage& backgroundImage() const { return m_background; }

    // Starts true, so the bar counts as expanded until setBarExpanded() first says otherwise.
    bool m_bBarExpanded = true;

signals:
    void entered(bool inside);

public slots:
    // Slot names built from on_, an object name and a signal name are what Qt's
    // connectSlotsByName() looks for; an explicit connect on top of such a match would run the
    // slot twice per click.
    void on_pushButtonExit_clicked();
    void on_pushButtonCancel_clicked();
    void on_toolButtonAudio_clicked();
    void on_toolButtonCamera_clicked();
    void on_toolButtonShare_clicked();
    void on_toolButtonInvite_clicked();
    void on_toolButtonMember_clicked();
    void on_toolButtonChat_clicked();
    void on_toolButtonRecord_clicked();
    void on_toolButtonBreakout_clicked();
    void on_toolButtonBOInviteHost_clicked();
    void on_toolButtonLive_clicked();
    void on_toolButtonMore_clicked();
    void on_toolButtonSelectAudio_clicked();
    // QAbstractButton::clicked carries a bool, not a point, so the slots taking a QPoint need a
    // signal that supplies one.
    void on_toolButtonAudioSetting_clicked(const QPoint& pos);
    void on_toolButtonVideoSetting_clicked(const QPoint& pos);
    void on_toolButtonRecordSetting_clicked(const QPoint& pos);
    void on_toolButtonLiveSetting_clicked(const QPoint& pos);
    void onSlotHostChanged();
    void onSlotRecordStatusChanged();
    void onSlotLiveStatusChanged(int status);
    void onSlotStatusChanged(int type, int value);
    void onRefreshChatUnreadBadge(const QString& text) override;
    void on_sig_updateApplyJoinBadge(QString badge);
    void onSlotMenuAboutToHide();
    void onSlotMenuAboutToShow();
    void onPCAudioConnected();
    void onPCAudioDisconnected();
    void onLocalStageStatusChanged(QString uid, bool onStage);
    void onRecvBOInvitedMessage(int op, int gid, const QString& gname, const QString& uid) override;

protected:
    // Sees events only of objects that had this bar installed as their filter; returning true
    // keeps the event from its target.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // QEnterEvent as the parameter is the Qt 6 signature; under Qt 5 this override would not
    // compile.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void onToolListLoaded();
    void onRecordPrivilegeChanged(bool a, bool allowed);
    void onRedMarkUpdated();
    void onExitOptionDlgClosed();
    void onJoinTipClosed();
    QString roleWord();
    void log(int level, const QString& text);
    QPoint abovePoint(QWidget* anchor, QWidget* tip, int dx) const;

    // The button pointers have no initialiser, so they must be assigned before a handler or
    // accessor reads them.
    QToolButton* m_selectAudio;
    ZUVMenuButton* m_audio;
    ZUVMenuButton* m_camera;
    QToolButton* m_share;
    QToolButton* m_invite;
    IconButton* m_member;
    IconButton* m_chat;
    ZUVMenuButton* m_record;
    ZUVMenuButton* m_live;
    QToolButton* m_boInviteHost;
    IconButton* m_breakout;
    IconButton* m_more;
    QPushButton* m_cancel;
    QPushButton* m_exit;

    bool m_menuOpen = false;
    bool m_inviteHostHintPending = true;
    // Guarded pointers: each turns null by itself when its tip is deleted, whoever deletes it.
    QPointer<ArrowTooltip> m_joinTip;
    QPointer<ArrowTooltip> m_inviteHostTip;
    QPointer<BreakoutInvitedTip> m_invitedTip;
    bool m_inBreakoutRoom = false;  // as the last breakout state change found it
    int m_breakoutRoomId = -1;      // the last room known to hold the user, -1 outside
    QImage m_background;
    // A default QSize is -1 by -1, which equals no real widget size.
    QSize m_backgroundCovered;
    double m_micScale = 1.0;
};
