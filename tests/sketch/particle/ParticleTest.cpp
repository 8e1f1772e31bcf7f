// Particle values, pools, channels and both simulators, with rand() seeded.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

namespace {

using namespace gfx::particle;

TEST(ParticleValues, RandomSourceAndVar)
{
    std::srand(7);
    EXPECT_EQ(Var(5, 0).random(), 5.0f);
    const int afterVar = std::rand();
    std::srand(7);
    std::rand();
    EXPECT_EQ(std::rand(), afterVar) << "a variance of 0 still consumes one rand()";

    float lo = 1, hi = -1;
    for (unsigned int s = 0; s < 200000; ++s) {
        unsigned int seed = s * 2654435761u;
        const float v = RANDOM_M11(&seed);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LT(hi, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const int a = random_int(1, 100), b = random_int(200, 300);
        EXPECT_TRUE(a >= 1 && a <= 99) << a;
        EXPECT_TRUE(b >= 200 && b <= 299) << b;
    }
    Range fade{{1, 0}, {0, 0}};
    const glm::vec2 r = fade.rangeInit(0.5f);
    EXPECT_FLOAT_EQ(r.x, 1);
    EXPECT_FLOAT_EQ(r.y, -0.5f);
    Range flat{{3, 1}, {3, 1}};
    std::srand(9);
    EXPECT_EQ(flat.rangeInit(1).y, 0.0f);
    const int afterFlat = std::rand();
    std::srand(9);
    std::rand();
    EXPECT_EQ(std::rand(), afterFlat) << "an end equal to the start is not drawn";
}

TEST(ParticleValues, ColourStops)
{
    PercentRange stops;
    EXPECT_EQ(stops.getPercentBase(0.3f), 0.0f);
    stops.addItem({1, 0});
    stops.addItem({0.5f, 0.5f});
    stops.addItem({0, 1});
    const float cases[][2] = {{0, 1}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1, 0}, {1.5f, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(stops.getPercentBase(c[0]), c[1]) << c[0];
    PercentRange late;
    late.addItem({0.8f, 0.2f});
    late.addItem({0, 1});
    EXPECT_FLOAT_EQ(late.getPercentBase(0.1f), 0.8f) << "below the first stop: its value, not 0/0";

    Config base;
    base.maxCount = 7;
    base.completeCallback = [] {};
    Config copy(&base);
    EXPECT_EQ(copy.maxCount, 7u);
    EXPECT_FALSE(copy.completeCallback);
}

TEST(ParticlePool, LayoutLookupAndBound)
{
    Pool pool(1024);
    pool.addChan(Life);
    pool.addChan(Position);
    pool.addChan(Speed);
    EXPECT_EQ(pool.field(Life), nullptr) << "nothing is found before layout";
    EXPECT_EQ(pool.calcSize(), 16384u);
    ASSERT_TRUE(pool.initialize());
    Block* life = pool.field(Life);
    ASSERT_TRUE(life);
    EXPECT_EQ(life->cap, 1024);
    EXPECT_EQ(life->stride, 4);
    EXPECT_EQ(pool.field(Position)->stride, 8);
    EXPECT_EQ(pool.field(Position)->data - life->data, 4096);
    EXPECT_EQ(pool.field(Speed)->data - life->data, 12288);
    EXPECT_EQ(pool.field(Velocity), nullptr);
    EXPECT_EQ(reinterpret_cast<float*>(life->data)[1023], 0.0f);

    // 300 million particles of five channels would wrap 32 bits: refused, the simulator stays idle.
    SizeRotAlphaConfig huge;
    huge.maxCount = 300000000;
    huge.life = {1, 0};
    SizeRotAlphaSimulator sim(&huge);
    sim.forceEmitting(10, 0);
    EXPECT_FALSE(sim.usable());
    EXPECT_EQ(sim.size(), 0u);
    sim.simulate(0.1f);
    std::vector<gfx::PosTexColorVertex> out(40);
    EXPECT_EQ(sim.visualize(out.data(), nullptr, 10), 0);
}

TEST(ParticlePool, ChannelOperations)
{
    std::vector<float> f(1024), rate(1024);
    Channel_f32 c(f.data(), 1024), r(rate.data(), 1024);
    c.setConst(1024, 1);
    c.sub(1024, -1);
    EXPECT_EQ(f[1023], 2);
    c.add(1024, 1);
    c.mul(1024, 2);
    EXPECT_EQ(f[0], 6);
    r.setConst(1024, 2);
    c.integrate(1024, r, 2, 0);
    EXPECT_EQ(f[500], 10);

    std::vector<glm::vec2> v(4), vr(4), dir(4);
    Channel_v2 cv(v.data(), 4), cr(vr.data(), 4), cd(dir.data(), 4);
    cv.setConst(4, 4, 8);
    cv.add(4, 4, 8);
    cr.setConst(4, 16, 32);
    cv.integrate(4, cr, 1.0f / 60);
    EXPECT_FLOAT_EQ(v[3].x, 8.266666f);
    EXPECT_FLOAT_EQ(v[3].y, 16.533333f);
    std::vector<float> acc(4, 5);
    Channel_f32 ca(acc.data(), 4);
    dir[1] = {3, 4};
    const glm::vec2 before = v[0];
    cv.radialIntegrate(4, cd, ca, 1);
    cv.tangentIntegrate(4, cd, ca, 1);
    EXPECT_EQ(v[0], before) << "a zero direction moves nothing";
    EXPECT_NEAR(v[1].x, 8 + 0.266666f + 3 + 4, 0.02f);

    Pool pool(10);
    pool.addChan(Life);
    pool.addChan(Position);
    ASSERT_TRUE(pool.initialize());
    Channel_f32 life(pool.field(Life));
    Channel_v2 pos(pool.field(Position));
    for (uint32_t i = 0; i < 10; ++i) {
        life[i] = static_cast<float>(i);
        pos[i] = {static_cast<float>(i), -static_cast<float>(i)};
    }
    pool.swap(3, 7);
    pool.swap(5, 5);
    EXPECT_EQ(life[3], 7);
    EXPECT_EQ(life[7], 7);
    EXPECT_EQ(pos[3].y, -7);
    EXPECT_EQ(life[5], 5);
    pool.rotate(2);
    EXPECT_EQ(life[0], 2);
    EXPECT_EQ(life[1], 7);
    EXPECT_EQ(pos[7].x, 9);
}

// Easing over a particle's life: the share of life gone goes through the easing; the colour form
// counts a life below 0 as none left, and neither clamps a life above its maximum.
TEST(ParticlePool, ChannelEase)
{
    struct Case {
        float life, maxLife;
        float value;   // eased from 10 to 20 by t*t
        float colour;  // red of colourAt(t*t) = t*t
    };
    const Case cases[] = {
        {2, 2, 10, 0}, {1, 2, 12.5f, 0.25f}, {0, 2, 20, 1}, {-1, 2, 32.5f, 1}, {3, 2, 12.5f, 0.25f},
    };
    const uint32_t n = std::size(cases);
    std::vector<float> life, maxLife, out(n);
    std::vector<glm::vec2> startEnd(n, glm::vec2(10, 20));
    std::vector<glm::vec4> colour(n);
    for (const Case& c : cases) {
        life.push_back(c.life);
        maxLife.push_back(c.maxLife);
    }
    const Channel_f32 lifeC(life.data(), n), maxC(maxLife.data(), n);
    auto square = [](double t) { return t * t; };
    Channel_f32(out.data(), n).ease(n, Channel_v2(startEnd.data(), n), lifeC, maxC, square);
    Channel_v4(colour.data(), n).ease(n, lifeC, maxC, square, [](float t) { return glm::vec4(t, 1 - t, 0, 1); });
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(out[i], cases[i].value) << i;
        EXPECT_FLOAT_EQ(colour[i].x, cases[i].colour) << i;
        EXPECT_FLOAT_EQ(colour[i].y, 1 - cases[i].colour) << i;
    }
}

SizeRotAlphaConfig flyer(uint32_t max, float rate, float duration)
{
    SizeRotAlphaConfig c;
    c.maxCount = max;
    c.rate = rate;
    c.duration = duration;
    c.life = {10, 0};
    c.size = {{4, 0}, {4, 0}};
    c.alpha = {{1, 0}, {1, 0}};
    return c;
}

TEST(ParticleSimulate, RateDurationAndFullPool)
{
    std::srand(1);
    SizeRotAlphaConfig c = flyer(100, 10, 1);
    SizeRotAlphaSimulator sim(&c);
    sim.initialize();
    sim.simulate(0.25f);
    EXPECT_EQ(sim.size(), 2u);
    EXPECT_NEAR(sim.accumulator(), 0.05f, 1e-6);
    sim.simulate(0.25f);
    sim.simulate(0.25f);
    sim.simulate(0.25f);  // elapsed exactly 1: still emits
    EXPECT_EQ(sim.size(), 10u);
    EXPECT_FALSE(sim.isComplete());
    sim.simulate(0.25f);
    EXPECT_EQ(sim.size(), 10u);
    EXPECT_TRUE(sim.isComplete());

    sim.start();
    sim.forceEmitting(89, 0);
    EXPECT_EQ(sim.size(), 99u);
    sim.simulate(0.11f);  // would emit one: the pool would be full, so none
    EXPECT_EQ(sim.size(), 99u);
    sim.stop();
    sim.forceEmitting(1, 0);
    EXPECT_EQ(sim.size(), 100u) << "forced emission ignores the stop and may fill the pool";
    sim.forceEmitting(1, 0);
    EXPECT_EQ(sim.size(), 100u);
    sim.reset();
    EXPECT_EQ(sim.size(), 0u);
    sim.simulate(0.5f);
    EXPECT_EQ(sim.size(), 0u) << "stopped";
    sim.start();
    sim.simulate(0.5f);
    EXPECT_GT(sim.size(), 0u);
}

// A step of hours (a stalled machine) on an endless emitter returns at once instead of spinning
// the render thread; it emits nothing the pool cannot take, and the next frames emit as before.
TEST(ParticleSimulate, HugeStepReturnsAndEmittingGoesOn)
{
    std::srand(1);
    SizeRotAlphaConfig c = flyer(100, 1000, 1e30f);
    SizeRotAlphaSimulator sim(&c);
    sim.initialize();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::thread worker([&sim, finished] {
        sim.simulate(1e5f);
        finished->set_value();
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "a step of 1e5 s did not return\n");
        std::_Exit(1);  // the worker spins for good: nothing after this could end
    }
    worker.join();
    EXPECT_EQ(sim.size(), 0u);
    EXPECT_LT(sim.accumulator(), 0.001f);
    sim.simulate(0.0105f);
    EXPECT_GE(sim.size(), 10u);
    EXPECT_LE(sim.size(), 11u);
}

TEST(ParticleSimulate, GcFillsHolesFromTheEnd)
{
    Pool pool(4);
    LifeController lc(&pool);
    pool.addChan(Position);
    ASSERT_TRUE(pool.initialize());
    ASSERT_TRUE(lc.initialize(&pool));
    Channel_v2 pos(pool.field(Position));
    const float lives[] = {-1, 0.5f, -1, 0.7f};
    for (uint32_t i = 0; i < 4; ++i) {
        lc.m_life[i] = lives[i];
        pos[i] = {static_cast<float>(i), 0};
    }
    lc.m_alive = 4;
    EXPECT_EQ(lc.gc(&pool), 2u);
    EXPECT_EQ(lc.m_alive, 2u);
    EXPECT_EQ(pos[0].x, 3);
    EXPECT_EQ(pos[1].x, 1);
}

// Particles of size 10 at (100, 50), coloured (1, 0.5, 0.25, 1), living 5 s.
SizeColorConfig quadsAt100x50()
{
    SizeColorConfig c;
    c.maxCount = 4;
    c.life = {5, 0};
    c.positionX = {100, 0};
    c.positionY = {50, 0};
    c.size = {{10, 0}, {10, 0}};
    c.red = {{1, 0}, {1, 0}};
    c.green = {{0.5f, 0}, {0.5f, 0}};
    c.blue = {{0.25f, 0}, {0.25f, 0}};
    c.alpha = {{1, 0}, {1, 0}};
    return c;
}

TEST(ParticleSimulate, QuadsColourAndBound)
{
    SizeColorConfig c = quadsAt100x50();
    SizeColorSimulate sim(&c);
    sim.forceEmitting(1, 0);
    std::vector<gfx::PosTexColorVertex> v(4);
    ASSERT_EQ(sim.visualize(v.data(), nullptr, 1), 1);
    const float want[4][2] = {{95, 55}, {105, 55}, {105, 45}, {95, 45}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, want[k][0]);
        EXPECT_FLOAT_EQ(v[k].y, want[k][1]);
        EXPECT_EQ(v[k].u, -2);
        EXPECT_EQ(v[k].v, -2);
    }
    EXPECT_EQ(v[0].color, 0xFF3F7FFFu);
    const geom::Rect b = sim.getBound();
    EXPECT_EQ(b.left, 95);
    EXPECT_EQ(b.top, 45);
    EXPECT_EQ(b.right, 105);
    EXPECT_EQ(b.bottom, 55);
    EXPECT_EQ(sim.visualize(v.data(), nullptr, 0), 0);
    EXPECT_EQ(sim.getBound().right, 105) << "count 0 keeps the bound";
    c.noAlpha = true;
    sim.visualize(v.data(), nullptr, 1);
    EXPECT_EQ(v[0].color, 0x003F7FFFu);
}

// A particle a peer's point put past the int range still bounds toward it (a cast gave a bound
// that left it out); one off a number gives no bound.
TEST(ParticleSimulate, FarParticlesBoundTowardThemselves)
{
    constexpr int kLimit = 1 << 29;
    const struct {
        float x, y;
        int left, right, top, bottom;
    } cases[] = {
        {3e9f, 50, kLimit - 1, kLimit, 45 - 495, 55 + 495},
        {-3e9f, 50, -kLimit, -kLimit + 1, 45 - 495, 55 + 495},
        {100, NAN, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SizeColorConfig c = quadsAt100x50();
        c.positionX = {k.x, 0};
        c.positionY = {k.y, 0};
        c.size = {{1000, 0}, {1000, 0}};
        SizeColorSimulate sim(&c);
        sim.forceEmitting(1, 0);
        std::vector<gfx::PosTexColorVertex> v(4);
        ASSERT_EQ(sim.visualize(v.data(), nullptr, 1), 1);
        const geom::Rect b = sim.getBound();
        EXPECT_EQ(b.left, k.left) << k.x << ", " << k.y;
        EXPECT_EQ(b.right, k.right) << k.x << ", " << k.y;
        EXPECT_EQ(b.top, k.top) << k.x << ", " << k.y;
        EXPECT_EQ(b.bottom, k.bottom) << k.x << ", " << k.y;
    }
}

// A turned particle keeps its square: the corners turn about its centre, which stays on its position.
TEST(ParticleSimulate, TurnedQuadsTurnAboutTheirCentre)
{
    SizeColorConfig c = quadsAt100x50();
    SizeColorSimulate sim(&c);
    sim.forceEmitting(1, 0);
    Channel_f32 rotation(sim.pool()->field(Rotation));
    rotation[0] = static_cast<float>(M_PI / 2);
    std::vector<gfx::PosTexColorVertex> v(4);
    ASSERT_EQ(sim.visualize(v.data(), nullptr, 1), 1);
    // The corners (0, 10), (10, 10), (10, 0), (0, 0) of the particle's own square, a quarter turn.
    const float want[4][2] = {{95, 45}, {95, 55}, {105, 55}, {105, 45}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[k].x, want[k][0], 1e-4) << k;
        EXPECT_NEAR(v[k].y, want[k][1], 1e-4) << k;
    }
}

TEST(ParticleSimulate, SizeColourStopsAndTimeOffset)
{
    SizeColorConfig c;
    c.maxCount = 8;
    c.life = {2, 0};
    c.size = {{8, 0}, {8, 0}};
    c.addColor(1, 0, 0, 1, 0);
    c.addColor(0, 1, 0, 1, 0.5f);
    c.addColor(0, 0, 1, 0, 1);
    SizeColorSimulate sim(&c);
    sim.forceEmitting(1, 0.5f);
    Channel_f32 life(sim.pool()->field(Life)), maxLife(sim.pool()->field(MaxLife)), size(sim.pool()->field(Size));
    EXPECT_FLOAT_EQ(life[0], 1.5f);
    EXPECT_FLOAT_EQ(maxLife[0], 2);
    EXPECT_FLOAT_EQ(size[0], 6);
    sim.simulate(0.5f);  // half its life gone
    Channel_v4 colour(sim.pool()->field(Color));
    EXPECT_FLOAT_EQ(colour[0].x, 0);
    EXPECT_FLOAT_EQ(colour[0].y, 1);
    EXPECT_FLOAT_EQ(colour[0].z, 0);
}

TEST(ParticleSimulate, FlyersMoveByTheirVelocity)
{
    SizeRotAlphaConfig c = flyer(10, 3, 100);
    c.speed = {10, 0};
    c.angle = {0, 0};
    SizeRotAlphaSimulator sim(&c);
    sim.initialize();
    sim.simulate(0.5f);  // emits one, already moved in the emitting step
    ASSERT_EQ(sim.size(), 1u);
    Channel_v2 pos(sim.pool()->field(Position));
    EXPECT_NEAR(pos[0].x, 5, 1e-5);
    EXPECT_NEAR(pos[0].y, 0, 1e-5);
    sim.simulate(0.5f);
    EXPECT_NEAR(pos[0].x, 10, 1e-5);
    EXPECT_NEAR(pos[0].y, 0, 1e-5);
}

}  // namespace

