/*
 * Checks the millisecond clock, the shared event recorder and the counters of temporary buffers.
 * The recorder and counters are process-wide, so the tests depend on what ran before them in the
 * same process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "graphics/util/Profile.h"

TEST(Profile, ClockAndRecorder) {
    unsigned long long a = QpcNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    unsigned long long b = QpcNow();
    EXPECT_GE(b - a, 19u);
    EXPECT_GT(a, 1600000000000ull);  // calendar time, not time since start
    EXPECT_DOUBLE_EQ(qpcDurationToMillis(10, 25), 15);

    gfx::Profile& profile = gfx::Profile::get();
    EXPECT_EQ(&profile, &gfx::Profile::get());
    profile.addEvent(0, 5, "a", "c");
    profile.addEvent(0, 50, "b", "c");
    profile.addEvent(10, 11, "c", "c");
    // An exact count, so nothing else may have left events in the recorder; dump then empties it.
    EXPECT_EQ(profile.eventCount(), 3u);
    profile.dump();
    EXPECT_EQ(profile.eventCount(), 0u);
}

TEST(EngineCounters, TemporaryBuffersReturnToTheirValues) {
    // Compared with the starting values, not zero, because g_State is global. Each buffer counts
    // as size times number: 24 * 100 = 2400 bytes.
    const int alive = gfx::g_State.tempBuffersAlive, bytes = gfx::g_State.tempBufferBytes;
    gfx::g_State.tempBufferCreated(24, 100);
    EXPECT_EQ(gfx::g_State.tempBufferBytes, bytes + 2400);
    gfx::g_State.tempBufferReleased(24, 100);
    EXPECT_EQ(gfx::g_State.tempBuffersAlive, alive);
    EXPECT_EQ(gfx::g_State.tempBufferBytes, bytes);
    EXPECT_GE(gfx::g_State.features.capacity(), 16u);
}
