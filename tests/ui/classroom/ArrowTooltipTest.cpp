/*
 * Checks the arrow balloons in two ways: as pure geometry, through the static shape functions, and
 * as live widgets that close, resize and paint. The shape functions take side, start position and
 * size, so they are compared point by point without a window. Tips that may destroy themselves are
 * held by a QPointer or watched through a counter outside them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "ArrowTooltip.h"
#include "util/Singleton.h"

namespace {

// side is the edge that carries the arrow: 0 top, 1 bottom, 2 left, 3 right. A startPos of -1
// centres the arrow along that edge.
struct TriangleCase {
    int side;
    int startPos;
    QSize size;
    QPolygon triangle;
};

TEST(ArrowTooltip, TriangleByArrowSideAndStartPosition)
{
    // For a width of 100 the centred arrow starts at (99 - 30) / 2 = 34, has its tip 7 further on
    // at 41 and ends at 49. A given start position is moved by 8 instead: 20 in the last row
    // starts at 28.
    const std::vector<TriangleCase> cases = {
        {0, -1, QSize(100, 40), QPolygon({QPoint(34, 18), QPoint(41, 10), QPoint(49, 18)})},
        {2, -1, QSize(80, 60), QPolygon({QPoint(18, 22), QPoint(8, 29), QPoint(18, 37)})},
        // (19 - 30) / 2 truncates toward zero to -5: the arrow starts left of the widget.
        {1, -1, QSize(20, 40), QPolygon({QPoint(-5, 22), QPoint(2, 30), QPoint(10, 22)})},
        {3, 20, QSize(100, 60), QPolygon({QPoint(82, 28), QPoint(92, 35), QPoint(82, 43)})},
    };
    for (const TriangleCase& c : cases) {
        const BalloonShape s = ArrowTooltip::shape(c.side, c.startPos, c.size);
        EXPECT_FALSE(s.empty) << c.side;
        EXPECT_EQ(s.triangle, c.triangle) << c.side;
    }
    // 4 is none of the four sides, so there is nothing to draw.
    EXPECT_TRUE(ArrowTooltip::shape(4, 20, QSize(100, 60)).empty);
}

TEST(ArrowTooltip, HandBalloonDrawsOnlyBottomAndRight)
{
    const BalloonShape bottom = HandBarTooltip::shape(1, 40, QSize(320, 115));
    EXPECT_EQ(bottom.triangle, QPolygon({QPoint(153, 97), QPoint(160, 105), QPoint(167, 97)}));
    const BalloonShape right = HandBarTooltip::shape(3, 40, QSize(320, 115));
    // The start follows the same rule as the plain balloon's: 40 + 8 = 48. The bottom arrow above
    // has its tip at 160, half of the width.
    EXPECT_EQ(right.triangle, QPolygon({QPoint(302, 48), QPoint(312, 55), QPoint(302, 63)}));
    EXPECT_TRUE(HandBarTooltip::shape(0, 40, QSize(320, 115)).empty);
    EXPECT_TRUE(HandBarTooltip::shape(2, 40, QSize(320, 115)).empty);
}

TEST(ArrowTooltip, NonPositiveAutoCloseArmsNothing)
{
    QPointer<ArrowTooltip> tip = new ArrowTooltip("hello", ArrowPos::Bottom, nullptr);
    QSignalSpy closed(tip.data(), &ArrowTooltip::closed);
    tip->setAutoClose(0);
    tip->setAutoClose(-5);
    tip->show();
    // Long enough for a timer armed with 0 to fire, so a tip still alive shows that none was.
    QTest::qWait(100);
    EXPECT_TRUE(tip);
    EXPECT_EQ(closed.count(), 0);
    delete tip;
}

TEST(ArrowTooltip, FirstOfTwoAutoClosesDestroysTheTip)
{
    QPointer<ArrowTooltip> tip = new ArrowTooltip("hello", ArrowPos::Top, nullptr);
    int closed = 0;
    QObject::connect(tip.data(), &ArrowTooltip::closed, [&] { ++closed; });
    tip->setAutoClose(30);
    tip->setAutoClose(300);
    tip->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip.isNull(); }, 30000));
    // Waits past the 300 ms mark: the second timer must not report a tip that the first one
    // already closed.
    QTest::qWait(400);
    EXPECT_EQ(closed, 1);
}

TEST(ArrowTooltip, TipTextResizesToFit)
{
    ArrowTooltip tip("a", ArrowPos::Left, nullptr);
    tip.setTipText("a much longer line of text");
    EXPECT_EQ(tip.tipText(), "a much longer line of text");
    EXPECT_EQ(tip.size(), tip.sizeHint());
}

TEST(ArrowTooltip, PaintsOnlyTheBalloon)
{
    ArrowTooltip tip("x", ArrowPos::Top, nullptr);
    tip.setStartPos(-1);
    tip.resize(100, 60);
    QImage img(tip.size(), QImage::Format_ARGB32);
    // Starts fully transparent, so an alpha of 0 afterwards means that the pixel was not painted.
    img.fill(Qt::transparent);
    // Without the DrawChildren flag the child widgets are left out, so the pixels come from the
    // balloon itself.
    tip.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0);    // outside the body
    EXPECT_GT(qAlpha(img.pixel(50, 40)), 0);  // inside the body
    // At this width the arrow's tip is at (41, 10) and its base at y 18, so y 14 lies halfway
    // inside.
    EXPECT_GT(qAlpha(img.pixel(41, 14)), 0);  // inside the arrow
}

TEST(ArrowTooltip, GotItDismissesForTheProcess)
{
    AppData* d = Singleton<AppData>::instance();
    QWidget parent;
    auto* tip = new HandBarTooltip(&parent);
    parent.show();
    tip->show();
    tip->findChild<QToolButton*>("toolButtonGotIt")->click();
    EXPECT_TRUE(d->handTipAcknowledged);
    EXPECT_TRUE(tip->isHidden());
    d->reset();
    // Acknowledging lasts for the process, so resetting the meeting's data must not clear it.
    EXPECT_TRUE(d->handTipAcknowledged);
    // AppData is shared by the tests in this process, so the flag is put back for those that
    // follow.
    d->handTipAcknowledged = false;
}

}  // namespace