namespace {

// Records the bursts a path asks for: where, how many, at which time offset.
class Recorder : public gfx::particle::Emitter {
public:
    Recorder() { setEmitterConfig(&config); }
    void forceEmitting(int count, float offset) override
    {
        bursts.push_back({config.positionX.value, config.positionY.value, static_cast<float>(count), offset});
    }
    gfx::particle::Config config;
    std::vector<std::vector<float>> bursts;
};

TEST(PathEmitter, LinesSpaceBurstsByTheThreshold)
{
    Recorder r;
    r.setThreshold(10);
    r.setParticleCountPerInterpolation(3);
    r.moveTo(0, 0, 0);
    r.lineTo(5, 0, 16);
    EXPECT_TRUE(r.bursts.empty());
    EXPECT_EQ(r.getLastPoint(), glm::vec2(0, 0));
    r.lineTo(35, 0, 16);
    ASSERT_EQ(r.bursts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.bursts[i][0], 10.0f * (i + 1), 1e-4);
        EXPECT_EQ(r.bursts[i][2], 3);
    }
    EXPECT_EQ(r.getLastPoint(), glm::vec2(35, 0));
    EXPECT_EQ(r.config.positionX.value, 35);
}

// A line of a whole number of steps bursts at every step before its end, never at the end
// itself (where the next line starts counting).
TEST(PathEmitter, LinesOfWholeStepsBurstBeforeTheirEndOnly)
{
    for (int n : {2, 6, 7, 10, 13, 47}) {
        Recorder r;
        r.setThreshold(10);
        r.moveTo(0, 0, 0);
        r.lineTo(10.0f * static_cast<float>(n), 0, 16);
        ASSERT_EQ(r.bursts.size(), static_cast<size_t>(n - 1)) << n;
        EXPECT_NEAR(r.bursts.back()[0], 10.0f * static_cast<float>(n - 1), 1e-3) << n;
    }
}

