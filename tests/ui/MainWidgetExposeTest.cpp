// The main window minimised by the program while the window system still shows it: the expose
// that comes in that gap (before a window manager has minimised the window, or with none) makes Qt
// send a show event of its own, which is no ask to show the window again. Runs on an X server of
// its own without a window manager, so that nothing minimises the window at the X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include "PrivateXServer.h"
#include "base/ZUVMainWidget.h"

namespace {

// Has the X server repaint the whole window (an expose event to its owner); false without a server.
bool exposeAtTheServer(unsigned long window);

// Counts the expose events Qt hands a window.
struct ExposeCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) ++count;
        return false;
    }
};

TEST(MainWidgetExpose, AnExposeWhileMinimisedLeavesTheWindowMinimised)
{
    ZUVMainWidget main;
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
    ExposeCount exposes;
    main.windowHandle()->installEventFilter(&exposes);
    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    // The window is still on the screen (nobody minimised it there) and is repainted.
    ASSERT_TRUE(exposeAtTheServer(main.winId()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exposes.count > 0; }, 20000));
    EXPECT_TRUE(main.isMinimized()) << "the expose restored the window";
}

}  // namespace

// Last: Xlib defines names the Qt headers use.
#include <X11/Xlib.h>

namespace {

bool exposeAtTheServer(unsigned long window)
{
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    XClearArea(x, window, 0, 0, 0, 0, True);
    XCloseDisplay(x);  // flushes
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "800x600x24"});
    if (screen.display().empty()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
