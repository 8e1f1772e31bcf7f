// Context figures of the particles (no goal): 50 000 live particles, the rainbow laser's pool
// size, stepped and turned into quads per frame.
// Usage: sketch_particle_bench [--smoke] [--frames N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/engine/gfx/particle/Simulate.h"

using namespace std::chrono;
using namespace gfx::particle;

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
    return sim.size() == static_cast<uint32_t>(count) ? 0 : 1;
}
