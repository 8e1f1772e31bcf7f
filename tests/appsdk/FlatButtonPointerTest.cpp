// The flat button under real pointer events: the X test extension presses and releases on an X
// server of the test's own, so Qt's pointer grab orders the crossing events as it does for a person
// (the Leave of a drag off the button comes only after the release).
#include "ZUVFlatButton.h"
#include "ZuvUtil.h"

#include <PrivateScreenMain.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <vector>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

void settle(Display* display)
{
    XSync(display, False);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 80) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(FlatButtonPointer, ActsOnlyWhenReleasedOnIt)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int64_t now = 1700000000000;
    util::setWallClockSource([&now] { return now; });
    QWidget window;
    window.setGeometry(0, 0, 300, 200);
    ZUVFlatButton button(&window);
    button.setGeometry(50, 50, 80, 30);
    button.setBackgroundColor(QColor(10, 20, 30));
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        ASSERT_LT(shown.elapsed(), 10000) << "the window never showed";
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QSignalSpy spy(&button, &ZUVFlatButton::action);
    const QPoint inside = button.mapToGlobal(QPoint(40, 15));
    const QPoint off = button.mapToGlobal(QPoint(40, 90));
    struct Case {
        const char* what;
        std::vector<QPoint> path;  // pressed at the first point, released at the last
        int actions;
    };
    const Case cases[] = {
        {"pressed and released on it", {inside, inside}, 1},
        {"dragged off and released there", {inside, off}, 0},
        {"dragged off and back, released on it", {inside, off, inside}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 2000;  // past the one-action-a-second guard
        spy.clear();
        XTestFakeMotionEvent(display, -1, c.path.front().x(), c.path.front().y(), CurrentTime);
        settle(display);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        settle(display);
        for (size_t i = 1; i < c.path.size(); ++i) {
            XTestFakeMotionEvent(display, -1, c.path[i].x(), c.path[i].y(), CurrentTime);
            settle(display);
        }
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        settle(display);
        EXPECT_EQ(spy.count(), c.actions);
        if (c.actions == 0) {
            EXPECT_EQ(button.currentColor(), QColor(10, 20, 30)) << "not back to its normal colour";
        }
    }
    util::setWallClockSource(nullptr);
    XCloseDisplay(display);
}

int main(int argc, char** argv)
{
    // The pointer of a server of its own: no other test's window lies under it.
    return zuv::test::runOnPrivateScreen(argc, argv, {"-screen", "0", "640x480x24"});
}
