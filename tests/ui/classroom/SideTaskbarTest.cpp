/*
 * Checks two small windows: SideTaskbar, which shows a task type and reports where it was clicked,
 * and MoreRestoreBar, which restores a tool through the panel in the services and then hides. Each
 * test builds its own window without a parent, so nothing is shared between them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ClassroomFakes.h"
#include "SideTaskbar.h"

namespace {

TEST(SideTaskbar, TaskTypeProperty)
{
    SideTaskbar bar(nullptr);
    // Types 1 and 2 keep their own style value, while 0 and the unknown 7 both fall to "3".
    // taskType() still returns the number it was given.
    const std::vector<std::pair<int, QString>> rows = {{0, "3"}, {1, "1"}, {2, "2"}, {7, "3"}};
    for (const auto& [type, property] : rows) {
        bar.updateTaskType(type);
        EXPECT_EQ(bar.restoreButton()->property("typeProperty").toString(), property) << type;
        EXPECT_EQ(bar.taskType(), type);
    }
    bar.setTaskText("12");
    EXPECT_EQ(bar.restoreButton()->text(), "12");
}

TEST(SideTaskbar, ClickPointIsTheBottomLeftCorner)
{
    SideTaskbar bar(nullptr);
    bar.restoreButton()->setFixedSize(33, 32);  // the size its style sheet gives it
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.move(1000, 400);
    // Lets the move take effect before positions are read.
    QApplication::processEvents();
    ASSERT_EQ(bar.size(), QSize(33, 32));
    QSignalSpy clicked(&bar, &SideTaskbar::clicked);
    bar.restoreButton()->click();
    ASSERT_EQ(clicked.count(), 1);
    const QPoint g = bar.restoreButton()->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(g, QPoint(1000, 400));
    // The y is the top plus the full height, 400 + 32 = 432, one pixel below the last row that
    // QRect::bottom() would name.
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), QPoint(1000, 432));
}

TEST(MoreRestoreBar, RestoresThroughTheToolHostAndHides)
{
    FakeClassroomServices svc;
    FakeToolPanel panel;
    MoreRestoreBar bar(nullptr);
    bar.show();
    // No tool panel is set yet: the click has nothing to restore through, but the bar must hide
    // all the same.
    bar.findChild<QToolButton*>("toolButtonOtherRestore")->click();
    EXPECT_TRUE(bar.isHidden());
    svc.panel = &panel;
    bar.show();
    bar.findChild<QToolButton*>("toolButtonShareRestore")->click();
    EXPECT_EQ(panel.calls, QStringList{"restore:1"});
    EXPECT_TRUE(bar.isHidden());
}

TEST(MoreRestoreBar, HidesWhenAnotherWindowActivates)
{
    FakeClassroomServices svc;
    MoreRestoreBar bar(nullptr);
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar, 30000));
    QWidget other;
    other.show();
    other.activateWindow();
    // The bar has to be active before this, or it would get no deactivation to react to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isHidden(); }, 30000));
}

}  // namespace
