// A laser driven by the whiteboard's own laser tool: the view's library builder makes it, the
// state machine feeds it pointer events, and the bound view draws it on llvmpipe.
#include <gtest/gtest.h>

#include "../drawing/Editing.h"
#include "../support/EngineFixture.h"
#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"

using test::onRender;

namespace {

int inkedPixels(const std::vector<uint8_t>& px)
{
    int n = 0;
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] > 24) ++n;
    return n;
}

}  // namespace

TEST(LaserOperationGl, TheIceSnowToolDrawsItsHeadWhereThePointerRests)
{
    test::installEngine();
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    {
        test::Pair p(false);
        auto* builder = new effects::BrushGraphicsBuilder();
        auto* world = static_cast<gfx::World*>(builder->getWorld());
        p.a().setGraphicsBuilder(builder);
        test::HeadlessWindow window(320, 160);
        rt->postCreateEngine(&p.a(), &window);
        rt->waitUntilReady();

        uint32_t scripts = 0;
        onRender([&] { scripts = world->getDB()->getScriptTable()->count(); });
        EXPECT_EQ(inkedPixels(test::readBack(world, 0, 0, 320, 160, gfx::LAYER_FRONT)), 0);
        p.tool(1037);
        onRender([&] { EXPECT_EQ(world->getDB()->getScriptTable()->count(), scripts + 2) << "its two timers"; });
        p.motion(2001, 100, 80);
        for (int i = 1; i <= 6; ++i) p.motion(2002, 100.0f + 20 * i, 80);
        // Resting: the stay time-out shows the head, which stays while the pointer is down.
        EXPECT_TRUE(test::eventually([&] { return inkedPixels(test::readBack(world, 0, 0, 320, 160, gfx::LAYER_FRONT)) > 20; }));
        p.motion(2003, 220, 80);

        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
    }
    rt->setEngine(nullptr);
}
