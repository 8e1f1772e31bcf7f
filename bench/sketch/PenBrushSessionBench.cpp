// A compressed drawing session of the art pens and the touch brushes on a 1280 x 720 headless
// target on llvmpipe, fed directly at accelerated pace: every frame each of the eight strokes in
// flight (pen, marker, crayon and C2H4 pens, smile, dazzling with stars, magic with particles,
// a plain path stroke) takes four more points, a finished stroke stays on the page, the page is
// cleared (every effect deleted) once it holds 64 strokes, and the window is unbound and bound
// again every 1500 frames. Goal: no frame-time growth — the median frame time of the first and of
// the last 1000 frames equal within noise; RSS and every table's count at the start and the end
// are reported beside it. Usage: sketch_pen_brush_session_bench [--smoke] [--frames N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "graphics/ZOrderManager.h"
#include "graphics/effects/art/ArtBrush.h"
#include "graphics/effects/brush/DazzlingBrush.h"
#include "graphics/effects/brush/MagicBrush.h"
#include "graphics/effects/brush/SmileBrush.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/VideoEffect.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

using Brush2::RenderThread;
using Clock = std::chrono::steady_clock;

namespace {

// Compares early with late frame times while eight scripted strokes keep drawing on a headless
// window. main() times a frame by asking the render thread to draw and waiting until the view's
// update counter moves. The update callback steps one Stroke of each kind, replaces the finished
// ones and now and then empties the page. Table counts are read in render-thread tasks, timings
// and resident memory on the main thread. Teardown has an order: strokes first, then the window
// binding, then the world they were built on.
long rssKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field is the resident set in pages, and the return takes a page as 4 KiB: 25600
    // pages give 102400 KiB. An unreadable file leaves 0.
    statm >> pages >> resident;
    return resident * 4;
}

struct Tables {
    uint32_t shapes, transforms, parts, particles, scripts, effects;
    void print(const char* when) const
    {
        std::printf(
            "  %s: shapes %u, transforms %u, part sprites %u, particle systems %u, scripts %u, video effects "
            "%u\n",
            when, shapes, transforms, parts, particles, scripts, effects);
    }
};

// Callers run this in a render-thread task, so that no frame changes the tables meanwhile. The
// braces fill Tables by position and its fields share one type, so a reordered field would still
// compile but print under the wrong label.
Tables count(gfx::World* world)
{
    gfx::DB* db = world->getDB();
    return {db->getShape2dTable()->count(),    db->getTransformTable()->count(),
            db->getPartSpriteTable()->count(), db->getParticleSystemTable()->count(),
            db->getScriptTable()->count(),     db->getVideoEffectTable()->count()};
}

// One stroke of one kind, fed point by point.
class Stroke {
public:
    Stroke(gfx::World* world, effects::ZOrderManager* z, int kind, int seed) : m_kind(kind), m_seed(seed)
    {
        const int zOrder = z->requestLevel(effects::LEVEL_BRUSH);
        if (kind < 4) {
            auto* pen = new VirtualPen::ArtBrush(world, zOrder);
            pen->setPenMode(static_cast<VirtualPen::ArtBrushType>(kind + 1), 10,
                            static_cast<int>(0xff3060c0u));
            m_pen.reset(pen);
        } else if (kind == 4) {
            auto* smile = new effects::SmileBrush(world, zOrder);
            smile->setSize(30);
            smile->setGap(8);
            m_brush.reset(smile);
        } else if (kind == 5) {
            m_brush = std::make_unique<effects::DazzlingBrush>(world, z, 16, zOrder,
                                                               z->requestLevel(effects::LEVEL_BRUSH), true);
        } else if (kind == 6) {
            effects::MagicBrushParams p;
            p.bgZOrder = zOrder;
            p.fgZOrder = z->requestLevel(effects::LEVEL_BRUSH);
            p.width = 10;
            p.bgColor = 0xffd08020u;
            p.fgColor = 0xffffffffu;
            p.particles = true;
            p.particleZOrder = z->getLevel(effects::LEVEL_LASER);
            p.particleColor = 0xff40e0ffu;
            m_brush = std::make_unique<effects::magicbrush::MagicBrush>(world, p);
        } else {
            effects::PathConfig c;
            c.width = 6;
            c.zOrder = zOrder;
            c.gradient.addItem(effects::PercentValue(0, 0xff202020u));
            m_path = std::make_unique<effects::PathEffects>(world, c);
        }
    }
    // False once the stroke is finished.
    bool step(int points)
    {
        // Four points a call use up the 40 in ten calls: the tenth feeds points 36 to 39, sends
        // the release and returns false.
        for (int k = 0; k < points && m_point < kPoints; ++k, ++m_point) {
            const float t = static_cast<float>(m_point) / kPoints;
            const float x = 40 + 1200 * t;
            // The seed picks the lane: seed 8 gives 664 % 640 = 24, so a base of 64. Bases run
            // from 40 to 679 and the wave adds at most 30 either way, which keeps y inside the
            // 720-pixel height.
            const float y = static_cast<float>(40 + (m_seed * 83) % 640) + 30 * std::sin(t * 12 + m_seed);
            // Script time at 16 ms a point, independent of how fast the frames really run.
            const int ms = 16 * m_point;
            const bool first = m_point == 0, last = m_point == kPoints - 1;
            if (m_pen) {
                if (first) {
                    m_pen->onBeforeMotion();
                    m_pen->onMotionDown(0, x, y, static_cast<float>(ms), 0);
                } else if (last) {
                    m_pen->onMotionUp(0, x, y, static_cast<float>(ms), 0);
                    m_pen->onAfterMotion();
                } else {
                    m_pen->onMotionMove(0, x, y, static_cast<float>(ms), 0);
                }
            } else if (m_brush) {
                if (first)
                    m_brush->onTouchDown(x, y, ms);
                else if (last)
                    m_brush->onTouchUp(x, y, ms);
                else
                    m_brush->onTouchMove(x, y, ms);
            } else {
                if (first)
                    m_path->moveTo(x, y, ms);
                else
                    m_path->quadTo(x, y, ms, last);
                if (last) m_path->close();
            }
        }
        return m_point < kPoints;
    }

private:
    static constexpr int kPoints = 40;
    int m_kind, m_seed, m_point = 0;
    // Exactly one of these three is set, chosen by kind in the constructor: 0 to 3 a pen, 4 to 6 a
    // brush, otherwise a path. step() selects the call sequence by testing which one it is.
    std::unique_ptr<VirtualPen::IArtBrush> m_pen;
    std::unique_ptr<effects::IBrushEffect> m_brush;
    std::unique_ptr<effects::IPathEffects> m_path;
};

