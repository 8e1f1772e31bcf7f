// Figures of one whiteboard view's input road: a pointer move through the dispatch chain to a
// no-op state, the history step, the io conversion and the channel, on a page of 10 000 shapes;
// adding and removing a shape on that page; and the cost of a setting (1045) at the start and at
// the end of a compressed two-hour class. Goal: at most 1 ms per input event.
// Usage: sketch_view_bench [--smoke]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/Shape.h"
#include "brush2/state/StateManager.h"

using namespace std::chrono;
using namespace Brush2;

namespace {

class NoopState : public StateManager {
public:
    void handleEvent(BrushContext*, Event*, tagEventSource) override {}
    State* getCurrentState() override { return nullptr; }
    void serialize(BrushProto::StateMachine&) override {}
    void deserialize(BrushContext*, const BrushProto::StateMachine&) override {}
};

class CountingChannel : public IBrushNetChannel {
public:
    void send(const char*, const char*, int size, EventType) override {
        units++;
        bytes += size;
    }
    long units = 0, bytes = 0;
};

void onRender(const std::function<void()>& fn) {
    std::promise<void> done;
    RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

void drainIo() {
    std::promise<void> done;
    BrushThreadManager::getIoThread()->post([&] { done.set_value(); });
    done.get_future().wait();
}

double usSince(steady_clock::time_point t, long n) {
    return duration<double, std::micro>(steady_clock::now() - t).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
    const int shapes = smoke ? 500 : 10000;
    const long moves = smoke ? 500 : 20000;
    const long settings = smoke ? 2000 : 200000;  // about one every 36 ms over two hours
    StateManager::setMaker([](const std::string&) { return new NoopState(); });
    auto* channel = new CountingChannel();
    SceneManager::getInstance()->setNetChannel(channel);
    SceneManager::getInstance()->createBrushView("bench", 1, true, 1600, 900);
    std::shared_ptr<BrushView> view = SceneManager::getInstance()->getBrushView(1);
    view->updateViewSize(1600, 900, 1);

    onRender([&] {
        Scene* page = view->getCurScene();
        for (int i = 0; i < shapes; ++i) {
            auto s = std::make_shared<Shape>(page->getLocalContext());
            s->createId();
            page->addShape(s, false);
        }
    });

    // Pointer moves, far enough apart that none is filtered.
    auto t = steady_clock::now();
    onRender([&] {
        MotionEvent down(MOTION_DOWN, 0, 0, 1, 0, 1);
        view->triggerEvent(&down);
        for (long i = 1; i <= moves; ++i) {
            MotionEvent move(MOTION_MOVE, static_cast<float>(i % 1600), static_cast<float>((i * 7) % 900), 1, 0, 1);
            move.setEventTime(i * 8);
            view->triggerEvent(&move);
        }
    });
    drainIo();
    const double perMove = usSince(t, moves);
    std::printf("pointer move, dispatch to channel: %.2f us per event (%ld units sent)\n", perMove, channel->units);

    // One shape in and out of the full page (the page flags walk every child).
    double perAddRemove = 0;
    onRender([&] {
        Scene* page = view->getCurScene();
        auto s = std::make_shared<Shape>(page->getLocalContext());
        s->createId();
        const int n = smoke ? 200 : 2000;
        auto t0 = steady_clock::now();
        for (int i = 0; i < n; ++i) {
            page->addShape(s, false);
            page->removeShape(s);
        }
        perAddRemove = usSince(t0, n);
    });
    std::printf("addShape + removeShape on %d shapes: %.2f us\n", shapes, perAddRemove);

    // Settings of 40 parameters with page commands between them: cost at the start and the end.
    auto settingRun = [&](long from, long count) {
        auto t0 = steady_clock::now();
        onRender([&] {
            for (long i = from; i < from + count; ++i) {
                ToolEvent e(i % 97 == 0 ? EventType(1029) : TOOL_SET_PARAMS, static_cast<int>(i % 40), 0, 0, 0,
                            nullptr, nullptr);
                e.setBusinessId(1);
                e.setContextId("bench");
                view->saveHistory(&e, true);
            }
        });
        drainIo();
        return usSince(t0, count);
    };
    const long window = smoke ? 500 : 5000;
    const double first = settingRun(0, window);
    settingRun(window, settings - 2 * window);
    const double last = settingRun(settings - window, window);
    std::printf("setting at the start: %.2f us, at the end: %.2f us (%zu kept state events)\n", first, last,
                view->getStateEvents().size());

    SceneManager::getInstance()->destroyBrushView(1);
    view.reset();
    const bool ok = perMove <= 1000 && perAddRemove <= 1000 && last <= first * 3 + 5;
    std::printf("%s\n", ok ? "within goals" : "OUTSIDE GOALS");
    return smoke || ok ? 0 : 1;
}
