// The long-class run: one process, two whiteboards (business ids 1 and 2) joined by a loopback
// transport that re-addresses each unit to the other whiteboard. A two-hour class is compressed
// in time: a 60-point stroke every simulated 2 s, a page switch every 5 minutes, pen settings,
// undo/redo and an eraser pass every minute. Reports the per-stroke cost (first event posted on
// 1 until the stroke's end is applied on 2) and the resident memory per stroke, first and last
// minute. --smoke runs two simulated minutes.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "BrushEvent.pb.h"
#include "brush2/render/RenderThread.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2NetHelper.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SketchSdk.h"

namespace {

using Clock = std::chrono::steady_clock;

// Hands each unit to the other whiteboard on a thread of its own (the core sends under its
// channel lock, so delivering inline would re-enter it).
class Loopback : public BrushV2NetDelegate {
public:
    Loopback() : m_thread([this] { run(); }) {}
    ~Loopback() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void send(const char*, const char* data, int size, int) override
    {
        std::lock_guard lock(m_mutex);
        m_units.emplace_back(data, static_cast<size_t>(size));
        m_wake.notify_all();
    }
    // Set before a stroke: called on the render thread once 2 has taken the stroke's end.
    void expectEnd(std::function<void()> done)
    {
        std::lock_guard lock(m_mutex);
        m_onEnd = std::move(done);
    }

private:
    void run()
    {
        for (;;) {
            std::string unit;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_units.empty(); });
                if (m_stop) return;
                unit = std::move(m_units.front());
                m_units.pop_front();
            }
            BrushProto::Event event;
            if (!event.ParseFromString(unit)) continue;
            const int from = event.businessid();
            event.set_businessid(from == 1 ? 2 : 1);
            const std::string out = event.SerializeAsString();
            BrushV2NetHelper::shareInstance()->recvData(from == 1 ? "client-1" : "client-2", out.data(),
                                                        static_cast<int>(out.size()));
            if (from == 1 && event.eventtype() == 2003) {
                std::function<void()> done;
                {
                    std::lock_guard lock(m_mutex);
                    done = std::move(m_onEnd);
                }
                // Received units reach the render thread in order: this runs after 2 applied it.
                if (done) Brush2::RenderThread::get()->post(done);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_units;
    std::function<void()> m_onEnd;
    bool m_stop = false;
    std::thread m_thread;
};

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void stroke(BrushV2View& view, int n, float y0)
{
    for (int i = 0; i < 60; ++i) {
        BrushMotionEvent e(i == 0 ? 2001 : i == 59 ? 2003 : 2002);
        e.x = 50.0f + static_cast<float>((n * 37) % 700) + static_cast<float>(i) * 4.0f;
        e.y = y0 + static_cast<float>(i % 7) * 3.0f;
        e.pressure = 1;
        view.postMotionEvent(e);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int minutes = smoke ? 2 : 120;
    QApplication app(argc, argv);
    SketchSdk* sdk = SketchSdk::get();
    sdk->initSdk(std::make_shared<SdkConfig>());
    auto loopback = std::make_shared<Loopback>();
    BrushV2NetHelper::shareInstance()->setDelegate(loopback);

    QWidget parent;
    parent.resize(1800, 500);
    auto one = sdk->newBrushView("teacher", 1, true, 1800, 1000);
    auto two = sdk->newBrushView("student", 2, true, 1800, 1000);
    // The render thread draws one bound board at a time: the teacher's is shown, the student's takes
    // her units unbound.
    BrushV2Window* w1 = sdk->newBrushWindow(QRect(0, 0, 900, 500));
    w1->setParent(&parent);
    if (!one || !two || !sdk->bindWindow(one, w1)) {
        std::fprintf(stderr, "could not set up the two whiteboards\n");
        return 1;
    }

    std::vector<double> firstCost, lastCost;
    long firstMem = 0, lastMem = 0;
    int strokes = 0;
    for (int minute = 0; minute < minutes; ++minute) {
        const long memStart = residentKb();
        std::vector<double> costs;
        one->postToolEvent(BrushToolEvent(1002, minute % 3, 0, 0, 0, ""));  // pen settings
        if (minute % 5 == 4) one->postToolEvent(BrushToolEvent(1027, 0, 0, 0, 0, ""));  // page switch
        for (int s = 0; s < 30; ++s, ++strokes) {
            auto done = std::make_shared<std::promise<Clock::time_point>>();
            std::future<Clock::time_point> end = done->get_future();
            loopback->expectEnd([done] { done->set_value(Clock::now()); });
            const auto start = Clock::now();
            stroke(*one, strokes, 100.0f + static_cast<float>(s * 12));
            if (end.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                std::fprintf(stderr, "stroke %d never reached whiteboard 2\n", strokes);
                return 1;
            }
            costs.push_back(std::chrono::duration<double, std::milli>(end.get() - start).count());
            if (s == 10) {
                one->postToolEvent(BrushToolEvent(1015, 0, 0, 0, 0, ""));  // undo
                one->postToolEvent(BrushToolEvent(1016, 0, 0, 0, 0, ""));  // redo
            }
        }
        // The eraser pass of the minute, then back to the pen.
        one->postToolEvent(BrushToolEvent(1009, 0, 0, 0, 0, ""));
        stroke(*one, strokes, 300.0f);
        one->postToolEvent(BrushToolEvent(1002, 0, 0, 0, 0, ""));
        const long memPerStroke = (residentKb() - memStart) / 30;
        if (minute == 0) firstCost = costs, firstMem = memPerStroke;
        if (minute == minutes - 1) lastCost = costs, lastMem = memPerStroke;
    }
    const double first = median(firstCost), last = median(lastCost);
    std::printf("strokes %d over %d simulated minutes\n", strokes, minutes);
    std::printf("per-stroke cost median: first minute %.3f ms, last minute %.3f ms (%+.1f %%)\n", first, last,
                first > 0 ? (last - first) / first * 100.0 : 0.0);
    std::printf("resident memory per stroke: first minute %ld kB, last minute %ld kB\n", firstMem, lastMem);
    std::printf("goal (last within 10 %% of first): %s\n", last <= first * 1.1 ? "met" : "missed");

    BrushV2NetHelper::shareInstance()->setDelegate(nullptr);
    sdk->unbindWindow(w1);
    sdk->deleteBrushWindow(w1);
    w1->destory();
    sdk->deleteBrushView(one);
    sdk->deleteBrushView(two);
    sdk->terminal();
    return 0;
}
