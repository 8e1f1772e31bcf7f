// Tweens, flipbooks, sprite quads and the easing helpers, without a GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/anim/AnimationSystem.h"
#include "graphics/engine/util/Ease.h"
#include "HangWatchdog.h"

using namespace gfx;
using namespace gfx::anim;

namespace {

// Steps the animation and quad-building code by hand with fixed time steps and checks the results
// against numbers worked out beforehand. The tween tests share a small fixture that joins a table
// to an engine: a tween is added, started with forward or reverse, and then moves with each engine
// update. The flipbook test sends components of a DB through the animation system, which writes
// the shown texture and size into the sprite of the same entity. The sprite and part tests fill
// plain vertex arrays, four vertices to a quad, and the easing test compares curve values.
struct Tweens {
    tween::TweenTable table{16};
    tween::TweenEngine engine;
    // The engine works on this object's own table by address, so a Tweens has to stay where it was
    // built.
    Tweens() { engine.setTable(&table); }
    // With the default repeat of -1 a tween makes a single pass, and -2 makes it endless. The new
    // tween stays idle in state 0 until forward() or reverse() is called.
    tween::TweenComp* add(uint32_t e, float duration, int repeat = -1, tween::LoopType loop = tween::Restart)
    {
        tween::TweenComp* c = table.newComp(e);
        c->setDuration(duration);
        c->setRepeat(repeat, loop);
        return c;
    }
};

}  // namespace

TEST(Tween, OnePassForwardAndReversed)
{
    for (bool reversed : {false, true}) {
        Tweens t;
        tween::TweenComp* c = t.add(1, 0.5f);
        std::vector<float> values;
        int ends = 0;
        c->setUpdateCallback([&](bool, float v) { values.push_back(v); });
        c->setEndCallback([&](bool) { ++ends; });
        reversed ? c->reverse() : c->forward();
        // Progress goes 0.4, 0.8, then 1.2, which is held at 1 and ends the pass. The fourth
        // update finds the tween finished and makes no call, hence three values and one end.
        // Reversed, the values are 0.6, 0.2 and 0.
        for (int i = 0; i < 4; ++i) t.engine.update(0.2f);
        ASSERT_EQ(values.size(), 3u);
        const float want[3] = {0.4f, 0.8f, 1.0f};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], reversed ? 1 - want[i] : want[i], 1e-5) << i;
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(c->getState(), 2);
    }
}

TEST(Tween, RepeatsReverseStopAndZeroDuration)
{
    Tweens t;
    tween::TweenComp* endless = t.add(1, 0.4f, -2, tween::PingPong);
    endless->forward();
    t.engine.update(0.5f);  // 1.25 durations
    EXPECT_EQ(endless->repeated, 1);
    EXPECT_NEAR(endless->value, 0.75f, 1e-5);  // progress 0.25, the second pass runs back
    // What ran past the end of the first pass is carried into the value, while elapsed reads 0
    // right after the wrap.
    EXPECT_EQ(endless->elapsed, 0.0f);
    EXPECT_EQ(endless->getState(), 1);

    tween::TweenComp* turn = t.add(2, 1.0f);
    turn->forward();
    t.engine.update(0.3f);
    // Turning a running tween goes on from where it is: 0.3 forward and 0.1 back leave 0.2. It
    // doesn't jump to the far end, as reversing a fresh tween does.
    turn->reverse();
    t.engine.update(0.1f);
    EXPECT_NEAR(turn->value, 0.2f, 1e-5);

    int calls = 0;
    tween::TweenComp* stopped = t.add(3, 1.0f);
    stopped->setUpdateCallback([&](bool, float) { ++calls; });
    stopped->setEndCallback([&](bool) { ++calls; });
    stopped->forward();
    t.engine.update(0.5f);
    // Stopping makes no end call and silences later updates, so the one call counted is the update
    // at 0.5. A later forward() begins again from 0, giving 0.25 and not 0.75.
    stopped->stop();
    t.engine.update(0.5f);
    EXPECT_EQ(calls, 1);
    stopped->forward();
    t.engine.update(0.25f);
    EXPECT_NEAR(stopped->value, 0.25f, 1e-5);

    // No duration: done in the first update with 1 and one end call, not an endless loop.
    int ends = 0;
    for (float duration : {0.0f, -1.0f}) {
        // The ids come from the duration: 0 gives entity 10 and -1 gives entity 11. The endless
        // repeat of -2 must not keep either of them running.
        tween::TweenComp* zero = t.add(10 + static_cast<uint32_t>(-duration), duration, -2);
        zero->setEndCallback([&](bool) { ++ends; });
        zero->forward();
    }
    t.engine.update(0.1f);
    t.engine.update(0.1f);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(t.table.comp(10)->value, 1.0f);
}

