#include <gtest/gtest.h>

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
