/*
 * Pins down three contracts of the effects layer: how z-order counters advance and stop, that a
 * path's result is held by value, and that a builder with no world yields null from its factories.
 * The counters are tested on fresh managers, since each request moves the state that the next one
 * starts from. The builder test also needs the call log to stay at zero.
 */
#include <gtest/gtest.h>

#include "../fakes/RecordingGraphics.h"
#include "graphics/ZOrderManager.h"

using namespace effects;

// A counter at the top stays there: wrapped to 0, new effects would lie under everything.
TEST(ZOrderManager, CountersOfANewPage)
{
    // last is the start value plus the number of requests, up to the ceiling: laser starts at
    // 65335, so request 200 reaches 65535 and request 201 stays there. Background goes from 10 to
    // 50 in 40 requests.
    struct Case {
        LayerLevel level;
        int requests;
        unsigned last;
    } cases[] = {
        {LEVEL_BRUSH, 1, 1011},   {LEVEL_BACKGROUND, 1, 11}, {LEVEL_LASER, 1, 65336},
        {LEVEL_LASER, 200, 65535}, {LEVEL_LASER, 201, 65535}, {LEVEL_LASER, 300, 65535}, {LEVEL_BACKGROUND, 40, 50},
    };
    for (const Case& c : cases) {
        ZOrderManager z;
        unsigned got = 0;
        for (int i = 0; i < c.requests; ++i) got = z.requestLevel(c.level);
        EXPECT_EQ(got, c.last) << c.level << " x" << c.requests;
        // Reading a level must not advance it: getLevel gives back what the last request returned.
        EXPECT_EQ(z.getLevel(c.level), got);
    }
    ZOrderManager z;
    EXPECT_EQ(z.getLevel(LEVEL_LASER), 65335);
    EXPECT_EQ(z.getLevel(LEVEL_MASK), 50);
}

TEST(ZOrderManager, SetLevelKeepsOnlyTheFourLevels)
{
    ZOrderManager z;
    z.setLevel(LEVEL_MASK, 77);
    // 11 and 0 name no level, so these calls must leave the other three counters at their start
    // values.
    z.setLevel(11, 5);
    z.setLevel(0, 5);
    EXPECT_EQ(z.getLevel(LEVEL_MASK), 77);
    EXPECT_EQ(z.getLevel(LEVEL_BACKGROUND), 10);
    EXPECT_EQ(z.getLevel(LEVEL_BRUSH), 1010);
    EXPECT_EQ(z.getLevel(LEVEL_LASER), 65335);
}

// The path base keeps its configuration and rewinds its result by copying a saved one.
TEST(PathEffectsBase, ResultIsCopiedAsAWhole)
{
    IPathEffects path;
    EXPECT_EQ(path.getResult().vertexCount, 0);
    IPathEffects::Result saved;
    saved.vertexCount = 12;
    saved.widths[3] = 2.5f;
    saved.points[1] = glm::vec3(1, 2, 3);
    saved.midWidth = 4;
    path.setResult(saved);
    // Changed after the hand-over to show that the path holds its own copy: its count must stay
    // 12.
    saved.vertexCount = 0;
    EXPECT_EQ(path.getResult().vertexCount, 12);
    EXPECT_EQ(path.getResult().widths[3], 2.5f);
    EXPECT_EQ(path.getResult().points[1].y, 2);
    EXPECT_EQ(path.getResult().midWidth, 4);
    // getPathConfig gives access to the stored configuration, so a write through it shows in the
    // next call.
    path.getPathConfig().width = 3;
    EXPECT_EQ(path.getPathConfig().width, 3);
}

// A builder without a world makes nothing.
TEST(RecordingBuilder, WithoutAWorldEveryFactoryGivesNull)
{
    test::CallLog log;
    test::RecordingBuilder b(log);
    b.world = nullptr;
    PathConfig config;
    MagicBrushParams params;
    ZOrderManager z;
    EXPECT_EQ(b.getWorld(), nullptr);
    EXPECT_EQ(b.newPathEffects(config), nullptr);
    EXPECT_EQ(b.newGraphicsShape2d(), nullptr);
    EXPECT_EQ(b.newGraphicsText(), nullptr);
    EXPECT_EQ(b.newArtBrush(1), nullptr);
    EXPECT_EQ(b.newBrushTimer(), nullptr);
    EXPECT_EQ(b.newIceSnow(&z), nullptr);
    EXPECT_EQ(b.newPeachBlossom(&z), nullptr);
    EXPECT_EQ(b.newRainbow(&z), nullptr);
    EXPECT_EQ(b.newSmileBrush(1), nullptr);
    EXPECT_EQ(b.newMagicBrush(params), nullptr);
    EXPECT_EQ(b.newDazzlingBrush(&z, 1, 2, 3, true), nullptr);
    EXPECT_EQ(b.newEraserEffect(), nullptr);
    EXPECT_EQ(b.newScreenShot(), nullptr);
    EXPECT_EQ(log.made, 0);
}
