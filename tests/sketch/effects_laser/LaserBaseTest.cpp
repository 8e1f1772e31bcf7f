// The laser's pointer logic with a probe look, its timers stepped by the world's script system
// with frame times chosen by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/effects/laser/LaserBase.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace {

class ProbeLaser : public effects::LaserBase {
public:
    ProbeLaser(gfx::World* world, effects::ZOrderManager* z) : LaserBase(world, z) {}
    void setVisible(bool v) override { log.push_back(std::string("visible ") + (v ? "1" : "0")); }
    void onHeadEffect(bool show, float x, float y) override
    {
        log.push_back(std::string("head ") + (show ? "1 " : "0 ") + num(x) + " " + num(y));
        head = show;
    }
    void onTouchDown(float x, float y, int) override { log.push_back("down " + num(x) + " " + num(y)); }
    void onTouchMove(float x, float y, int) override { log.push_back("move " + num(x) + " " + num(y)); }
    void onTouchUp(float x, float y, int) override { log.push_back("up " + num(x) + " " + num(y)); }
    uint16_t z(int offset) const { return laserZOrder(offset); }
    static std::string num(float v) { return std::to_string(static_cast<int>(v)); }

    std::vector<std::string> log;
    bool head = false;
};

class LaserBaseTest : public ::testing::Test {
protected:
    void SetUp() override { world = gfx::World::newWorld(); }
    void TearDown() override { delete world; }
    // Steps of 62.5 ms, exact in binary, as the world's script system would run them.
    void run(float ms)
    {
        for (float t = 0; t < ms; t += 62.5f) scripts.update(world->getDB(), 0.0625f);
    }
    std::vector<std::string> take(ProbeLaser& laser)
    {
        std::vector<std::string> out;
        out.swap(laser.log);
        return out;
    }
    using Log = std::vector<std::string>;

    gfx::World* world = nullptr;
    gfx::ScriptSystem scripts;
    effects::ZOrderManager zOrders;
};

TEST_F(LaserBaseTest, PressStartsWithTheHeadOffAndARestShowsItAfterTheStayTimeOut)
{
    ProbeLaser laser(world, &zOrders);
    run(5000);
    EXPECT_TRUE(laser.log.empty()) << "nothing runs before the first press";
    laser.touchDown(10, 20, 0);
    EXPECT_EQ(take(laser), (Log{"head 0 10 20", "down 10 20"}));
    run(187.5f);
    EXPECT_TRUE(laser.log.empty());
    run(62.5f);
    EXPECT_EQ(take(laser), (Log{"head 1 10 20"}));
}

TEST_F(LaserBaseTest, MoveSpeedDecidesTheHead)
{
    struct Case {
        const char* name;
        float dx;
        int dt;
        bool head;
    };
    const Case cases[] = {
        {"fast", 30, 10, false},
        {"slow", 1, 100, true},
        {"exactly 0.02 px/ms is not slower", 2, 100, false},
        {"just below 0.02 px/ms", 1.99f, 100, true},
        {"dt 0 after a move", 5, 0, false},
        {"dt 0 without a move", 0, 0, false},
    };
    for (const Case& c : cases) {
        ProbeLaser laser(world, &zOrders);
        laser.touchDown(100, 100, 0);
        laser.touchMove(100 + c.dx, 100, c.dt);
        Log log = take(laser);
        ASSERT_EQ(log.size(), 5u) << c.name;
        EXPECT_EQ(log[2], "visible 1") << c.name;
        EXPECT_EQ(laser.head, c.head) << c.name;
        EXPECT_EQ(log[4].substr(0, 4), "move") << c.name;
        // A fast move re-arms the stay timer; a slow one stopped it.
        run(250);
        Log later = take(laser);
        if (c.head)
            EXPECT_TRUE(later.empty()) << c.name;
        else
            EXPECT_EQ(later, (Log{"head 1 " + ProbeLaser::num(100 + c.dx) + " 100"})) << c.name;
    }
}