TEST(Tween, TinyDurationStillWraps)
{
    // Progress far past a float's step of 1 (infinite for the smallest duration), and past the
    // int range of the repeat count: the update comes back, endless tweens go on and a counted
    // one finishes.
    struct Case {
        float duration;
        int repeat;
        int state;
    };
    // A step of 0.016 over 1e-10 is a progress of 1.6e8, where neighbouring floats lie 16 apart,
    // so taking away 1 at a time would change nothing. Over 1e-12 it is 1.6e10, past the int
    // range, and the three repeats are used up at once: state 2, while the endless ones stay in
    // state 1.
    const Case cases[] = {{1e-10f, -2, 1}, {1e-30f, -2, 1}, {1e-45f, -2, 1}, {1e-12f, 3, 2}};
    Tweens t;
    uint32_t e = 0;
    for (const Case& c : cases) t.add(++e, c.duration, c.repeat)->forward();
    {
        zuv::test::HangWatchdog dog(std::chrono::seconds(10), "two updates of tiny-duration tweens");
        t.engine.update(0.016f);
        t.engine.update(0.016f);
    }
    e = 0;
    for (const Case& c : cases) {
        const tween::TweenComp* tw = t.table.comp(++e);
        EXPECT_EQ(tw->getState(), c.state) << c.duration;
        if (c.state == 1) {
            // Written as two comparisons so that a NaN fails as well, since both are false for it.
            EXPECT_TRUE(tw->value >= 0 && tw->value < 1) << c.duration << " gave " << tw->value;
        }
    }
}

TEST(Tween, ChainedFromACallbackRunsThisFrameOnlyWhenLater)
{
    Tweens t;
    tween::TweenComp* early = t.add(1, 1.0f);  // before the trigger in the table
    tween::TweenComp* trigger = t.add(2, 1.0f);
    tween::TweenComp* late = t.add(3, 1.0f);
    trigger->setUpdateCallback([&](bool, float) {
        // The callback runs on each update of the trigger, so the state check makes it start the
        // others just once.
        if (early->getState() == 0) early->forward();
        if (late->getState() == 0) late->forward();
    });
    trigger->forward();
    t.engine.update(0.25f);
    // The engine goes through the table in order: the later tween is reached after the callback in
    // the same update and gets the full 0.25, while the earlier one has been passed already and
    // first moves in the next update.
    EXPECT_NEAR(late->value, 0.25f, 1e-5);
    EXPECT_EQ(early->elapsed, 0.0f);
    t.engine.update(0.25f);
    EXPECT_NEAR(early->value, 0.25f, 1e-5);
}

