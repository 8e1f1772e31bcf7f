#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush2/draw2d/BrushCanvas.h"

using Brush2::BrushCanvas;

TEST(BrushCanvas, FirstSizeFixesTheCanvasAndLaterSizesScale)
{
    BrushCanvas c;
    EXPECT_EQ(c.updateViewSize(0.5f, 100), 0);
    EXPECT_EQ(c.updateViewSize(2000, 1000), 1);
    EXPECT_FLOAT_EQ(c.getCanvasWidth(), 1000);
    EXPECT_FLOAT_EQ(c.getCanvasHeight(), 500);
    float x, y;
    c.canvasToView(500, 250, &x, &y);
    EXPECT_FLOAT_EQ(x, 1000);
    EXPECT_FLOAT_EQ(y, 500);
    EXPECT_EQ(c.updateViewSize(1000, 500), 2);
    c.canvasToView(500, 250, &x, &y);
    EXPECT_FLOAT_EQ(x, 500);
    EXPECT_FALSE(c.canvasToView(1, 1, nullptr, &y));
}

// view -> canvas -> view is the identity under zoom, pan, rotation and a 2 x 4 grid.
TEST(BrushCanvas, RoundTrips)
{
    struct Case {
        const char* what;
        float zoom, px, py, pan, rotate;
    } cases[] = {
        {"plain", 1, 0, 0, 0, 0},
        {"zoom about a point", 2.5f, 0.25f, 0.75f, 0, 0},
        {"zoom and pan", 0.5f, 0.5f, 0.5f, 37, 0},
        {"quarter turn", 1, 0, 0, 0, 90},
        {"everything", 1.7f, 0.1f, 0.9f, -12, 135},
    };
    for (const Case& k : cases) {
        BrushCanvas c;
        c.updateViewSize(1600, 900);
        c.setScreenCount(2, 4, 3);
        if (k.zoom != 1) c.postScale(k.zoom, k.zoom, k.px, k.py);
        if (k.pan != 0) c.postTranslate(k.pan, -k.pan);
        if (k.rotate != 0) c.postRotate(k.rotate);
        for (float vx : {0.f, 333.f, 1600.f})
            for (float vy : {0.f, 450.f, 899.f}) {
                float cx, cy, bx, by;
                ASSERT_TRUE(c.viewToCanvas(vx, vy, &cx, &cy));
                ASSERT_TRUE(c.canvasToView(cx, cy, &bx, &by));
                EXPECT_NEAR(bx, vx, 0.05f) << k.what;
                EXPECT_NEAR(by, vy, 0.05f) << k.what;
            }
    }
    BrushCanvas c;
    c.updateViewSize(1000, 500);
    c.postScale(2, 2, 0.5f, 0.5f);
    float cx, cy;
    c.viewToCanvas(500, 250, &cx, &cy);  // the zoom point stays put
    EXPECT_NEAR(cx, 500, 1e-3);
    EXPECT_NEAR(cy, 250, 1e-3);
    float l, t, r, b;
    c.setScreenCount(3, 3, 5);
    c.getCanvasBorder(&l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, -1000);
    EXPECT_FLOAT_EQ(t, -500);
    EXPECT_FLOAT_EQ(r, 2000);
    EXPECT_FLOAT_EQ(b, 1000);
}

// The whole picture turns about the view centre; a quarter turn in align type 3 is stretched to
// fill the view, in align type 2 it only turns. Angles wrap once and 1 or less, or above 356, is
// no turn.
TEST(BrushCanvas, ViewRotation)
{
    struct Case {
        const char* what;
        int align;
        std::vector<float> turns;
        float rotation;
        float originX, originY;  // where the canvas point (0, 0) lands on a 1920 x 1080 view
    } cases[] = {
        {"quarter, stretched", 3, {90}, 90, 1920, 0},
        {"quarter, turned only", 2, {90}, 90, 1241.25f, 40},
        {"dead zone", 3, {0.5f}, 0.5f, 0, 0},
        {"wraps below 0", 3, {-30}, 330, 0, 0},
        {"wraps once above 360", 3, {350, 400}, 390, 0, 0},
    };
    for (const Case& k : cases) {
        BrushCanvas c;
        c.setAlignType(k.align);
        c.updateViewSize(1920, 1080);
        for (float t : k.turns) c.postRotate(t);
        EXPECT_FLOAT_EQ(c.getRotate(), k.rotation) << k.what;
        float x, y;
        c.canvasToView(0, 0, &x, &y);
        if (k.rotation == 330) {
            // Turned about the centre: the centre stays, the origin moves.
            float cx, cy;
            c.canvasToView(500, 281.25f, &cx, &cy);
            EXPECT_NEAR(cx, 960, 0.05f) << k.what;
            EXPECT_NEAR(cy, 540, 0.05f) << k.what;
            EXPECT_GT(std::hypot(x, y), 1) << k.what;
            continue;
        }
        EXPECT_NEAR(x, k.originX, 0.05f) << k.what;
        EXPECT_NEAR(y, k.originY, 0.05f) << k.what;
    }
}

// Later view sizes: align type 3 scales the picture with the view, 2 keeps the zoom and centres
// the canvas, any other type leaves the matrix alone.
TEST(BrushCanvas, LaterSizesFollowTheAlignType)
{
    struct Case {
        int align;
        float x, y;  // where the canvas point (1000, 562.5) lands after 1920 x 1080 -> 960 x 1080
    } cases[] = {{3, 960, 1080}, {2, 980, 821.25f}, {0, 1000, 562.5f}};
    for (const Case& k : cases) {
        BrushCanvas c;
        c.setAlignType(k.align);
        c.updateViewSize(1920, 1080);
        EXPECT_EQ(c.updateViewSize(960, 1080), 2);
        EXPECT_FLOAT_EQ(c.getViewSizeChangeScale(), 0.5f) << k.align;
        float x, y;
        c.canvasToView(1000, 562.5f, &x, &y);
        EXPECT_NEAR(x, k.x, 0.05f) << k.align;
        EXPECT_NEAR(y, k.y, 0.05f) << k.align;
    }
}