TEST(PathEmitter, CurvesNeedFourPointsAndCarryTimeOffsets)
{
    Recorder r;
    r.setThreshold(10);
    r.moveTo(0, 0, 0);
    r.bezierTo(30, 0, 16);
    r.bezierTo(60, 0, 16);
    EXPECT_TRUE(r.bursts.empty());
    r.bezierTo(90, 0, 16);
    ASSERT_FALSE(r.bursts.empty());
    // Midpoint 15 to midpoint 75 along the axis: six thresholds of path.
    EXPECT_EQ(r.bursts.size(), 6u);
    EXPECT_NEAR(r.bursts.back()[0], 75, 1e-3);
    const float span = 48 / 1000.0f, dt = span / 6;
    EXPECT_NEAR(r.bursts.front()[3], span - dt, 1e-6);
    for (size_t i = 1; i < r.bursts.size(); ++i) EXPECT_LT(r.bursts[i][3], r.bursts[i - 1][3]);
    EXPECT_NEAR(r.bursts.back()[3], 0, 1e-6);
    r.bezierTo(120, 0, 16);
    EXPECT_EQ(r.bursts.size(), 6u) << "every second point completes a curve";
    r.bezierTo(150, 0, 16);
    EXPECT_GT(r.bursts.size(), 6u);
}