TEST(Flipbook, StepsLoopsAndRefusals)
{
    DB db;
    db.init();
    AnimationSystem* system = AnimationSystem::newAnimationSystem();
    frame::SpriteEngine* engine = system->getSpriteEngine();
    Tex2d tex[5];
    Tex2d* frames[5];
    for (int i = 0; i < 5; ++i) {
        // The widths 10 to 50 all differ, so the size check below can tell the frames apart.
        // Sprites are given these very pointers, so the textures must outlive their use.
        tex[i].id = i + 1;
        tex[i].width = 10 * (i + 1);
        tex[i].height = 5;
        frames[i] = &tex[i];
    }
    EXPECT_TRUE(engine->newAnimation("walk", frames, 4));
    // A repeated name still returns true but doesn't replace the first animation. Its frame takes
    // a place in the engine's list all the same, which puts "still" at index 5.
    EXPECT_TRUE(engine->newAnimation("walk", frames + 4, 1));  // the first one keeps the name
    EXPECT_TRUE(engine->newAnimation("still", frames + 4, 1));
    EXPECT_FALSE(engine->newAnimation("empty", frames, 0));

    // Mode 0 wraps round at the end and mode 1 turns back there. The list holds the frame expected
    // after each update, and its length sets how many updates are made. Backwards starts from the
    // last frame: with four frames the first step shows 2, not 3.
    struct Case {
        const char* name;
        bool loop;
        int mode;
        bool backwards;
        float interval, dt;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"walk", true, 1, false, 0.1f, 0.15f, {1, 2, 3, 2, 1, 0, 1}},
        {"walk", true, 0, false, 0.0f, 0.01f, {1, 2, 3, 0, 1}},     // interval 0: every update
        {"walk", true, 0, true, 0.1f, 0.15f, {2, 1, 0, 3, 2}},      // backwards
        {"walk", true, 0, false, 0.1f, 5.0f, {1, 2, 3, 0}},         // one step however long
        {"walk", true, 0, false, 0.0f, 0.0f, {0, 0, 0}},            // dt 0 never steps
        {"still", true, 1, false, 0.0f, 0.1f, {0, 0, 0}},           // one-frame ping-pong
    };
    uint32_t entity = 1;
    for (const Case& c : cases) {
        const uint32_t e = entity++;
        db.getSpriteTable()->newComp(e);
        frame::FlipbookComp* f = db.getFlipbookTable()->newComp(e);
        f->name = c.name;
        f->loop = c.loop;
        f->mode = c.mode;
        f->backwards = c.backwards;
        f->interval = c.interval;
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            system->update(&db, c.dt);
            seen.push_back(db.getFlipbookTable()->comp(e)->frame);
        }
        EXPECT_EQ(seen, c.frames) << c.name << " mode " << c.mode << " backwards " << c.backwards;
        SpriteComp* s = db.getSpriteTable()->comp(e);
        // The engine's frame list: walk 0-3, the second walk and still both show texture 4.
        const int shown = std::min(db.getFlipbookTable()->comp(e)->frameIndex, 4);
        EXPECT_EQ(s->getSprite(), frames[shown]);
        EXPECT_EQ(s->getSize().width, tex[shown].width);  // the size follows the frame
        // Without this, the flipbooks of earlier cases would go on being stepped by the updates of
        // later ones.
        db.getFlipbookTable()->deleteComp(e);
    }
    delete system;
}

