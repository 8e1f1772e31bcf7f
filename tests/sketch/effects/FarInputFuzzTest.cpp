// Crafted far-away numbers a peer can send (an SVG line whose control points lie far but finite,
// a shape scaled by a huge frame): each operation costs a bounded number of pieces and its bound
// stays ordered, under the sanitizers. A case that does not end within its limit fails the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/World.h"

using effects::PathEffects;

namespace {

struct Case {
    const char* name;
    std::function<void(PathEffects&)> draw;
};

// A stroke that once took minutes ends in milliseconds; the limit only catches a hang.
constexpr std::chrono::seconds kCaseLimit(20);
// Far more than any of these operations may make: 256 pieces of a few quads each.
constexpr int kMostVertices = 40000;

const Case kCases[] = {
    {"cubic control at 1e8", [](PathEffects& p) { p.moveTo(10, 10, 0); p.cubicTo(1e8f, 10, 20, 20, 30, 30); }},
    {"cubic control at 1e9", [](PathEffects& p) { p.moveTo(10, 10, 0); p.cubicTo(10, 1e9f, 20, 20, 30, 30); }},
    {"cubic control at 1e11", [](PathEffects& p) { p.moveTo(10, 10, 0); p.cubicTo(1e11f, 1e11f, 20, 20, 30, 30); }},
    {"cubic control at 1e30", [](PathEffects& p) { p.moveTo(10, 10, 0); p.cubicTo(1e30f, -1e30f, 20, 20, 30, 30); }},
    {"cubic control at -3e38", [](PathEffects& p) { p.moveTo(0, 0, 0); p.cubicTo(-3e38f, -3e38f, 3e38f, 3e38f, 5, 5); }},
    {"path in a frame of 1e7 widths",
     [](PathEffects& p) {
         p.moveTo(-1e10f, -1e10f, 0);
         for (int i = 1; i <= 20; ++i) {
             const float f = 1e10f * static_cast<float>(i % 2 ? 1 : -1);
             p.cubicTo(f, -f, -f, f, f * 0.5f, f * 0.25f);
         }
     }},
    {"quadratic points at 1e30",
     [](PathEffects& p) { p.moveTo(0, 0, 0); p.quadTo(1e30f, 0, 0, false); p.quadTo(-1e30f, 1e30f, 0, true); }},
    {"cubic smoothing at 1e30",
     [](PathEffects& p) { p.moveTo(0, 0, 0); p.cubicTo(1e30f, 0, 0); p.cubicTo(0, 1e30f, 0); p.cubicTo(5, 5, 0); }},
    {"spline at 1e30",
     [](PathEffects& p) { p.moveTo(0, 0, 0); p.cubicTo2(1e30f, 0, 0); p.cubicTo2(0, 1e30f, 0); p.cubicTo2(5, 5, 0); }},
    {"segments at 1e30", [](PathEffects& p) { p.moveTo(-1e30f, 0, 0); p.lineTo(1e30f, 1e30f, 0); p.lineTo2(0, -1e30f, 0); }},
    {"line across 1e30", [](PathEffects& p) { p.line(-1e30f, -1e30f, 1e30f, 1e30f, 4, 0xFF000000u); }},
    {"arc of radius 1e30", [](PathEffects& p) { p.arcLine(0, 0, 1e30f, 0, 6.28f); }},
    {"rectangle at 1e30", [](PathEffects& p) { p.rect(-1e30f, -1e30f, 1e30f, -1e30f, 1e30f, 1e30f, -1e30f, 1e30f, 0xFF0000FFu); }},
    // A finite share of the slide times the slide's size overflows to an infinity, and two of
    // them make NaN on the way.
    {"line and width at infinity",
     [](PathEffects& p) { p.line(-INFINITY, 0, INFINITY, 1, 4, 0xFF000000u); p.line(0, 0, 1, 1, INFINITY, 0xFF000000u); }},
    {"curves through infinity",
     [](PathEffects& p) {
         p.moveTo(0, 0, 0);
         p.cubicTo(INFINITY, 0, 0);
         p.quadTo(-INFINITY, INFINITY, 0, false);
         p.cubicTo2(NAN, 5, 0);
         p.lineTo(5, 5, 0);
     }},
    {"arc and disc at infinity",
     [](PathEffects& p) { p.arcLine(INFINITY, 0, 5, 0, INFINITY); p.circleFill(0, 0, INFINITY, 0xFF0000FFu, true, NAN); }},
    {"disc of radius 1e30", [](PathEffects& p) { p.circleFill(1e30f, 1e30f, 1e30f, 0xFF0000FFu, true, 2); }},
};

class FarInput : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FarInput, EndsWithBoundedGeometryAndAnOrderedBound)
{
    const Case& c = GetParam();
    effects::BrushGraphicsBuilder builder;
    effects::PathConfig config;
    config.width = 4;
    config.gradient.addItem(effects::PercentValue(0, 0xFF0000FFu));
    std::unique_ptr<PathEffects> p(static_cast<PathEffects*>(builder.newPathEffects(config)));
    ASSERT_NE(p, nullptr);
    // Run on a thread of its own so that a hang is reported by name instead of stalling ctest.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::thread worker([&c, &p, finished] {
        c.draw(*p);
        finished->set_value();
    });
    if (done.wait_for(kCaseLimit) != std::future_status::ready) {
        std::fprintf(stderr, "case '%s' did not end within %llds\n", c.name,
                     static_cast<long long>(kCaseLimit.count()));
        std::_Exit(1);
    }
    worker.join();
    gfx::Shape2dComp* mesh =
        static_cast<gfx::World*>(builder.getWorld())->getDB()->getShape2dTable()->comp(p->getEntity());
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE(mesh->getVertexCount(), kMostVertices);
    const geom::Rect b = mesh->getBound();
    EXPECT_LE(b.left, b.right);
    EXPECT_LE(b.top, b.bottom);
}

INSTANTIATE_TEST_SUITE_P(PeerNumbers, FarInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* s = info.param.name; *s; ++s)
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return name;
                         });
