// An art line drawn the way a user's stroke is: a page of a real view whose library builder
// hands out the art brush, bound to a headless window on llvmpipe, read back from its world.
#include <gtest/gtest.h>

#include <memory>

#include "../support/HeadlessGl.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/shape/EffectLines.h"
#include "graphics/BrushGraphicsBuilder.h"

using namespace Brush2;

namespace {

constexpr int kW = 320, kH = 200;

TEST(ArtLineThroughTheView, TheStrokeLandsInItsPenColour)
{
    test::installEngine();
    auto* manager = SceneManager::getInstance();
    manager->createBrushView("art-line", 410, false, kW, kH);
    std::shared_ptr<BrushView> view = std::dynamic_pointer_cast<BrushView>(manager->getBrushView(410));
    ASSERT_TRUE(view);
    test::onRender([&] { view->setGraphicsBuilder(new effects::BrushGraphicsBuilder()); });
    test::HeadlessWindow window(kW, kH);
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(view.get(), &window);
    rt->waitUntilReady();

    std::shared_ptr<ArtLineShape> art;
    test::onRender([&] {
        Scene* page = view->getCurScene();
        ASSERT_NE(page, nullptr);
        art = std::make_shared<ArtLineShape>(page->getLocalContext());
        art->setLineType(1);  // the plain art pen
        art->init(3, HandleValue<float>{-1, 12.0f / kW}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
        // Page units: the page is 1000 wide, so these land from 32 to 288 at y 96 in view pixels.
        art->moveTo(PointF{100, 300, 0});
        for (int i = 1; i < 16; ++i) art->moveTo(PointF{100.0f + 50 * i, 300, 16 * i});
        art->up(PointF{900, 300, 256});
        page->addShape(art, true);
    });
    auto* world = static_cast<gfx::World*>(view->getWorld());
    ASSERT_NE(world, nullptr);
    const std::vector<uint8_t> shot = test::readBack(world, 0, 0, kW, kH, gfx::LAYER_MAIN);
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    auto px = [&](int x, int y) { return shot.data() + (static_cast<size_t>(kH - 1 - y) * kW + x) * 4; };
    int red = 0;
    for (int x = 50; x <= 270; x += 10) {
        const uint8_t* p = px(x, 96);
        if (p[0] > 200 && p[1] < 40 && p[2] < 40 && p[3] > 200) ++red;
    }
    EXPECT_EQ(red, 23);             // the whole centre line
    EXPECT_EQ(px(160, 120)[3], 0);  // nothing away from the stroke
    EXPECT_EQ(px(20, 96)[3], 0);

    test::onRender([&] { view->getCurScene()->removeShape(art); });
    art.reset();
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    view.reset();
    manager->destroyBrushView(410);
    test::onRender([] {});
    rt->setEngine(nullptr);
}

}  // namespace
