// Lasers of many peers on one board: each peer keeps one laser of each of the three kinds (ice
// snow, rainbow, peach blossom), as a peer's laser state does, and sweeps each across the page in
// a 1280 x 720 world on llvmpipe; then every peer goes offline and its lasers are let go.
// Reports the resident memory per peer while they sweep and what stays once all are gone.
// Goal: the memory of a peer bounded by its three lasers and given back when it leaves.
// --smoke: 5 peers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "ResidentMemory.h"
#include "graphics/BrushGraphicsBuilder.h"

using Brush2::RenderThread;

namespace {

struct Peer {
    effects::ZOrderManager z;
    effects::ILaserBase* lasers[3] = {};
};

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int peers = smoke ? 5 : 40, sweep = 24;
    test::installEngine();
    auto* builder = new effects::BrushGraphicsBuilder();
    auto* world = static_cast<gfx::World*>(builder->getWorld());
    test::FakeBrushView view(world);
    test::HeadlessWindow window(1280, 720);
    RenderThread* rt = RenderThread::get();
    view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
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
    const long start = bench::residentKiB();

    std::vector<std::unique_ptr<Peer>> all;
    for (int p = 0; p < peers; ++p) {
        auto peer = std::make_unique<Peer>();
        test::onRender([&] {
            peer->lasers[0] = builder->newIceSnow(&peer->z);
            peer->lasers[1] = builder->newRainbow(&peer->z);
            peer->lasers[2] = builder->newPeachBlossom(&peer->z);
        });
        for (int step = 0; step <= sweep; ++step) {
            test::onRender([&] {
                for (int k = 0; k < 3; ++k) {
                    effects::ILaserBase* laser = peer->lasers[k];
                    if (!laser) continue;
                    const float x = 100 + step * 45.0f, y = 150 + 200 * k + 60 * std::sin(step * 0.4f + p);
                    const int ms = step * 16;
                    if (step == 0)
                        laser->touchDown(x, y, ms);
                    else if (step < sweep)
                        laser->touchMove(x, y, ms);
                    else
                        laser->touchUp(x, y, ms);
                }
            });
            frame();
        }
        all.push_back(std::move(peer));
    }
    const long swept = bench::residentKiB();
    // Offline: each peer's lasers let go.
    test::onRender([&] {
        for (auto& peer : all)
            for (effects::ILaserBase*& laser : peer->lasers) {
                delete laser;
                laser = nullptr;
            }
    });
    for (int i = 0; i < 60; ++i) frame();  // the vertex pool ages its unused buffers out
    const long gone = bench::residentKiB();
    // What the allocator keeps of freed memory, handed back, tells kept memory from a leak.
    malloc_trim(0);
    const long trimmed = bench::residentKiB();
    std::printf("laser_peers: %d peers, three lasers each, swept %d steps\n", peers, sweep);
    std::printf("  resident: %.1f MiB at the start, %.1f MiB with every peer's lasers, %.1f MiB once all went "
                "offline\n",
                start / 1024.0, swept / 1024.0, gone / 1024.0);
    std::printf("  once the allocator gave back its free memory: %.1f MiB, %.0f kB a peer\n", trimmed / 1024.0,
                static_cast<double>(trimmed - start) / peers);
    std::printf("  per peer: %.0f kB while its lasers sweep (goal bounded by its three lasers); %.0f kB a peer "
                "kept after it left (goal 0)\n",
                static_cast<double>(swept - start) / peers, static_cast<double>(gone - start) / peers);

    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete builder; });
    rt->setEngine(nullptr);
    return 0;
}