// A straight curve of a whole number of thresholds bursts once per threshold, the last at its end
// point with offset 0, however the steps round (ten steps of 0.1f sum past 1).
TEST(PathEmitter, CurvesOfWholeStepsBurstAtTheirEnd)
{
    for (int n : {2, 3, 6, 10, 20, 49}) {
        Recorder r;
        r.setThreshold(10);
        r.moveTo(0, 0, 0);
        // Midpoint 2.5·n to midpoint 12.5·n: n thresholds of path.
        for (int i = 1; i < 4; ++i) r.bezierTo(5.0f * static_cast<float>(n * i), 0, 16);
        ASSERT_EQ(r.bursts.size(), static_cast<size_t>(n)) << n;
        EXPECT_NEAR(r.bursts.back()[0], 12.5f * static_cast<float>(n), 1e-3) << n;
        EXPECT_NEAR(r.bursts.back()[3], 0, 1e-6) << n;
        EXPECT_EQ(r.getLastPoint().x, r.bursts.back()[0]) << n;
    }
}

// A peer's pointer may jump any distance: a line or a curve spreads at most a bounded number of
// bursts over it and ends (a curve step small enough would no longer move a float on).
TEST(PathEmitter, FarJumpsGiveABoundedNumberOfBursts)
{
    const size_t most = gfx::particle::Emitter::kMaxBurstsPerSegment;
    Recorder line;
    line.setThreshold(5);
    line.moveTo(0, 0, 0);
    line.lineTo(1e9f, 0, 16);
    EXPECT_LE(line.bursts.size(), most);
    EXPECT_GE(line.bursts.size(), most - 1);
    EXPECT_EQ(line.getLastPoint(), glm::vec2(1e9f, 0));
    Recorder curve;
    curve.setThreshold(5);
    curve.moveTo(0, 0, 0);
    for (float x : {0.0f, 1e9f, 2e9f, 3e9f}) curve.bezierTo(x, 0, 16);
    EXPECT_LE(curve.bursts.size(), most + 1);
    EXPECT_GE(curve.bursts.size(), most - 1);
}

