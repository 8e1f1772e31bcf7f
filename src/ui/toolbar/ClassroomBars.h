#pragma once

// What the toolbar manager needs of the classroom bars, which another layer builds: the bottom
// bar's operations and the makers of every bar. The classroom layer installs its makers at
// start-up; without them the bottom bar is our own `MeetingBottomBar` and the other bars are absent.

#include <QString>
#include <QWidget>
#include <functional>

// The bottom bar as the toolbar manager drives it. A bar widget that implements this is driven;
// one that does not is only placed, shown and hidden. Signal `entered(bool)` is connected by name.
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
};

struct ClassroomBarMakers {
    std::function<QWidget*(QWidget* parent)> bottomBar;
    std::function<QWidget*(QWidget* parent)> handBar;
    std::function<QWidget*(QWidget* parent)> sideTaskbar;
    std::function<QWidget*(QWidget* parent)> moreToolPanel;
    std::function<QWidget*(QWidget* parent)> sideBar;
};

void setClassroomBarMakers(ClassroomBarMakers makers);
const ClassroomBarMakers& classroomBarMakers();
