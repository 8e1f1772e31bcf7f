/*
 * Checks the colour packings of Color2 and the lookup tables of BrushConfigNew. The config is one
 * shared instance, so whatever a test registers stays for the tests after it; they therefore
 * register under separate ids. Lookups of unknown ids give fallbacks instead of errors, and the
 * last test relies on that while a second thread registers colours.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/BrushConfigNew.h"

using namespace Brush2;

TEST(Color2, PackingsBothWays) {
    // Red sits in the highest byte and alpha in the lowest: 0xFF gives 1 and 0x80 gives 128 / 255.
    Color2 c(0xFF000080u);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_EQ(c.rgba(), 0xFF000080u);
    // The same four bytes in reverse order, so on a little-endian machine they lie in memory as R,
    // G, B, A.
    EXPECT_EQ(c.memRGBA(), 0x800000FFu);
    EXPECT_EQ(Color2(234, 55, 68, 255).rgba(), 0xEA3744FFu);
    EXPECT_EQ(Color2(0.5f, 0.0f, 1.0f, 1.0f).memRGBA(), 0xFFFF007Fu);  // 0.5 truncates to 127
    Color2 red;
    EXPECT_EQ(red.rgba(), 0xFF0000FFu);
}

TEST(BrushConfigNew, DefaultsFallbacksAndRegistration) {
    BrushConfigNew* config = BrushConfigNew::getInstance();
    EXPECT_EQ(config, BrushConfigNew::getInstance());
    EXPECT_EQ(config->getColor(15), Color2(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(config->getColor(0), Color2(234, 55, 68, 255));
    EXPECT_FALSE(config->registerColor(14, Color2(0.1f, 0.2f, 0.3f, 1.0f)));
    EXPECT_FALSE(config->registerColor(255, Color2(0.1f, 0.2f, 0.3f, 1.0f)));
    // The refused call must leave the built-in colour as it was.
    EXPECT_EQ(config->getColor(14), Color2(0.99f, 0.75f, 0.45f, 1.0f));
    EXPECT_TRUE(config->registerColor(300, Color2(0.1f, 0.2f, 0.3f, 1.0f)));
    EXPECT_EQ(config->getColor(300), Color2(0.1f, 0.2f, 0.3f, 1.0f));

    // The fallback is 1 / 960, so a width of 960 gives a size of 1.
    EXPECT_FLOAT_EQ(config->getRegisterSize(99), 0.0010416667f);
    EXPECT_NEAR(config->getSize(99, 960), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(config->getRegisterSize(2), config->getRegisterSize(9));
    EXPECT_FALSE(config->registerSize(3, 0.5f));
    EXPECT_TRUE(config->registerSize(256, 0.5f));
    EXPECT_FLOAT_EQ(config->getSize(256, 100), 50);
    EXPECT_FLOAT_EQ(config->getSizePx(2, 0.01f, 1000), 20);
    EXPECT_EQ(config->getFeature(4), -1);
    config->setFeature(4, 9);
    config->setFeature(2, 9);
    EXPECT_EQ(config->getFeature(2), 9);
}

// Lookups from other threads while the render thread registers must stay consistent.
TEST(BrushConfigNew, LookupsWhileRegistering) {
    BrushConfigNew* config = BrushConfigNew::getInstance();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) config->registerColor(1000 + i, Color2(0.0f, 1.0f, 0.0f, 1.0f));
        done = true;
    });
    int seen = 0;
    while (!done) {
        Color2 c = config->getColor(1000 + seen % 20000);
        // An id gives red before it is registered and green afterwards; a third colour would mean
        // a half-written entry was read. EXPECT is needed here, because an early return would
        // destroy a thread not yet joined and end the process.
        EXPECT_TRUE(c == Color2(0.0f, 1.0f, 0.0f, 1.0f) || c == Color2(1.0f, 0.0f, 0.0f, 1.0f));
        ++seen;
    }
    writer.join();
}
