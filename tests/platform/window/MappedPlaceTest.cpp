// A tool window shown at a place of its own, on an X server of the test's own, whose place is held
// until it is on screen. No window manager: openbox, moving a window while it maps it, left the
// window unexposed at times under load, which is not what is tested here. (The early report of
// another place that the hold is for, as openbox gave the screen's origin under load, could not be
// made here in an order the server keeps: a report sent from the test left the window unmapped.)

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

#include "PrivateXServer.h"
#include "window/MappedPlace.h"

namespace {

bool exposed(QWidget& window)
{
    return QTest::qWaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 20000);
}

// The place is held only against the window system's reports: a move the program makes before the
// window is on screen is where it stands, and once on screen the window goes where it is moved.
TEST(MappedPlace, TheProgramsOwnMovesStand)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setFixedSize(320, 48);
    window.move(300, 420);
    window.show();
    zuv::platform::holdPlaceUntilExposed(&window);
    const QPoint before(260, 380);
    window.move(before);
    ASSERT_TRUE(exposed(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == before; }, 30000)) << window.x() << "," << window.y();
    QTest::qWait(200);
    EXPECT_EQ(window.pos(), before);

    const QPoint after(40, 60);
    window.move(after);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.pos() == after; }, 30000));
    window.hide();
    window.show();
    ASSERT_TRUE(exposed(window));
    QTest::qWait(200);
    EXPECT_EQ(window.pos(), after) << "shown again where it was left";
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1024x768x24"});
    if (screen.display().empty()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
