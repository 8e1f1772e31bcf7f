#pragma once

// The meeting window's own bottom bar: microphone, camera, share, participants, chat and exit.
// The classroom layer may install a fuller bar in its place; the object names are the same so the
// style sheets and the tests find the buttons in either.

#include <QWidget>
#include <memory>

#include "ClassroomBars.h"

class QPushButton;
class QToolButton;
class ToolbarRoad;

class MeetingBottomBar : public QWidget, public IBottomBar {
    Q_OBJECT
public:
    MeetingBottomBar(QWidget* parent, std::shared_ptr<ToolbarRoad> road);

    void onMeetingStarted() override;
    void onMeetingModeChanged(int mode) override;
    void onUserJoinNotification(const QString&) override {}
    void onUserLeaveNotification(const QString&, bool) override {}
    void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed) override;
    void onLocalVideoStatusChanged(bool muted) override;
    void onRefreshChatUnreadBadge(const QString& text) override;
    void setBreakoutBtnVisible(bool) override {}
    void onBreakroomStatusChanged() override {}
    void onRecvBOInvitedMessage(int, int, const QString&, const QString&) override {}
    void setBarExpanded(bool expanded) override { m_bBarExpanded = expanded; }
    bool isMenuShowing() const override { return m_bMenuShowing; }
    QPoint getRosterBtnPos() const override;

    // 2 the own share started, 3 it ended.
    void onShareStatusChanged(int status);
    bool isMicMuted() const { return m_micMuted; }
    bool isCameraMuted() const { return m_cameraMuted; }
    bool isSharing() const { return m_sharing; }
    bool isBarExpanded() const { return m_bBarExpanded; }

public slots:
    void onSlotHostChanged() {}
    void onSlotMenuAboutToHide() { m_bMenuShowing = false; }
    void onSlotMenuAboutToShow() { m_bMenuShowing = true; }

signals:
    void entered(bool inside);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setMicMuted(bool muted);
    void setCameraMuted(bool muted);
    void setSharing(bool sharing);

    std::shared_ptr<ToolbarRoad> m_road;
    QToolButton* m_audio = nullptr;
    QToolButton* m_camera = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_member = nullptr;
    QToolButton* m_chat = nullptr;
    QPushButton* m_exit = nullptr;
    bool m_micMuted = true;
    bool m_cameraMuted = true;
    bool m_sharing = false;
    bool m_bBarExpanded = true;
    bool m_bMenuShowing = false;
};
