#pragma once

// The window of the second screen in dual-monitor mode: it carries one view of the content area.

#include "base/ZUVMainWidget.h"

class SecondMainWindow : public ZUVMainWidget {
    Q_OBJECT
public:
    explicit SecondMainWindow(QWidget* parent = nullptr);
    // Puts the window on `screen` (the one the meeting window is not on), full size.
    void moveToScreen(QScreen* screen);
};
