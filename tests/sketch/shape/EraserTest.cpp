#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/biz/ResourceCacheManager.h"
#include "brush2/shape/EraserShapes.h"
#include "brush2/shape/RectShape.h"

using namespace Brush2;

// The particle rectangle is the eraser's square around the point, kept inside the view.
TEST(Eraser, ParticleRectangleStaysInsideTheView)
{
    test::ViewPage page(303);  // view 1000 x 500, eraser 0.02 of the width: 20 pixels
    test::onRender([&] {
        ASSERT_NE(page.context()->getProperty(), nullptr);
        page.context()->getProperty()->eraserWidth = HandleValue<float>{-1, 0.02f};
        page.view->setDevicePPI(163);
        FreeEraserShape eraser(page.context(), PointF{100, 100, 0}, true);
        EXPECT_NEAR(eraser.getLineConfig().stepLength, 6.417f, 0.001f);  // one millimetre at 163 per inch
        EXPECT_FALSE(eraser.hitTest(100, 100));
        EXPECT_FALSE(eraser.selectable());
        EXPECT_EQ(eraser.getShapeType(), 2015);
        struct Case {
            float px, py;
            bool made;
            int x, y, w, h;
        } cases[] = {
            {500, 250, true, 490, 240, 20, 20}, {500, 250, false, 0, 0, 0, 0},  // the same place again
            {5, 3, true, 0, 0, 15, 13},         {995, 499, true, 985, 489, 15, 11},
            {-1, 10, false, 0, 0, 0, 0},        {1001, 10, false, 0, 0, 0, 0},
        };
        for (const Case& c : cases) {
            int x = 0, y = 0, w = 0, h = 0;
            EXPECT_EQ(eraser.calcEraserEffect(PointF{c.px, c.py, 0}, x, y, w, h), c.made)
                << c.px << "," << c.py;
            if (!c.made) continue;
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
        // Each rectangle reached the page's eraser effect, made once with the page's holder.
        EXPECT_EQ(page.log.take(), (std::vector<std::string>{"new eraser", "eraser.erase(490,240,20,20,8)",
                                                             "eraser.erase(0,0,15,13,8)",
                                                             "eraser.erase(985,489,15,11,8)"}));
        const auto& loads = page.builder->textures.loads;
        EXPECT_EQ(std::count(loads.begin(), loads.end(), "texture\\particle_texture.png"), 1);
        // A peer's eraser far wider than any view reads the whole view back.
        page.context()->getProperty()->eraserWidth = HandleValue<float>{-1, 1e8f};
        FreeEraserShape wide(page.context(), PointF{100, 100, 0}, true);
        int x = -1, y = -1, w = -1, h = -1;
        EXPECT_TRUE(wide.calcEraserEffect(PointF{400, 200, 0}, x, y, w, h));
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 1000, 500}));
    });
}

// Without effects (a builder without a world) the eraser starts no particles.
TEST(Eraser, NoParticlesWithoutTheEffectHolder)
{
    test::ViewPage page(304);
    test::onRender([&] {
        page.builder->world = nullptr;
        page.context()->getProperty()->eraserWidth = HandleValue<float>{-1, 0.02f};
        FreeEraserShape eraser(page.context(), PointF{100, 100, 0}, true);
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_FALSE(eraser.calcEraserEffect(PointF{321, 123, 0}, x, y, w, h));
        EXPECT_EQ(page.scene()->getEffects(), nullptr);
        EXPECT_TRUE(page.log.take().empty());
    });
}

TEST(Eraser, CursorIsTheIconOrACircle)
{
    test::ViewPage page(302);
    test::onRender([&] {
        page.builder->textures.missing = {"texture\\cursor-eraser-large.png"};
        EraserCycleShape cursor(page.context(), HandleValue<float>{-1, 0.04f}, 65534, true);
        cursor.onDraw();
        EXPECT_TRUE(page.log.take().empty());  // hidden until placed
        cursor.setPoint(100, 100);
        cursor.onDraw();
        std::vector<std::string> calls = page.log.take();
        EXPECT_FALSE(cursor.getUseIcon());  // no icon to be had: the circle, for good
        EXPECT_NE(std::find(calls.begin(), calls.end(), "path.circle(100,100,20)"), calls.end());
    });
}

// A pointer past the int range keeps its side of the view (it used to wrap to the far left).
TEST(Eraser, FarCursorKeepsItsSide)
{
    test::ViewPage page(303);
    test::onRender([&] {
        page.builder->textures.missing = {"texture\\cursor-eraser-large.png"};
        EraserCycleShape cursor(page.context(), HandleValue<float>{-1, 0.04f}, 65534, true);
        cursor.setPoint(3e9f, -3e9f);
        cursor.onDraw();
        const std::vector<std::string> calls = page.log.take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), test::fmt("path.circle(%g,%g,%g)", 536870912, -536870912, 20)), calls.end());
    });
}

// The cursor holds its icon in the page's texture cache only while it lives: each eraser use
// makes a cursor, and one registration left behind by each piled up on the page for good.
TEST(Eraser, CursorGivesItsIconBack)
{
    test::ViewPage page(305);
    test::onRender([&] {
        const std::string icon = "texture\\cursor-eraser-large.png";
        ResourceCacheManager* cache = page.view->getResourceCacheManager();
        ASSERT_NE(cache, nullptr);
        for (int use = 0; use < 2; ++use) {
            EraserCycleShape cursor(page.context(), HandleValue<float>{-1, 0.04f}, 65534, true);
            cursor.setPoint(100, 100);
            cursor.onDraw();
            cursor.setPoint(120, 100);
            cursor.onDraw();
            EXPECT_TRUE(cursor.getUseIcon());
            ASSERT_NE(cache->find(icon), nullptr);
            EXPECT_EQ(cache->find(icon)->refCount, 1);
        }
        EXPECT_EQ(cache->find(icon), nullptr);
    });
}

// The cursor sits on the page while the eraser hovers; a snapshot then must not carry it.
TEST(Eraser, CursorIsNotWrittenWithThePage)
{
    test::Page page;
    Shape root(page.context());
    root.addShape(std::make_shared<EraserCycleShape>(page.context(), HandleValue<float>{-1, 0.04f}, 65534, false),
                  false);
    root.addShape(std::make_shared<RectShape>(page.context()), false);
    BrushProto::Shape rec;
    root.serialize(rec);
    ASSERT_EQ(rec.childshapes_size(), 1);
    EXPECT_EQ(rec.childshapes(0).shapetype(), 1006);
}
