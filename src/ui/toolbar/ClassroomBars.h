#pragma once

// The makers of the bars around the meeting area. The meeting layer installs the classroom's at
// start-up (`installMeetingWindows`). A meeting, or a window without them, has our own
// `MeetingBottomBar`; without them the other bars are absent.

#include <QWidget>
#include <functional>

#include "IBottomBar.h"

struct ClassroomBarMakers {
    std::function<QWidget*(QWidget* parent)> bottomBar;
    std::function<QWidget*(QWidget* parent)> handBar;
    std::function<QWidget*(QWidget* parent)> sideTaskbar;
    std::function<QWidget*(QWidget* parent)> moreToolPanel;
    std::function<QWidget*(QWidget* parent)> sideBar;
    // The collapsed bottom bar: shown while the bottom bar is collapsed; its signal "expanded()"
    // brings the bottom bar back.
    std::function<QWidget*(QWidget* parent)> miniBottomBar;
};

void setClassroomBarMakers(ClassroomBarMakers makers);
const ClassroomBarMakers& classroomBarMakers();
