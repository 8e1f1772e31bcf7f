// Context figures of the particles (no goal): 50 000 live particles, the rainbow laser's pool
// size, stepped and turned into quads per frame on the processor; then the same system as a
// component of a world bound to a 1280 x 720 headless target on llvmpipe, stepped by the world
// and drawn through the batching (the frame's time, waiting for the GPU at the end).
// Usage: sketch_particle_bench [--smoke] [--frames N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

using namespace std::chrono;
using namespace gfx::particle;

namespace {

// Milliseconds per world frame with one system of `count` particles; 0 when they were not all drawn.
double worldFrames(SizeRotAlphaConfig& config, int count, int frames)
{
    using Brush2::RenderThread;
    test::installEngine();
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow window(1280, 720);
    RenderThread* rt = RenderThread::get();
    uint32_t drawnVertices = 0;
    test::onRender([&] {
        gfx::ParticleComp* comp = world->getDB()->getParticleSystemTable()->newComp(world->newEntity());
        auto* sim = SizeRotAlphaSimulator::newSizeRotAlphaSimulator(&config);
        comp->setSimulator(sim);  // the table deletes it with the world
        comp->setVisible(true);
        sim->forceEmitting(count, 0);
    });
    view.onUpdate = [&](gfx::IWorld*) {
        gfx::g_State.resetBatchCounters();
        world->updateFrame();
        drawnVertices = static_cast<uint32_t>(gfx::g_State.uploadedVertices);
    };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    // Each try waits for the render thread, so the wake-ups do not pile up in its queue.
    auto frame = [&] {
        const int before = view.updates.load();
        test::eventually([&] {
            rt->wakeUp();
            rt->requestRender();
            test::onRender([] {});
            return view.updates.load() > before;
        });
    };
    frame();
    const auto t0 = steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    test::readBack(world, 0, 0, 1, 1);  // waits for the GPU
    const double ms = duration<double, std::milli>(steady_clock::now() - t0).count() / frames;
    uint32_t vertices = 0;
    test::onRender([&] {
        view.onUpdate = nullptr;
        vertices = drawnVertices;
    });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    return vertices == static_cast<uint32_t>(count) * 4 ? ms : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 50000, frames = 200;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--smoke")) count = 2000, frames = 5;
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    std::srand(35);
    SizeRotAlphaConfig config;
    config.maxCount = static_cast<uint32_t>(count);
    config.duration = 1e19f;
    config.life = {1000, 0};
    config.positionX = {400, 300};
    config.positionY = {300, 200};
    config.size = {{8, 2}, {2, 1}};
    config.rotation = {{0, 3}, {6, 3}};
    config.red = {{1, 0}, {0.2f, 0.1f}};
    config.alpha = {{1, 0}, {0, 0}};
    config.speed = {80, 40};
    config.angle = {90, 270};
    SizeRotAlphaSimulator sim(&config);
    sim.forceEmitting(count, 0);
    std::vector<gfx::PosTexColorVertex> quads(static_cast<size_t>(count) * 4);
    double step = 0, build = 0;
    for (int f = 0; f < frames; ++f) {
        auto t0 = steady_clock::now();
        sim.simulate(1.0f / 60);
        auto t1 = steady_clock::now();
        sim.visualize(quads.data(), nullptr, sim.size());
        auto t2 = steady_clock::now();
        step += duration<double, std::milli>(t1 - t0).count();
        build += duration<double, std::milli>(t2 - t1).count();
    }
    std::printf("particles: %u live, %d frames\n", sim.size(), frames);
    std::printf("  step %.3f ms, quads %.3f ms per frame\n", step / frames, build / frames);
    const double world = worldFrames(config, count, frames);
    std::printf("  world frame on llvmpipe (stepped and drawn): %.2f ms\n", world);
    return sim.size() == static_cast<uint32_t>(count) && world > 0 ? 0 : 1;
}