// A received move carries the peer's time step as it came: one below 0 must not give the curve's
// particles a negative age (a life past the configured one, and a size scaled up with it).
TEST(PathEmitter, TimeStepsBelowZeroAgeNothing)
{
    // The press's step counts into the first curve as the curve points' do.
    for (bool atPress : {false, true})
        for (int dt : {-16, -2147483647 - 1}) {
            Recorder r;
            r.setThreshold(10);
            r.moveTo(0, 0, atPress ? dt : 0);
            for (float x : {30.0f, 60.0f, 90.0f, 120.0f, 150.0f}) r.bezierTo(x, 0, atPress ? 16 : dt);
            ASSERT_FALSE(r.bursts.empty()) << dt;
            // Nothing born before its time (within the curve's own rounding, far below a frame).
            for (const std::vector<float>& b : r.bursts) EXPECT_GT(b[3], -1e-6f) << dt << (atPress ? " at the press" : "");
        }
}

TEST(PathEmitter, ThresholdOfZeroEmitsNothing)
{
    for (float threshold : {0.0f, -3.0f}) {
        Recorder r;
        r.setThreshold(threshold);
        r.moveTo(0, 0, 0);
        r.lineTo(50, 0, 16);
        for (int i = 0; i < 4; ++i) r.bezierTo(10.0f * i, 5, 16);
        EXPECT_TRUE(r.bursts.empty()) << threshold;
    }
}

}  // namespace

