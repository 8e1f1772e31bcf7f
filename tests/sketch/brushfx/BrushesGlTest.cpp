// The pens and brushes drawn into a bound world on llvmpipe and read back from the front layer.
#include <gtest/gtest.h>

#include <memory>

#include "../support/EngineFixture.h"
#include "graphics/effects/art/ArtBrush.h"
#include "graphics/effects/brush/SmileBrush.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"

using test::at;
using test::EngineGl;
using test::onRender;

namespace {

constexpr int kW = 320, kH = 200;

// Fed on the render thread inside the first frame, as shape drawing feeds them.
template <typename Build>
std::vector<uint8_t> drawOnce(gfx::World* world, test::FakeBrushView& view, Build&& build)
{
    bool built = false;
    view.onUpdate = [&](gfx::IWorld*) {
        if (!built) {
            built = true;
            build();
        }
        world->updateFrame();
    };
    std::vector<uint8_t> shot = test::readBack(world, 0, 0, kW, kH, gfx::LAYER_FRONT);
    onRender([&] { view.onUpdate = nullptr; });
    return shot;
}

const uint8_t* px(const std::vector<uint8_t>& shot, int x, int y) { return at(shot, kW, kH, x, y); }

}  // namespace

TEST_F(EngineGl, EveryPenModeDrawsItsStrokeInThePenColour)
{
    bind(makeWindow(kW, kH));
    std::unique_ptr<VirtualPen::ArtBrush> brushes[4];
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        for (int mode = 1; mode <= 4; ++mode) {
            auto& b = brushes[mode - 1];
            b = std::make_unique<VirtualPen::ArtBrush>(world, 100 + mode);
            b->setPenMode(static_cast<VirtualPen::ArtBrushType>(mode), 14, static_cast<int>(0xff0000ffu));
            const float y = 40.0f * mode;
            b->onBeforeMotion();
            b->onMotionDown(0, 20, y, 0, 0);
            for (int i = 1; i < 14; ++i) b->onMotionMove(0, 20.0f + 20 * i, y, 16.0f * i, 0);
            b->onMotionUp(0, 300, y, 300, 0);
            b->onAfterMotion();
        }
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    for (int mode = 1; mode <= 4; ++mode) {
        const int y = 40 * mode;
        for (int x : {60, 160, 240}) {
            const uint8_t* p = px(shot, x, y);
            SCOPED_TRACE(testing::Message() << "mode " << mode << " x " << x);
            EXPECT_GT(p[0], mode == 2 ? 60 : 150);  // the crayon's grain lets some paper through
            EXPECT_LT(p[1], 10);
            EXPECT_LT(p[2], 10);
            EXPECT_EQ(p[0], p[3]);  // opaque red, premultiplied
        }
        EXPECT_EQ(px(shot, 160, y + 15)[3], 0) << mode;  // beyond the stroke's edge
    }
    onRender([&] {
        EXPECT_NE(brushes[0]->getTexture(), nullptr);
        EXPECT_EQ(brushes[0]->getTexture(), world->getTex("texture\\pen1.png"));
        // Crayon, then marker: the crayon's texture stays bound.
        brushes[1]->setPenMode(VirtualPen::ART_MARKER, 14, -1);
        EXPECT_EQ(brushes[1]->getTexture(), world->getTex("texture\\pen5.png"));
        for (auto& b : brushes) b.reset();
        EXPECT_EQ(world->getTex("texture\\pen1.png"), nullptr);  // every use given back
        EXPECT_EQ(world->getTex("texture\\pen5.png"), nullptr);
    });
}

TEST_F(EngineGl, SmilesAreStampedSixtyTwoPixelsApartCyclingThroughTheFaces)
{
    bind(makeWindow(kW, kH));
    std::unique_ptr<effects::SmileBrush> smile;
    const uint32_t parts = world->getDB()->getPartSpriteTable()->count();
    const std::vector<uint8_t> shot = drawOnce(world, *view, [&] {
        smile = std::make_unique<effects::SmileBrush>(world, 200);
        smile->onTouchDown(40, 100, 0);
        smile->onTouchMove(170, 100, 16);  // 130 away: stamps at 102 and 164
        smile->onTouchMove(226, 100, 32);  // 62 from the last: nothing
        smile->onTouchMove(230, 100, 48);  // one more at 226
        smile->onTouchUp(318, 100, 64);    // the up places none
    });
    ASSERT_EQ(shot.size(), size_t(kW) * kH * 4);
    for (int x : {40, 102, 164, 226}) {
        const uint8_t* p = px(shot, x, 95);  // the face's yellow between the eyes and the mouth
        EXPECT_GT(p[0], 200) << x;
        EXPECT_GT(p[1], 150) << x;
        EXPECT_LT(p[2], 90) << x;
        EXPECT_EQ(p[3], 255) << x;
    }
    EXPECT_EQ(px(shot, 71, 100)[3], 0);  // the 12-pixel gap
    EXPECT_EQ(px(shot, 290, 100)[3], 0);
    onRender([&] {
        gfx::PartSpriteComp* comp = world->getDB()->getPartSpriteTable()->comp(smile->impl()->getEntity());
        ASSERT_NE(comp, nullptr);
        ASSERT_EQ(comp->getPartSpriteCount(), 4u);
        const float strips[4] = {0, 1 / 3.0f, 2 / 3.0f, 0};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(comp->getPartSprites()[i].startU, strips[i]) << i;
        EXPECT_NE(comp->getStable(), gfx::STABLE_NONE);  // finished (the batch has since cached it)
        smile.reset();
        EXPECT_EQ(world->getDB()->getPartSpriteTable()->count(), parts);
        EXPECT_EQ(world->getTex(effects::SMILE_PATH), nullptr);
    });
}
