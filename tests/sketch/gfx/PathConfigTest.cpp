/*
 * Checks how a distance along a path becomes a gradient position, a colour and texture
 * coordinates. PercentValueSet blends between its stops and holds the end colours outside them;
 * PathConfig divides the distance by its period to find where in the gradient to look.
 */
#include <gtest/gtest.h>

#include "graphics/util/PathConfig.h"

using namespace effects;

namespace {
// Channels run red, green, blue, alpha from the highest byte down.
constexpr unsigned kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kGreen = 0x00FF00FF;
}

TEST(Gradient, StopsAndInterpolation) {
    PercentValueSet single;
    EXPECT_EQ(single.getColor(0.5f), 0u);
    single.addItem(PercentValue(0, kRed));
    for (float t : {-3.0f, 0.5f, 7.0f}) EXPECT_EQ(single.getColor(t), kRed);

    PercentValueSet two;
    two.addItem(PercentValue(0, kRed));
    two.addItem(PercentValue(1, kBlue));
    // Each channel is blended by itself and cut to a whole number: half of 255 is 127.5, giving
    // 0x7F, while alpha stays 0xFF.
    EXPECT_EQ(two.getColor(0.5f), 0x7F007FFFu);
    EXPECT_EQ(two.getColor(0), kRed);
    EXPECT_EQ(two.getColor(-1), kRed);
    EXPECT_EQ(two.getColor(1), kBlue);
    EXPECT_EQ(two.getColor(2), kBlue);

    PercentValueSet three;
    three.addItem(PercentValue(0, kRed));
    three.addItem(PercentValue(0.5f, kGreen));
    three.addItem(PercentValue(1, kBlue));
    // 0.25 is halfway between the stops at 0 and 0.5, so blue plays no part.
    EXPECT_EQ(three.getColor(0.25f), 0x7F7F00FFu);
    three.reset();
    EXPECT_EQ(three.size(), 0u);
}

TEST(PathConfig, MirroredRepetitionsAndTextureCoordinates) {
    PathConfig config;
    config.period = 10;
    config.gradientMirror = true;
    struct Case {
        // With period 10, even repetitions run backwards and odd ones forwards: 2 gives 1 - 0.2 =
        // 0.8, and 12 gives 0.2.
        float s, position;
    } mirrored[] = {{2, 0.8f}, {5, 0.5f}, {12, 0.2f}, {18, 0.8f},
                    // past the int range of repetitions (a peer's far stroke): a whole, even count
                    {4e10f, 1}};
    for (const auto& c : mirrored) EXPECT_NEAR(config.gradientPosition(c.s), c.position, 1e-5) << c.s;
    config.gradientMirror = false;
    EXPECT_NEAR(config.gradientPosition(12), 0.2f, 1e-5);
    EXPECT_EQ(config.gradientPosition(4e10f), 0.0f);
    config.gradient.addItem(PercentValue(0, kRed));
    config.gradient.addItem(PercentValue(1, kBlue));
    EXPECT_EQ(config.getColor(5), 0x7F007FFFu);

    EXPECT_FLOAT_EQ(config.getU(5), 0.5f);
    EXPECT_FLOAT_EQ(config.getV(5), -2.0f);
    config.width = 4;
    EXPECT_FLOAT_EQ(config.getV(2), 0.5f);
    config.period = 0;
    // -2 is the result when there is no period to divide by.
    EXPECT_FLOAT_EQ(config.getU(5), -2.0f);
    EXPECT_EQ(config.getColor(5), kRed);  // no repetitions: the gradient's start
}
