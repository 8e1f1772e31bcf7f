// Applying strokes that arrive from the network: whiteboard 1 draws N ten-point pen strokes
// through its state machine and the units it sends are recorded; whiteboard 2 then receives
// them as the units of a peer, batch by batch, and each batch is timed (processor time of the
// receiving and the render thread) until the render thread has applied it. The cost per stroke
// must stay flat as the page fills: goal, the last batch of 1 000 strokes within 25 % of the first.
// Usage: sketch_net_stroke_bench [--smoke]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrushEvent.pb.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/render/RenderThread.h"
#include "brush2/sm/DrawingStates.h"

using namespace std::chrono;
using namespace Brush2;

namespace {

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

// Keeps every unit whiteboard 1 sends, re-addressed to whiteboard 2.
class Tape : public IBrushNetChannel {
public:
    void send(const char*, const char* data, int size, EventType) override
    {
        BrushProto::Event unit;
        if (!unit.ParseFromArray(data, size) || unit.businessid() != 1) return;
        unit.set_businessid(2);
        std::lock_guard lock(m_mutex);
        units.push_back(unit.SerializeAsString());
    }
    std::mutex m_mutex;
    std::vector<std::string> units;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
    const int batch = smoke ? 100 : 1000;
    const int batches = smoke ? 3 : 10;
    const int strokes = batch * batches;
    installDrawingStates();
    auto* manager = SceneManager::getInstance();
    auto* tape = new Tape;  // the manager owns its channel
    manager->setNetChannel(tape);
    manager->createBrushView("bench-a", 1, true, 1000, 500);
    manager->createBrushView("bench-b", 2, true, 1000, 500);
    std::shared_ptr<BrushView> one = manager->getBrushView(1), two = manager->getBrushView(2);

    ToolEvent pen(EventType(1002), 0, 0, 0, 0, "", "");
    one->postToolEvent(&pen, -1);
    onRender([] {});
    std::vector<size_t> ends;  // units recorded after each stroke
    for (int i = 0; i < strokes; ++i) {
        const float x = static_cast<float>(i % 100) * 10, y = static_cast<float>((i / 100) % 100) * 5;
        for (int p = 0; p < 10; ++p) {
            MotionEvent e(EventType(p == 0 ? 2001 : p == 9 ? 2003 : 2002), x + static_cast<float>(p) * 0.8f,
                          y + 1, 0, 16, 0);
            one->sendMotionEvent(&e, -1);
        }
    }
    // Units leave through the io thread: wait for it and the render thread, twice over.
    for (int round = 0; round < 2; ++round) {
        onRender([] {});
        std::promise<void> io;
        BrushThreadManager::getIoThread()->post([&] { io.set_value(); });
        io.get_future().wait();
    }
    std::vector<std::string> units;
    {
        std::lock_guard lock(tape->m_mutex);
        units.swap(tape->units);
    }
    manager->setNetChannel(nullptr);
    // A batch ends with the unit that ends its last stroke.
    int ended = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        BrushProto::Event unit;
        unit.ParseFromString(units[u]);
        if (unit.eventtype() == 2003 && ++ended % batch == 0) ends.push_back(u + 1);
    }

    // Processor time of the receiving thread and of the render thread: the machine may be
    // loaded, and waiting for a thread is not work.
    std::vector<double> perStroke, wallPerStroke;
    size_t from = 0;
    for (size_t end : ends) {
        double renderStart = 0, renderEnd = 0;
        onRender([&] { renderStart = threadMs(); });
        const double mainStart = threadMs();
        const auto t = steady_clock::now();
        for (size_t u = from; u < end; ++u)
            manager->recvData("client-1", units[u].data(), static_cast<int>(units[u].size()));
        const double mainEnd = threadMs();
        onRender([&] { renderEnd = threadMs(); });
        wallPerStroke.push_back(duration<double, std::milli>(steady_clock::now() - t).count() / batch);
        perStroke.push_back((renderEnd - renderStart + mainEnd - mainStart) / batch);
        from = end;
    }
    size_t onPage = 0, drawn = 0;
    onRender([&] {
        onPage = two->getCurScene()->getShapes()->size();
        drawn = one->getCurScene()->getShapes()->size();
    });

    std::printf("network strokes applied: %zu of %zu drawn (%zu units, %zu batches)\n", onPage, drawn, units.size(),
                ends.size());
    for (size_t b = 0; b < perStroke.size(); ++b)
        std::printf("strokes %6zu-%6zu: %.3f ms processor time per stroke (%.3f ms wall)\n", b * batch + 1,
                    (b + 1) * batch, perStroke[b], wallPerStroke[b]);
    const bool flat = perStroke.back() <= perStroke.front() * 1.25;
    const bool all = onPage == drawn && drawn == static_cast<size_t>(strokes) && !perStroke.empty();
    std::printf("goal (last batch within 25 %% of the first): %s\n", flat ? "met" : "missed");

    one.reset();
    two.reset();
    manager->destroyBrushView(1);
    manager->destroyBrushView(2);
    onRender([] {});
    // The smoke run checks the road only; the figures come from a full run.
    return all && (smoke || flat) ? 0 : 1;
}