namespace {

using gfx::ParticleComp;
using gfx::ParticleSimulateSystem;

constexpr float kStep = 0.0333333351f;

// A world without a window: its database and dirty area, and the particle system stepping it.
struct Systems {
    Systems() : world(gfx::World::newWorld()), system(ParticleSimulateSystem::newSimulationSystem()) {}
    ~Systems()
    {
        delete system;
        delete world;
    }
    ParticleComp* add(gfx::particle::Simulator* sim)
    {
        const uint32_t e = world->newEntity();
        ParticleComp* c = world->getDB()->getParticleSystemTable()->newComp(e);
        c->setSimulator(sim);
        return c;
    }
    void step(float dt) { system->update(world, world->getDB(), dt); }
    gfx::World* world;
    ParticleSimulateSystem* system;
};

TEST(ParticleSystem, WarmUpInThirtiethsOfASecondAndNoneAfterAForcedEmission)
{
    const struct {
        float warm;
        bool forcedFirst;
        float elapsed;
    } cases[] = {{0.1f, false, 3 * kStep}, {0.5f, false, 16 * kStep}, {0, false, 0}, {0.5f, true, 0}};
    for (const auto& k : cases) {
        Systems s;
        SizeRotAlphaConfig c = flyer(100, 0, 100);
        auto* sim = SizeRotAlphaSimulator::newSizeRotAlphaSimulator(&c);
        ParticleComp* comp = s.add(sim);
        comp->prewarm(k.warm);
        EXPECT_EQ(comp->warmTime(), k.warm);
        if (k.forcedFirst) sim->forceEmitting(1, 0);
        s.step(0);
        EXPECT_TRUE(comp->isInited());
        EXPECT_NEAR(sim->elapsed(), k.elapsed, 1e-6) << k.warm << (k.forcedFirst ? " forced first" : "");
        s.step(0.25f);
        EXPECT_NEAR(sim->elapsed(), k.elapsed + 0.25f, 1e-6) << "no second warm-up";
    }  // the table deletes the simulator still attached
}

TEST(ParticleSystem, AFinishedSystemReportsItsAreaAndCallsBackEveryFrameUntilRemoved)
{
    Systems s;
    SizeColorConfig c;
    c.maxCount = 4;
    c.duration = 0.5f;
    c.life = {100, 0};
    c.positionX = {20, 0};
    c.positionY = {30, 0};
    c.size = {{10, 0}, {10, 0}};
    int calls = 0;
    geom::Rect dirtyAtCall;
    c.completeCallback = [&] {
        ++calls;
        dirtyAtCall = s.world->getDirty();
    };
    auto* sim = SizeColorSimulate::newSizeColorSimulate(&c);
    ParticleComp* comp = s.add(sim);
    const uint32_t entity = comp->getEntity();
    sim->forceEmitting(1, 0);
    std::vector<gfx::PosTexColorVertex> quad(4);
    sim->visualize(quad.data(), nullptr, 1);  // the bound the last drawing left
    s.step(0.25f);
    s.step(0.25f);  // elapsed exactly the duration: not yet complete
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(comp->getBound().left, 15);
    s.step(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dirtyAtCall.left, 15);
    EXPECT_EQ(dirtyAtCall.top, 25);
    EXPECT_EQ(dirtyAtCall.right, 25);
    EXPECT_EQ(dirtyAtCall.bottom, 35);
    s.step(0.25f);
    EXPECT_EQ(calls, 2) << "every frame while the component stays";

    // The owner removes its system inside the callback, as the light particles do.
    gfx::ParticleTable* table = s.world->getDB()->getParticleSystemTable();
    c.completeCallback = [&] {
        ++calls;
        delete table->comp(entity)->getSimulator();
        table->deleteComp(entity);
    };
    s.step(0.25f);
    s.step(0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(table->count(), 0u);
}

TEST(ParticleSystem, ComponentsWithoutSimulatorAndDetachedConfigurations)
{
    Systems s;
    s.add(nullptr)->setVisible(true);
    auto* c = new SizeRotAlphaConfig(flyer(50, 20, 100));
    c->speed = {10, 0};
    auto* sim = SizeRotAlphaSimulator::newSizeRotAlphaSimulator(c);
    ParticleComp* comp = s.add(sim);
    comp->stop();
    comp->start();
    s.step(0.25f);
    ASSERT_GT(sim->size(), 0u);
    // The effect detaches its configuration before deleting it; the frame still steps the system.
    sim->setConfig(nullptr);
    delete c;
    s.step(0.25f);
    sim->forceEmitting(3, 0);
    std::vector<gfx::PosTexColorVertex> quads(4 * 50);
    EXPECT_GT(sim->visualize(quads.data(), nullptr, 50), 0);
    sim->notifyCompleted();
    s.step(20);
    EXPECT_EQ(sim->size(), 0u) << "the live ones age and go, nothing new comes";
    ParticleComp bare;
    bare.stop();
    bare.prewarm(1);
    EXPECT_EQ(bare.warmTime(), 0);
    EXPECT_FALSE(bare.isInited());
}

}  // namespace

namespace {

// What keeps a world's drawing awake: live particles, emission by rate still to come, a first
// step still to take, a completion call that runs; a system that can do none of them rests.
TEST(ParticleSystem, BusyOnlyWhileItDrawsEmitsOrOwesACall)
{
    const struct {
        float rate, duration;
        bool call, init, start, force, detach;
        float later;  // a step after the set-up: past the particles' life of 0.2 s
        bool busy;
        const char* what;
    } cases[] = {
        {1000, 100, false, false, false, false, false, 0, true, "not yet initialised"},
        {1000, 100, false, true, false, false, false, 1, false, "stopped, nothing alive (a laser at rest)"},
        {1000, 100, false, true, true, false, false, 0, true, "a rate emitter running"},
        {1000, 0.5f, false, true, true, false, false, 1, false, "past its duration"},
        {0, 100, false, true, true, false, false, 1, false, "no interval: emits only when forced"},
        {0, 100, false, true, false, true, false, 0, true, "forced particles alive"},
        {0, 100, false, true, false, true, false, 1, false, "its forced particles faded"},
        {0, 0.5f, true, true, false, false, false, 1, true, "finished, its completion call runs"},
        {0, 0.5f, false, true, false, false, false, 1, false, "finished without a completion call"},
        {1000, 100, false, true, true, false, true, 0, false, "configuration detached"},
    };
    for (const auto& k : cases) {
        Systems s;
        SizeRotAlphaConfig c = flyer(100, k.rate, k.duration);
        c.life = {0.2f, 0};
        if (k.call) c.completeCallback = [] {};
        auto* sim = SizeRotAlphaSimulator::newSizeRotAlphaSimulator(&c);
        ParticleComp* comp = s.add(sim);
        comp->stop();
        if (k.init) s.step(0);
        if (k.start) comp->start();
        if (k.force) sim->forceEmitting(3, 0);
        if (k.detach) sim->setConfig(nullptr);
        if (k.later > 0) s.step(k.later);
        EXPECT_EQ(comp->busy(), k.busy) << k.what;
    }
    ParticleComp bare;
    EXPECT_FALSE(bare.busy()) << "no simulator";
}

}  // namespace
