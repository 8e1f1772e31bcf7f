#pragma once

// The window of the second screen in dual-monitor mode: it carries one view of the content area
// over the meeting's background, and opens centred on a screen the meeting window is not on.

#include "base/ZUVMainWidget.h"

class QScreen;

class SecondMainWindow : public ZUVMainWidget {
    Q_OBJECT
public:
    explicit SecondMainWindow(QWidget* parent = nullptr);

    // The first screen that is not `meetingScreen`; that one itself when it is the only one, the
    // primary screen when it is null.
    static QScreen* screenBeside(QScreen* meetingScreen);
    // Showing first moves the window to that screen: its native window is made there.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
