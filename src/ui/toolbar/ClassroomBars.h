#pragma once

// The makers of the bars around the meeting area that live above the toolbar's floor or that a
// window may go without. The meeting layer installs them at start-up (`installMeetingWindows`);
// without them those bars are absent. The bottom bar is the toolbar manager's own, in every window.

#include <QWidget>
#include <functional>

#include "IBottomBar.h"

struct ClassroomBarMakers {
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
