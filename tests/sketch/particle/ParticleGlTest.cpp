// Particle systems stepped by the world and drawn through the batching on llvmpipe.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../support/EngineFixture.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

using test::at;
using test::EngineGl;
using test::expectPixel;
using test::onRender;
using namespace gfx::particle;

namespace {

// A system of still squares of side 6 in one colour, fed only by forced emission.
std::unique_ptr<SizeColorConfig> squares(float r, float g, float b, float duration)
{
    auto c = std::make_unique<SizeColorConfig>();
    c->maxCount = 8;
    // Completion needs the elapsed time to exceed this value: 1e9f keeps a system running for the
    // whole test, while -1 is already exceeded at elapsed 0, so even a step of 0 completes it.
    c->duration = duration;
    // Each pair is a value and its variance; a variance of 0 makes every particle alike, and a
    // life of 1000 outlasts the few frames drawn here.
    c->life = {1000, 0};
    c->size = {{6, 0}, {6, 0}};
    c->red = {{r, 0}, {r, 0}};
    c->green = {{g, 0}, {g, 0}};
    c->blue = {{b, 0}, {b, 0}};
    c->alpha = {{1, 0}, {1, 0}};
    return c;
}

// Walks the features by index until getFeature gives null, and returns null itself if no name
// matches. The downcast rests on the name comparison alone.
gfx::ParticleRenderFeature* particleFeature(gfx::World* world)
{
    gfx::RenderSystem* rs = world->getRenderSystem();
    for (int i = 0; rs->getFeature(i); ++i)
        if (std::strcmp(rs->getFeature(i)->getName(), "ParticleRenderFeature") == 0)
            return static_cast<gfx::ParticleRenderFeature*>(rs->getFeature(i));
    return nullptr;
}

}  // namespace

// The update hook builds the systems on its first run, then steps the world and records what the
// later checks compare. The pixels are read first; the recorded values are checked inside
// onRender, which also removes the hook.
TEST_F(EngineGl, ParticleBurstsAreSteppedBatchedDrawnAndReported)
{
    test::HeadlessWindow& window = makeWindow(64, 32);
    bind(window);
    // The simulators work from raw pointers to these configurations, so the test keeps them alive
    // while the world still steps them.
    std::unique_ptr<SizeColorConfig> red = squares(1, 0, 0, 1e9f), green = squares(0, 1, 0, -1),
                                     blue = squares(0, 0, 1, -1), empty = squares(1, 1, 1, 1e9f);
    int greenCalls = 0, blueCalls = 0;
    geom::Rect dirty;
    std::vector<gfx::SortObject> listed;
    // Both start at -1, a value no check accepts, so a hook that never ran shows up as a failure.
    int featureId = -1, groups = -1;
    uint32_t blueEntity = gfx::kInvalidEntity;
    bool built = false;
    green->completeCallback = [&] { ++greenCalls; };
    view->onUpdate = [&](gfx::IWorld*) {
        gfx::ParticleTable* table = world->getDB()->getParticleSystemTable();
        // The hook may run for several frames; without this guard each one would add all the
        // systems again.
        if (!built) {
            built = true;
            auto add = [&](SizeColorConfig* c, bool visible, std::initializer_list<glm::vec2> at) {
                const uint32_t e = world->newEntity();
                gfx::ParticleComp* comp = table->newComp(e);
                auto* sim = SizeColorSimulate::newSizeColorSimulate(c);
                comp->setSimulator(sim);
                comp->setVisible(visible);
                for (const glm::vec2& p : at) {
                    // Emission takes its position from the configuration, so the point is written
                    // just before each burst. This also lets one configuration serve slots 0 and 1
                    // with different positions.
                    c->positionX.value = p.x;
                    c->positionY.value = p.y;
                    sim->forceEmitting(1, 0);
                }
                return e;
            };
            add(red.get(), true, {{10, 10}, {30, 20}});  // slot 0
            add(red.get(), true, {{10, 26}});            // slot 1
            add(green.get(), true, {{50, 10}});          // slot 2: complete from its first step, whatever the step
            blueEntity = add(blue.get(), false, {{40, 26}});  // slot 3: invisible, removes itself
            add(empty.get(), true, {});                       // slots 4, 5: nothing live to draw
            add(empty.get(), true, {});
            table->newComp(world->newEntity())->setVisible(true);  // slot 6: no simulator set yet
            blue->completeCallback = [&] {
                ++blueCalls;
                // The simulator is reached through its component, so it is deleted before the
                // component's entry goes.
                delete table->comp(blueEntity)->getSimulator();
                table->deleteComp(blueEntity);
            };
            gfx::ParticleRenderFeature* f = particleFeature(world);
            ASSERT_NE(f, nullptr);
            featureId = f->getFeatureId();
            // Extracted before the first step, while the blue system still holds slot 3; it is
            // missing from the list for being invisible, not for being removed.
            gfx::View v;
            f->extract(&v);
            listed = v.objects();
        }
        world->updateFrame();
        // Overwritten on every run, so the checks see the values of the latest update.
        dirty = world->getDirty();
        groups = particleFeature(world)->lastDrawn();
    };
    const std::vector<uint8_t> shot = test::readBack(world, 0, 0, 64, 32, gfx::LAYER_FRONT);
    ASSERT_EQ(shot.size(), 64u * 32u * 4u);
    // Side 6 about x = 10 covers 7 to 13, so the sample at 14 below must stay clear.
    expectPixel(at(shot, 64, 32, 10, 10), 255, 0, 0, 255);
    expectPixel(at(shot, 64, 32, 30, 20), 255, 0, 0, 255);
    expectPixel(at(shot, 64, 32, 10, 26), 255, 0, 0, 255);
    expectPixel(at(shot, 64, 32, 50, 10), 0, 255, 0, 255);
    expectPixel(at(shot, 64, 32, 20, 10), 0, 0, 0, 0);
    expectPixel(at(shot, 64, 32, 40, 26), 0, 0, 0, 0);  // invisible: stepped, never drawn
    expectPixel(at(shot, 64, 32, 14, 10), 0, 0, 0, 0);  // just outside the first square

    onRender([&] {
        // The visible slots, with the object id rule; the invisible one is left out.
        ASSERT_EQ(listed.size(), 6u);
        const uint32_t slots[] = {0, 1, 2, 4, 5, 6};
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].feature(), static_cast<uint32_t>(featureId));
            EXPECT_EQ(listed[i].position(), slots[i]);
        }
        EXPECT_EQ(featureId, 3) << "text, sprite, mesh, then particles";
        EXPECT_EQ(groups, 1) << "one batch for every system of one condition";
        // The green system stays in the table after finishing and is called back on each further
        // step, so the count depends on the number of frames.
        EXPECT_GE(greenCalls, 1);
        EXPECT_EQ(blueCalls, 1) << "removed in its own callback";
        EXPECT_EQ(world->getDB()->getParticleSystemTable()->comp(blueEntity), nullptr);
        // The finished green system's square, from the bound its last drawing left.
        EXPECT_EQ(dirty.left, 47);
        // Half the side is 3: the centre (50, 10) gives 47 to 53 across and 7 to 13 down.
        EXPECT_EQ(dirty.top, 7);
        EXPECT_EQ(dirty.right, 53);
        EXPECT_EQ(dirty.bottom, 13);
        // The hook captures this function's locals by reference, so it must be gone before they
        // are.
        view->onUpdate = nullptr;
    });
}
