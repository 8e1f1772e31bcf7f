// The flat button under real pointer events: the X test extension presses and releases on an X
// server of the test's own, so Qt's pointer grab orders the crossing events as it does for a person
// (the Leave of a drag off the button comes only after the release).
#include "ZUVFlatButton.h"
#include "ZuvUtil.h"

#include <PrivateScreenMain.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include <vector>
// The X headers last: their macros (None, Unsorted, ...) break the others.
#include <XTestPointer.h>

TEST(FlatButtonPointer, ActsOnlyWhenReleasedOnIt)
{
    zuv::test::XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    int64_t now = 1700000000000;
    util::setWallClockSource([&now] { return now; });
    QWidget window;
    window.setGeometry(0, 0, 300, 200);
    ZUVFlatButton button(&window);
    button.setGeometry(50, 50, 80, 30);
    button.setBackgroundColor(QColor(10, 20, 30));
    ASSERT_TRUE(zuv::test::XTestPointer::show(window)) << "the window never showed";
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
        pointer.pressAlong(c.path);
        EXPECT_EQ(spy.count(), c.actions);
        if (c.actions == 0) {
            EXPECT_EQ(button.currentColor(), QColor(10, 20, 30)) << "not back to its normal colour";
        }
    }
    util::setWallClockSource(nullptr);
}

int main(int argc, char** argv)
{
    // The pointer of a server of its own: no other test's window lies under it.
    return zuv::test::runOnPrivateScreen(argc, argv, {"-screen", "0", "640x480x24"});
}
