// Script timers stepped through the script system of a database.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"

using namespace gfx;

namespace {

// Updates until the timer fires; the number of the update that fired, or 0 within the limit.
int firesOn(ScriptTimer& timer, int& fired, int limit = 200)
{
    for (int i = 1; i <= limit; ++i) {
        const int before = fired;
        timer.update(0.016f);
        if (fired != before) return i;
    }
    return 0;
}

}  // namespace

TEST(ScriptTimer, FiresOnThePeriodAndDropsTheRemainder)
{
    int fired = 0;
    ScriptTimer once(500, false);
    once.trigger([&](float) { ++fired; });
    once.start();
    EXPECT_EQ(firesOn(once, fired), 32);  // 496 ms after 31 updates, 512 after 32
    EXPECT_FALSE(once.isRunning());
    EXPECT_EQ(firesOn(once, fired), 0);

    ScriptTimer repeat(500, true);
    repeat.trigger([&](float) { ++fired; });
    repeat.restart();
    EXPECT_EQ(firesOn(repeat, fired), 32);
    EXPECT_EQ(firesOn(repeat, fired), 32);  // the 12 ms beyond the period are lost
    EXPECT_TRUE(repeat.isRunning());

    ScriptTimer never;
    never.trigger([&](float) { ++fired; });
    never.start();
    EXPECT_EQ(firesOn(never, fired), 0);
}

TEST(ScriptTimer, StopStartKeepsElapsedRestartDoesNot)
{
    int fired = 0;
    ScriptTimer t(500, false);
    t.trigger([&](float) { ++fired; });
    t.start();
    for (int i = 0; i < 3; ++i) t.update(0.1f);  // 300 ms
    t.stop();
    t.update(1.0f);
    EXPECT_EQ(fired, 0);
    t.start();
    t.update(0.19f);
    EXPECT_EQ(fired, 0);
    t.update(0.01f);  // 200 ms more
    EXPECT_EQ(fired, 1);

    t.restart();
    for (int i = 0; i < 3; ++i) t.update(0.1f);
    t.restart();
    for (int i = 0; i < 4; ++i) t.update(0.1f);
    EXPECT_EQ(fired, 1);
    t.update(0.1f);  // 500 ms after the restart
    EXPECT_EQ(fired, 2);
}

TEST(ScriptTimer, CallbacksThatRestartOrDeleteTheirTimer)
{
    ScriptTimer t(100, false);
    t.trigger([&](float) { t.restart(); });
    t.start();
    t.update(0.2f);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.elapsed(), 0.0f);

    // Destroyed inside its own callback: the update writes nothing to it afterwards.
    alignas(ScriptTimer) unsigned char storage[sizeof(ScriptTimer)];
    auto* inPlace = new (storage) ScriptTimer(100, false);
    inPlace->trigger([&](float) {
        inPlace->~ScriptTimer();
        std::memset(storage, 0xAB, sizeof(storage));
    });
    inPlace->start();
    inPlace->update(0.2f);
    for (unsigned char b : storage) ASSERT_EQ(b, 0xAB);

    // Deleted, with its component removed, from inside its own callback (ASan watches).
    DB db;
    db.init();
    const uint32_t e = db.getEntityManager()->newEntity();
    auto* doomed = new ScriptTimer(100, true);
    int calls = 0;
    doomed->trigger([&, e, doomed](float) {
        ++calls;
        db.getScriptTable()->deleteComp(e);
        delete doomed;
    });
    doomed->start();
    db.getScriptTable()->newComp(e)->setScript(doomed);
    // A second timer that stays: the system reaches it after the first one is gone.
    auto* kept = new ScriptTimer(100, true);
    int keptCalls = 0;
    kept->trigger([&](float) { ++keptCalls; });
    kept->start();
    db.getScriptTable()->newComp(db.getEntityManager()->newEntity())->setScript(kept);
    ScriptSystem* system = ScriptSystem::newScriptSystem();
    system->update(&db, 0.2f);
    system->update(&db, 0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db.getScriptTable()->count(), 1u);
    EXPECT_GE(keptCalls, 1);
    delete system;
}