TEST(Sprite, QuadGravityRotationAndFlips)
{
    SpriteTable table(4);
    SpriteComp* s = table.newComp(1);
    EXPECT_EQ(s->getColor(), 0xFFFFFFFFu);
    Tex2d tex;
    tex.id = 7;
    tex.width = 20;
    tex.height = 10;
    // The region is start u, start v, end u, end v. The first vertex takes the start pair and the
    // third, opposite it, the end pair.
    tex.region[0] = 0.25f, tex.region[1] = 0.5f, tex.region[2] = 0.75f, tex.region[3] = 1.0f;
    s->setSprite(&tex);
    EXPECT_EQ(s->getBatchId(), 7);
    Transform t;
    t.reset();
    t.setPosition({100, 50});
    PosTexColorVertex q[4];
    // The 20 x 10 sprite reaches 10 and 5 to each side of (100, 50), so its corners are (90, 45)
    // and (110, 55).
    fillSpriteQuad(*s, &t, q);  // gravity (0.5, 0.5): centred on the position
    EXPECT_FLOAT_EQ(q[0].x, 90);
    EXPECT_FLOAT_EQ(q[0].y, 45);
    EXPECT_FLOAT_EQ(q[2].x, 110);
    EXPECT_FLOAT_EQ(q[2].y, 55);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[2].v, 1.0f);

    s->setGravity({0, 0});
    t.setRotation(math::toRad(90), {0, 0});
    fillSpriteQuad(*s, &t, q);  // the first corner on the position, turned about it
    EXPECT_NEAR(q[0].x, 100, 1e-4);
    EXPECT_NEAR(q[0].y, 50, 1e-4);
    EXPECT_NEAR(q[1].x, 100, 1e-4);  // (20, 0) turns to (0, 20)
    EXPECT_NEAR(q[1].y, 70, 1e-4);

    // The first flag exchanges the v coordinates and leaves u alone; the second exchanges u. The
    // corners themselves stay in place.
    s->setFlip(true, false);
    fillSpriteQuad(*s, nullptr, q);  // no transform: the identity
    EXPECT_FLOAT_EQ(q[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[1].x, 20);
    s->setFlip(false, true);
    fillSpriteQuad(*s, nullptr, q);
    EXPECT_FLOAT_EQ(q[0].u, 0.75f);

    s->setSize({0, 0});
    fillSpriteQuad(*s, nullptr, q);
    EXPECT_FLOAT_EQ(q[3].x, q[0].x);
}