// Takes a copy, since sorting would lose the caller's frame order. An even count yields the upper
// middle value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    int frames = 3000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    // Applied after the parsing loop, so --smoke wins over --frames in either order.
    if (smoke) frames = 45;
    // At most a third of the run, so the first and last windows cannot overlap: 3000 frames give
    // 1000, the smoke run's 45 give 15.
    const int window = std::min(1000, frames / 3);
    const int rebindEvery = smoke ? 25 : 1500;

    test::installEngine();
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow target(1280, 720);
    RenderThread* rt = RenderThread::get();
    auto bind = [&] {
        rt->postCreateEngine(&view, &target);
        rt->waitUntilReady();
    };
    auto unbind = [&] {
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
    };

    auto z = std::make_unique<effects::ZOrderManager>();
    std::vector<std::unique_ptr<Stroke>> live, done;
    int started = 0;
    view.onUpdate = [&](gfx::IWorld*) {
        for (int kind = 0; kind < 8; ++kind) {
            // Only the first update grows the list; from then on the index equals the kind. The
            // running count doubles as the seed, which puts consecutive strokes in different
            // lanes.
            if (static_cast<int>(live.size()) <= kind)
                live.push_back(std::make_unique<Stroke>(world, z.get(), kind, started++));
            if (!live[kind]->step(4)) {
                done.push_back(std::move(live[kind]));
                live[kind] = std::make_unique<Stroke>(world, z.get(), kind, started++);
            }
        }
        // Eight strokes end together every ten updates, so the page reaches 64 at update 80.
        if (done.size() >= 64) {  // a cleared page; its counters start over
            done.clear();
            z = std::make_unique<effects::ZOrderManager>();
        }
        world->updateFrame();
    };
    bind();
    Tables start{};
    long rssStart = 0;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    auto frame = [&] {
        const int before = view.updates.load();
        const auto t0 = Clock::now();
        // Only an update newer than the count read above ends the wait. The empty task gives the
        // render thread a turn before the counter is read again.
        test::eventually([&] {
            rt->wakeUp();
            rt->requestRender();
            test::onRender([] {});
            return view.updates.load() > before;
        });
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    for (int i = 0; i < frames; ++i) {
        // The baseline is taken after the first window, not at frame 0. At one update per frame,
        // 1000 and 3000 both fall 40 updates after a clearing, so the full run counts 32 finished
        // strokes both times. The smoke run compares frame 15 with frame 45, 8 finished strokes
        // against 32.
        if (i == window) {
            test::onRender([&] { start = count(world); });
            rssStart = rssKiB();
        }
        // Rebinding happens before frame() starts its clock, so its own cost stays out of the
        // samples.
        if (i > 0 && i % rebindEvery == 0) {
            unbind();
            bind();
        }
        frame();
    }
    Tables end{};
    test::onRender([&] { end = count(world); });
    const long rssEnd = rssKiB();
    const double first = median(std::vector<double>(ms.begin(), ms.begin() + window));
    const double last = median(std::vector<double>(ms.end() - window, ms.end()));
    std::printf("pen_brush_session: %d frames, %d strokes, rebinding every %d frames\n", frames, started,
                rebindEvery);
    std::printf("  median frame: first %d %.2f ms, last %d %.2f ms (%+.1f %%)\n", window, first, window, last,
                first > 0 ? (last - first) / first * 100 : 0.0);
    std::printf("  RSS: %ld KiB after the first %d frames, %ld KiB at the end\n", rssStart, window, rssEnd);
    start.print("tables after the first frames");
    end.print("tables at the end");

    // The callback would go on stepping and creating strokes, so it is removed before they are
    // deleted, on the render thread and while the world still exists.
    test::onRender([&] {
        view.onUpdate = nullptr;
        live.clear();
        done.clear();
    });
    unbind();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    return ms.size() == static_cast<size_t>(frames) ? 0 : 1;
}
