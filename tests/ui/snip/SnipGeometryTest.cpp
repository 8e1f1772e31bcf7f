/*
 * Checks the snipping tool from its pure geometry up to the finished picture. The first tests call
 * the SnipUtil functions with fixed points and rectangles; the next ones feed mouse events to a
 * SnipSelection and read back its state, rectangles and annotations; the last composes a picture
 * from such a selection. Selections and mouse points have y growing upwards, while window lists
 * and output rectangles count y from the top of the primary display, so many expected values are
 * flipped by the display's height.
 */
#include <SnipManager.h>
#include <SnipSelection.h>
#include <SnipUtil.h>
#include <gtest/gtest.h>

namespace {

const QRectF kDisplay(0, 0, 1000, 800);

TEST(SnipGeometry, HandlesAndTheirReach)
{
    // Spans x 100 to 300 and y 100 to 200, with y upwards. Directions 0 to 2 are the handles along
    // the top from left to right, 3 and 4 the left and right middles, 5 to 7 the bottom ones; 8
    // moves the whole and -1 is no hit.
    const QRectF r(100, 100, 200, 100);
    struct Case {
        QPointF p;
        int direction;
    };
    const Case cases[] = {
        {{100, 200}, 0},  {{200, 200}, 1}, {{300, 200}, 2}, {{100, 150}, 3}, {{300, 150}, 4},
        {{100, 100}, 5},  {{200, 100}, 6}, {{300, 100}, 7}, {{150, 150}, 8}, {{108, 108}, 8},
        {{93, 150}, 3},   {{91, 150}, -1},  // outside the outset border (a point on its minimum edge is
                                            // inside)
        {{150, 104}, -1},                   // on the border, 8 or more from every handle: nothing
        {{105, 105}, 5},  {{305, 205}, 2}, {{50, 50}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnipUtil::dragDirectionFromPoint(c.p, r), c.direction) << c.p.x() << "," << c.p.y();
    // Sixteen or narrower: anywhere inside moves.
    EXPECT_EQ(SnipUtil::dragDirectionFromPoint({101, 101}, QRectF(100, 100, 16, 100)), 8);
    // One point wider than the case above, and the same point takes the bottom-left handle again.
    EXPECT_EQ(SnipUtil::dragDirectionFromPoint({101, 101}, QRectF(100, 100, 17, 100)), 5);
    // There is no handle 9; an unknown direction gives the origin.
    EXPECT_EQ(SnipUtil::dragPointCenter(9, r), QPointF(0, 0));
}

TEST(SnipGeometry, ResizeMoveAndClamp)
{
    const QRectF r(100, 100, 200, 100);
    // The top-right handle dragged leftwards past the left edge: negative width, normalised shown.
    SnipUtil::Adjusted a = SnipUtil::adjust(2, r, {300, 200}, {50, 210}, kDisplay);
    // The pointer went 250 left and 10 up, so the width is 200 - 250 = -50 and the height 100 + 10
    // = 110. The normalised rectangle starts at 100 - 50 = 50.
    EXPECT_EQ(a.dragRect, QRectF(100, 100, -50, 110));
    EXPECT_EQ(a.captureRect, QRectF(50, 100, 50, 110));
    // The next step must start from dragRect, not captureRect: -50 + 250 gives 200 again, whereas
    // the normalised rectangle has lost which side is being dragged.
    a = SnipUtil::adjust(2, a.dragRect, {50, 210}, {300, 200}, kDisplay);
    EXPECT_EQ(a.dragRect, QRectF(100, 100, 200, 100));  // back without a jump

    // Under one point: shown as one, kept as it is.
    a = SnipUtil::adjust(4, r, {300, 150}, {100.5, 150}, kDisplay);
    // 200 - 199.5 leaves 0.5, which a further drag can build on.
    EXPECT_DOUBLE_EQ(a.dragRect.width(), 0.5);
    EXPECT_EQ(a.captureRect.width(), 1);

    struct Move {
        QPointF to;
        QRectF rect;
        QPointF end;
    };
    // A move stops at the display, and the end point advances only as far as the rectangle did. In
    // the last case x stops at 1000 - 200 = 800, a shift of 700, so the end is 150 + 700 = 850
    // rather than 1200.
    const Move moves[] = {{{170, 160}, QRectF(120, 110, 200, 100), {170, 160}},
                          {{-100, 150}, QRectF(0, 100, 200, 100), {50, 150}},
                          {{1200, 900}, QRectF(800, 700, 200, 100), {850, 750}}};
    for (const Move& m : moves) {
        a = SnipUtil::adjust(8, r, {150, 150}, m.to, kDisplay);
        EXPECT_EQ(a.dragRect, m.rect);
        EXPECT_EQ(a.endPoint, m.end);
    }
}

TEST(SnipGeometry, NewSelectionsAndTheWindowUnderTheMouse)
{
    EXPECT_EQ(SnipUtil::dragSelection({10, 10}, {10, 10}, kDisplay), QRectF(10, 10, 1, 1));
    // Both end points count: from 10 to 50 is 41 wide. A click without movement is therefore 1 x
    // 1, and what passes the display's edge is cut off.
    EXPECT_EQ(SnipUtil::dragSelection({50, 60}, {10, 20}, kDisplay), QRectF(10, 20, 41, 41));
    EXPECT_EQ(SnipUtil::dragSelection({990, 790}, {1200, 900}, kDisplay), QRectF(990, 790, 10, 10));

    const double H = 800;  // the primary display's height
    // These rectangles count y from the top. The second value is the window's layer, above 0 for
    // raised ones.
    const QList<SnipUtil::WindowInfo> windows = {
        {QRectF(0, 0, 1000, 800), 25},  // a raised window as large as the display
        {QRectF(0, 0, 1000, 30), 25},   // a raised bar
        {QRectF(100, 100, 300, 200), 0},        {QRectF(200, 150, 400, 400), 0},
        {QRectF(0, 0, 1000, 800), -2147483624},
    };
    struct Case {
        QPointF m;
        QRectF taken;
    };
    // The full-size raised window comes first in the list and covers all these points, yet it is
    // never the answer. For the second point, 10 from the top, the bar is taken, at y 800 - 0 - 30
    // = 770.
    const Case cases[] = {{{150, 650}, QRectF(100, 500, 300, 200)},  // y 150 from the top
                          {{500, 790}, QRectF(0, 770, 1000, 30)},
                          {{500, 400}, QRectF(200, 250, 400, 400)},
                          {{900, 100}, kDisplay}};
    for (const Case& c : cases) EXPECT_EQ(SnipUtil::windowUnderMouse(windows, c.m, kDisplay, H), c.taken);
    EXPECT_EQ(SnipUtil::cgWindowRectToScreenRect(QRectF(10, 20, 30, 40), H), QRectF(10, 740, 30, 40));
}

TEST(SnipGeometry, ToolBarTipAndAnnotations)
{
    // The bar is 258 x 26, aligned with the selection's right edge and 2 below it: 700 - 258 = 442
    // and 300 - 28 = 272. The next two would start at x -158 and y -28 and are held at 0.
    EXPECT_EQ(SnipUtil::toolbarFrame(QRectF(400, 300, 300, 200)), QRectF(442, 272, 258, 26));
    EXPECT_EQ(SnipUtil::toolbarFrame(QRectF(20, 300, 80, 50)), QRectF(0, 272, 258, 26));
    EXPECT_EQ(SnipUtil::toolbarFrame(QRectF(400, 0, 300, 200)), QRectF(442, 0, 258, 26));

    const QRectF w(0, 0, 1000, 800);
    EXPECT_EQ(SnipUtil::tipOrigin({500, 300}, w), QPointF(500, 300));
    EXPECT_EQ(SnipUtil::tipOrigin({950, 750}, w), QPointF(850, 750));  // 50 below the top right
    EXPECT_EQ(SnipUtil::tipOrigin({950, 790}, w), QPointF(850, 764));
    EXPECT_EQ(SnipUtil::tipOrigin({-5, -5}, w), QPointF(0, 0));
    // Fractions are cut, not rounded: 300.7 shows as 300.
    EXPECT_EQ(SnipUtil::tipText(QRectF(0, 0, 300.7, 200.2)), "300X200");

    EXPECT_FALSE(SnipUtil::drawsBox(QRectF(0, 0, 0.09, 50)));
    EXPECT_TRUE(SnipUtil::drawsBox(QRectF(0, 0, -0.1, 0)));  // only the width counts
    // This line is about 5.7 long and is not drawn, while the next, 5 long, is: the straight
    // length is not the measure.
    EXPECT_FALSE(SnipUtil::drawsArrow({0, 0}, {4, 4}));
    EXPECT_TRUE(SnipUtil::drawsArrow({0, 0}, {5, 0}));
    const QPolygonF arrow = SnipUtil::arrowPath({10, 10}, {10, 30});
    // Fatal on purpose, as the lines below index into the polygon. Point 1 is the tip, where the
    // drag ended.
    ASSERT_EQ(arrow.size(), 7);
    EXPECT_NEAR(arrow[1].x(), 10, 1e-9);
    EXPECT_NEAR(arrow[1].y(), 30, 1e-9);
    EXPECT_NEAR(arrow[2].x(), 5, 1e-9);  // the barb, 8 back and 5 aside
    EXPECT_NEAR(arrow[2].y(), 22, 1e-9);

    // Red is the highest of the three bytes: 0x11 is 17, 0x91 is 145 and 0xFE is 254. The number
    // carries no alpha, so the colour is opaque.
    const QColor c = SnipUtil::colorFromInt(0x1191FE);
    EXPECT_FLOAT_EQ(float(c.redF()), 17.0f / 255.0f);
    EXPECT_FLOAT_EQ(float(c.greenF()), 145.0f / 255.0f);
    EXPECT_FLOAT_EQ(float(c.blueF()), 254.0f / 255.0f);
    EXPECT_EQ(c.alphaF(), 1.0);
}

}  // namespace

#include <SnipSelection.h>

namespace {

// One display 1000 x 800, the primary one; a window at (100, 100) from the top, 300 x 200.
SnipSelection selection()
{
    return SnipSelection(kDisplay, {{QRectF(100, 100, 300, 200), 0}}, 800);
}

TEST(SnipSelection, AClickTakesTheWindowAndADoubleClickDelivers)
{
    SnipSelection s = selection();
    s.mouseMoved({150, 650});
    EXPECT_EQ(s.captureRect(), QRectF(100, 500, 300, 200));
    EXPECT_EQ(s.mouseDown({150, 650}, 1), SnipSelection::Outcome::None);
    s.mouseUp({150, 650});
    EXPECT_EQ(s.state(), SnipSelection::Selected);
    EXPECT_TRUE(s.toolbarVisible());
    // Flipped to count from the top: 800 - 500 - 200 = 100, the window's own rectangle again.
    EXPECT_EQ(s.outputRect(), QRect(100, 100, 300, 200));
    EXPECT_EQ(s.mouseDown({150, 650}, 2), SnipSelection::Outcome::Ok);

    SnipSelection desktop = selection();
    desktop.mouseMoved({900, 100});
    desktop.mouseDown({900, 100}, 1);
    desktop.mouseUp({900, 100});
    // No window lies under this point, so the click takes the whole display.
    EXPECT_EQ(desktop.captureRect(), kDisplay);
    EXPECT_EQ(desktop.mouseDown({900, 100}, 2), SnipSelection::Outcome::Ok);
    SnipSelection hovering = selection();
    EXPECT_EQ(hovering.mouseDown({1, 1}, 2), SnipSelection::Outcome::None);  // no double click while hovering
}

TEST(SnipSelection, DragResizeMoveAndAnnotate)
{
    SnipSelection s = selection();
    s.mouseDown({500, 500}, 1);
    s.mouseDragged({600, 450});
    EXPECT_EQ(s.state(), SnipSelection::Selecting);
    s.mouseUp({600, 450});
    EXPECT_EQ(s.captureRect(), QRectF(500, 450, 101, 51));
    // The top edge is at 450 + 51 = 501, which is 299 below the display's top.
    EXPECT_EQ(s.outputRect(), QRect(500, 299, 101, 51));

    s.mouseDown({550, 475}, 1);  // inside: move
    s.mouseDragged({990, 475});
    // x stops at 1000 - 101 = 899, a shift of 399, so the drag goes on from 550 + 399 = 949 and
    // not from 990. That is why 948 below moves it back by exactly 1.
    EXPECT_EQ(s.captureRect(), QRectF(899, 450, 101, 51));
    EXPECT_TRUE(s.tipVisible());
    s.mouseDragged({948, 475});  // back from the edge moves at once
    EXPECT_EQ(s.captureRect(), QRectF(898, 450, 101, 51));
    s.mouseUp({948, 475});
    EXPECT_FALSE(s.tipVisible());

    EXPECT_EQ(s.toolClicked(5), SnipSelection::Outcome::None);  // pen
    EXPECT_EQ(s.state(), SnipSelection::Annotating);
    s.mouseDown({900, 460}, 1);
    s.mouseUp({900, 460});  // no drag: a pen line without points
    s.mouseDown({910, 460}, 1);
    s.mouseDragged({920, 470});
    s.mouseDragged({930, 480});
    s.mouseUp({940, 490});
    ASSERT_EQ(s.annotations().size(), 2);
    EXPECT_TRUE(s.annotations()[0].points.isEmpty());
    // Only the dragged points are kept; neither the press at (910, 460) nor the release at (940,
    // 490) is among them.
    EXPECT_EQ(s.annotations()[1].points, (QList<QPointF>{{920, 470}, {930, 480}}));
    s.mouseDown({10, 10}, 1);  // outside the selection: nothing drawn
    s.mouseUp({20, 20});
    EXPECT_EQ(s.annotations().size(), 2);
    EXPECT_EQ(s.toolClicked(0), SnipSelection::Outcome::Cancel);
}

}  // namespace

namespace {

// A picture of twice the pixel density (a scaled desktop): the annotation lands where it was drawn.
TEST(SnipCompose, AnnotationsLandOnTheirPlaceInADensePicture)
{
    const QRectF display(0, 0, 100, 50);
    SnipSelection s(display, {}, 50);
    s.mouseMoved({50, 25});
    s.mouseDown({50, 25}, 1);
    s.mouseUp({50, 25});
    ASSERT_EQ(s.captureRect(), display);
    s.toolClicked(2);
    s.mouseDown({10, 10}, 1);
    s.mouseDragged({30, 30});
    s.mouseUp({30, 30});
    QImage origin(200, 100, QImage::Format_RGB32);
    origin.fill(Qt::gray);
    // Tells compose that the 200 x 100 pixels cover 100 x 50 points; it has to be set before the
    // call.
    origin.setDevicePixelRatio(2);
    const QImage out = SnipWindowController::compose(origin, s, display);
    ASSERT_EQ(out.size(), QSize(200, 100));
    // Takes pixels and not points. The limits let a slightly blended edge pass, while the grey
    // background fails both.
    auto red = [&out](int x, int y) {
        const QColor c = out.pixelColor(x, y);
        return c.red() > 200 && c.green() < 60;
    };
    // The left edge at x 10, between y 19 and 39 from the top, in points.
    EXPECT_TRUE(red(20, 58));
    // Pixel (40, 90) is point (20, 45), below the box; the next, at x 50, is to the right of it.
    EXPECT_FALSE(red(40, 90));
    EXPECT_FALSE(red(100, 58));
}

}  // namespace