TEST(Ease, UnitBezierAndLerps)
{
    const double curves[][4] = {{0, 0, 1, 1}, {0.25, 0.1, 0.25, 1}, {0.42, 0, 1, 1}, {0.1, 0.9, 0.2, 1.5}};
    for (const auto& c : curves) {
        const math::UnitBezier b(c[0], c[1], c[2], c[3]);
        for (double t : {0.1, 0.37, 0.5, 0.9}) {
            // Taking x from a known t gives the expected y without a closed formula. It works
            // because the x control values lie within 0 to 1, so x never runs back and each x
            // belongs to one t.
            const double x = b.sampleCurveX(t);
            EXPECT_NEAR(b.solve(x, 1e-7), b.sampleCurveY(t), 1e-5) << c[0] << " " << t;
        }
    }
    EXPECT_NEAR(math::UnitBezier(0.25, 0.1, 0.25, 1).solve(0.5, 1e-6), 0.8024, 1e-3);
    math::ease::Bezier bezier;
    bezier.init(0.42, 0, 0.58, 1, 1e-6);
    const auto fn = bezier.createFunction();
    // The control points (0.42, 0) and (0.58, 1) mirror each other about the middle, so 0.5 must
    // map to itself.
    EXPECT_NEAR(fn(0.5), 0.5, 1e-5);
    // Here the four numbers are the control values of a one-dimensional cubic: 3 * 0.125 * 1 twice
    // gives 0.75.
    EXPECT_NEAR(math::ease::Bezier::cubic(0.5f, 0, 1, 1, 0), 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(math::f32lerp(1.0f, 0.6f, 0.5f), 0.8f);
    EXPECT_FLOAT_EQ(math::vec2lerp({0.67f, 0.67f}, {1, 1}, 1).x, 1.0f);
    EXPECT_FLOAT_EQ(math::toRad(180), 3.14159265f);
}

// A peer's stamp may lie, or be sized, past the int range: its quad stays a small square on its
// own side, not one wrapped across the view.
TEST(PartSprite, FarPartsKeepTheirQuadOnTheirSide)
{
    PartSpriteTable table(1);
    PartSpriteComp* c = table.newComp(1);
    // Positions and half widths are each held to 2^29, so their sum is at most 2^30 and still fits
    // an int. The usual half width of 25 is kept around a held position.
    const struct {
        float x, width;
        int left, right;
    } rows[] = {
        {3e9f, 50, (1 << 29) - 25, (1 << 29) + 25},
        {-1e10f, 50, -(1 << 29) - 25, -(1 << 29) + 25},
        {0, 1e10f, -(1 << 29), 1 << 29},
    };
    for (const auto& r : rows) c->addPartSprite({r.x, 100, r.width, 50, 0, 0, 1, 1});
    PosTexColorVertex q[12];
    fillPartQuads(*c, 3, q);
    for (int i = 0; i < 3; ++i) {
        // Vertices hold floats, which can't represent these corners exactly: 2^29 - 25 becomes
        // 2^29 - 32. The expected value goes through the same cast to be rounded alike.
        EXPECT_EQ(q[4 * i].x, static_cast<float>(rows[i].left)) << i;
        EXPECT_EQ(q[4 * i + 1].x, static_cast<float>(rows[i].right)) << i;
        EXPECT_EQ(q[4 * i].y, 75) << i;
    }
}

TEST(PartSprite, IntegerCornersSmileRegionsAndBigStrokes)
{
    PartSpriteTable table(4);
    PartSpriteComp* c = table.newComp(1);
    c->setColor(0xFF00FF00u);
    c->addPartSprite({10.7f, 20.2f, 5, 5, 0, 1, 1.0f / 3, 0});  // a smile region: start v 1, end v 0
    c->addPartSprite({-3.5f, 0, 4, 6, 0, 0, 1, 1});
    PosTexColorVertex q[8];
    fillPartQuads(*c, 2, q);
    // The centre is cut to whole pixels and the size halved as an integer: 10.7 becomes 10, 5 / 2
    // is 2, so x runs from 8 to 12.
    EXPECT_EQ(q[0].x, 8);
    EXPECT_EQ(q[0].y, 18);
    EXPECT_EQ(q[2].x, 12);  // an odd size 5 covers 4
    EXPECT_EQ(q[2].y, 22);
    EXPECT_EQ(q[0].v, 0.0f);  // the smaller corner takes end v
    EXPECT_EQ(q[3].v, 1.0f);
    EXPECT_EQ(q[1].u, 1.0f / 3);
    EXPECT_EQ(q[0].color, 0xFF00FF00u);
    EXPECT_EQ(q[4].x, -5);  // -3 - 2: truncated toward zero
    EXPECT_EQ(q[6].y, 3);

    // 8192 parts or more are drawn alone; the small stroke after it gets its own batch.
    PartSpriteComp* big = table.newComp(2);
    for (int i = 0; i < 9000; ++i) big->addPartSprite({1, 1, 2, 2, 0, 0, 1, 1});
    ShareContext share;
    BatchContext2 context(new PartSpriteBatchObject(), MeshRender::makeLayout(), &share, nullptr);
    big->setStable(STABLE_NONE);
    // The keys are equal and the second number is the table position, so the big stroke at
    // position 1 comes first and the small one at 0 follows.
    std::vector<SortObject> objects{{0, 1}, {0, 0}};
    batch_helper2<PartSpriteTable, PartSpriteComp>(&table, nullptr, nullptr, &context, objects, 0, 2);
    ASSERT_EQ(context.buildList().size(), 2u);
    // Each part has 4 vertices and 6 indices, so 9000 parts make 36000 and 54000.
    EXPECT_EQ(context.buildList()[0].vertexCount, 36000u);
    EXPECT_TRUE(context.buildList()[0].isBigMesh());
    EXPECT_EQ(context.buildList()[0].mesh.indexCount, 54000u);
    EXPECT_EQ(context.buildList()[1].vertexCount, 8u);
    context.draw(nullptr);
    // The first swap moves the drawn groups to the cache; the second, with nothing having taken
    // them over, lets them go and hands their buffers back.
    context.swap();
    context.swap();

    PartSpriteComp* empty = table.newComp(3);
    PartSpriteBatchObject drawer;
    drawer.init(empty, nullptr);
    EXPECT_EQ(drawer.vertexCount(), 0u);
    table.deleteComp(1);  // the last component moves into the slot, parts and all
    // Components are looked up by entity again here, because the move means that pointers taken
    // before the delete may now show another entity's component.
    EXPECT_EQ(table.comp(3)->getPartSpriteCount(), 0u);
    EXPECT_EQ(table.comp(2)->getPartSpriteCount(), 9000u);
}