TEST_F(LaserBaseTest, ReleaseShowsTheHeadUntilTheTouchUpTimeOut)
{
    ProbeLaser laser(world, &zOrders);
    laser.touchDown(10, 10, 0);
    laser.touchMove(50, 10, 10);
    take(laser);
    laser.touchUp(90, 10, 10);
    EXPECT_EQ(take(laser), (Log{"visible 1", "head 1 90 10", "up 90 10"}));
    run(937.5f);
    EXPECT_TRUE(laser.log.empty());
    run(62.5f);
    // The last press or move point, not the release point.
    EXPECT_EQ(take(laser), (Log{"head 0 50 10"}));
    run(10000);
    EXPECT_TRUE(laser.log.empty()) << "released, the idle hide does not run";

    // The next press starts with the head off even while a release left it on.
    laser.touchUp(60, 10, 10);
    laser.touchDown(70, 10, 0);
    EXPECT_EQ(take(laser).back(), "down 70 10");
    EXPECT_FALSE(laser.head);
}

TEST_F(LaserBaseTest, ATouchUpTimeOutOfZeroKeepsTheHeadOnUntilThePress)
{
    ProbeLaser laser(world, &zOrders);
    laser.setTouchUpTimeOut(0);
    laser.touchDown(10, 10, 0);
    laser.touchUp(10, 10, 50);
    EXPECT_TRUE(laser.head);
    run(60000);
    EXPECT_TRUE(laser.head);
    laser.touchDown(10, 10, 0);
    EXPECT_FALSE(laser.head);
}

TEST_F(LaserBaseTest, APressedPointerWithoutMovesIsHiddenUntilItMovesOrIsReleased)
{
    ProbeLaser laser(world, &zOrders);
    laser.setStayTimeOut(100000);  // only the idle timer counts here
    laser.touchDown(10, 10, 0);
    take(laser);
    run(4437.5f);
    EXPECT_FALSE(laser.getTouchMoveTimeOut());
    run(62.5f);
    EXPECT_TRUE(laser.getTouchMoveTimeOut());
    EXPECT_EQ(take(laser), (Log{"visible 0"}));

    laser.touchMove(40, 10, 10);
    EXPECT_FALSE(laser.getTouchMoveTimeOut());
    EXPECT_EQ(take(laser)[0], "visible 1");
    // Every move restarts the idle count from zero.
    run(4437.5f);
    laser.touchMove(80, 10, 10);
    run(4437.5f);
    EXPECT_FALSE(laser.getTouchMoveTimeOut());
    run(62.5f);
    EXPECT_TRUE(laser.getTouchMoveTimeOut());

    // Release after the idle hide shows the laser again.
    take(laser);
    laser.touchUp(80, 10, 10);
    EXPECT_EQ(take(laser)[0], "visible 1");
    EXPECT_FALSE(laser.getTouchMoveTimeOut());
}

TEST_F(LaserBaseTest, TheStayTimeOutTakesEffectAtTheNextPress)
{
    ProbeLaser laser(world, &zOrders);
    laser.touchDown(0, 0, 0);
    laser.setStayTimeOut(500);
    take(laser);
    run(250);
    EXPECT_EQ(take(laser).size(), 1u) << "this press still counts 250 ms";
    laser.touchDown(0, 0, 0);
    take(laser);
    run(437.5f);
    EXPECT_TRUE(laser.log.empty());
    run(62.5f);
    EXPECT_EQ(take(laser).size(), 1u);
}

TEST_F(LaserBaseTest, ZOrdersSitAboveTheLaserCounterAndStopAt65535)
{
    ProbeLaser laser(world, &zOrders);
    EXPECT_EQ(laser.z(0), 65335);
    EXPECT_EQ(laser.z(17), 65352);
    for (int i = 0; i < 190; ++i) zOrders.requestLevel(effects::LEVEL_LASER);
    EXPECT_EQ(laser.z(9), 65534);
    EXPECT_EQ(laser.z(17), 65535) << "a wrapped value would draw the laser under the page";
}

TEST_F(LaserBaseTest, DeletionGivesBackTimersComponentsAndEntitiesAndNoTimerFiresAfterwards)
{
    gfx::DB* db = world->getDB();
    const uint32_t scriptsBefore = db->getScriptTable()->count();
    const uint32_t before = world->newEntity() & 0xFFFFFFu;
    auto* laser = new ProbeLaser(world, &zOrders);
    EXPECT_EQ(db->getScriptTable()->count(), scriptsBefore + 2);
    laser->touchDown(10, 10, 0);  // both timers running
    delete laser;
    EXPECT_EQ(db->getScriptTable()->count(), scriptsBefore);
    run(10000);
    // Both entity ids came back: the next two entities reuse their indices.
    EXPECT_LE(world->newEntity() & 0xFFFFFFu, before + 2);
    EXPECT_LE(world->newEntity() & 0xFFFFFFu, before + 2);
}

}  // namespace
