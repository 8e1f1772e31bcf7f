#pragma once

// The bottom bar as the meeting window's toolbar manager and left panel drive it (`BottomBar`,
// in both room modes).

#include <QPoint>
#include <QString>

// A bar widget that implements this is driven; one that does not is only placed, shown and
// hidden. Signal `entered(bool)` is connected by name.
class IBottomBar {
public:
    virtual ~IBottomBar() = default;
    virtual void onMeetingStarted() = 0;
    virtual void onMeetingModeChanged(int mode) = 0;
    virtual void onUserJoinNotification(const QString& userId) = 0;
    virtual void onUserLeaveNotification(const QString& userId, bool flag) = 0;
    virtual void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed) = 0;
    virtual void onLocalVideoStatusChanged(bool muted) = 0;
    virtual void onRefreshChatUnreadBadge(const QString& text) = 0;
    virtual void setBreakoutBtnVisible(bool visible) = 0;
    virtual void onBreakroomStatusChanged() = 0;
    virtual void onRecvBOInvitedMessage(int op, int groupId, const QString& groupName, const QString& userId) = 0;
    // The bar is expanded (not collapsed below the area).
    virtual void setBarExpanded(bool expanded) = 0;
    // One of the bar's pop-up menus is open.
    virtual bool isMenuShowing() const = 0;
    // The middle of the participants button's top edge, global: where the raise-hand notice hangs.
    virtual QPoint getRosterBtnPos() const = 0;
};
