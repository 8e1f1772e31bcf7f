#include <gtest/gtest.h>

#include <memory>

#include "graphics/effects/timer/BrushTimer.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace {

// A world whose scripts are stepped by hand, as the frames would.
struct Frames {
    Frames() : world(gfx::World::newWorld()), scripts(gfx::ScriptSystem::newScriptSystem()) {}
    ~Frames()
    {
        delete scripts;
        delete world;
    }
    void run(int count, float ms)
    {
        for (int i = 0; i < count; ++i) scripts->update(world->getDB(), ms / 1000.0f);
    }
    uint32_t scriptCount() { return world->getDB()->getScriptTable()->count(); }
    gfx::World* world;
    gfx::ScriptSystem* scripts;
};

}  // namespace

TEST(BrushTimer, FiresOnceWhenItsTimeHasRun)
{
    Frames f;
    timer::BrushTimer t(f.world);
    int calls = 0;
    t.setTime(1000);
    t.setTimeOutCallback([&] { ++calls; });
    EXPECT_EQ(f.scriptCount(), 0u);  // nothing in the world before the first start
    t.start();
    EXPECT_EQ(f.scriptCount(), 1u);
    f.run(9, 100);
    EXPECT_EQ(calls, 0);
    f.run(1, 100);
    EXPECT_EQ(calls, 1);
    f.run(30, 100);
    EXPECT_EQ(calls, 1);
    // Started again with no new callback: the next expiry calls nothing.
    t.start();
    f.run(20, 100);
    EXPECT_EQ(calls, 1);
}

TEST(BrushTimer, StartAgainRestartsTheCount)
{
    Frames f;
    timer::BrushTimer t(f.world);
    int calls = 0;
    t.setTime(1000);
    t.setTimeOutCallback([&] { ++calls; });
    t.start();
    f.run(6, 100);
    t.start();
    f.run(9, 100);
    EXPECT_EQ(calls, 0);
    f.run(1, 100);
    EXPECT_EQ(calls, 1);
}

TEST(BrushTimer, StopBeforeExpiryLeavesNothingBehind)
{
    Frames f;
    const uint32_t probe = f.world->newEntity();  // the index the timer's entity will take next
    f.world->destroyEntity(probe);
    timer::BrushTimer t(f.world);
    int calls = 0;
    t.setTime(500);
    t.setTimeOutCallback([&] { ++calls; });
    t.start();
    f.run(2, 100);
    t.stop();
    EXPECT_EQ(f.scriptCount(), 0u);
    f.run(20, 100);
    EXPECT_EQ(calls, 0);
    t.stop();  // idle: nothing
    // Its entity is dead: a new one reuses the freed index with a newer generation.
    const uint32_t next = f.world->newEntity();
    EXPECT_NE(next, probe);
}

TEST(BrushTimer, ZeroTimeNeverExpires)
{
    Frames f;
    timer::BrushTimer t(f.world);
    int calls = 0;
    t.setTime(0);
    t.setTimeOutCallback([&] { ++calls; });
    t.start();
    f.run(100, 100);
    EXPECT_EQ(calls, 0);
}

// A start and a new callback from inside the callback do not survive it.
TEST(BrushTimer, StartInsideTheCallbackDoesNotSurvive)
{
    Frames f;
    timer::BrushTimer t(f.world);
    int calls = 0, inner = 0;
    t.setTime(300);
    t.setTimeOutCallback([&] {
        ++calls;
        t.setTimeOutCallback([&] { ++inner; });
        t.start();
    });
    t.start();
    f.run(20, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(inner, 0);
}

TEST(BrushTimer, DestroyingARunningTimerReleasesItsComponent)
{
    Frames f;
    int calls = 0;
    {
        timer::BrushTimer t(f.world);
        t.setTime(200);
        t.setTimeOutCallback([&] { ++calls; });
        t.start();
        f.run(1, 100);
    }
    EXPECT_EQ(f.scriptCount(), 0u);
    f.run(10, 100);
    EXPECT_EQ(calls, 0);
}
