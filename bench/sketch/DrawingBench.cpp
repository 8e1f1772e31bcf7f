// Figures of the drawing tools on a page of 10 000 strokes: one pen move through the state
// machine to the stroke (state, operation, shape point; nothing drawn), one eraser move of the
// cutting and of the object eraser (box test over every stroke, cutting only what the box
// touches), and undo then redo through a history of 10 000 operations. Goals: at most 1 ms per
// input event; undo and redo cost flat per step (the last 100 steps within 10 % of the first
// 100) with no growth in allocations per step.
// Usage: sketch_drawing_bench [--smoke]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <vector>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/operation/creation/StrokeOperations.h"
#include "brush2/operation/eraser/EraserOperations.h"
#include "brush2/render/RenderThread.h"
#include "brush2/sm/DrawingStates.h"
#include "brush2/state/StateManager.h"

using namespace std::chrono;
using namespace Brush2;

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

double usSince(steady_clock::time_point t, long n)
{
    return duration<double, std::micro>(steady_clock::now() - t).count() / static_cast<double>(n);
}

MotionEvent motion(int code, float x, float y, const std::string& who)
{
    MotionEvent e(EventType(code), x, y, 0, 16, 0);
    e.setContextId(who.c_str());
    return e;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
    const int strokes = smoke ? 300 : 10000;
    const long moves = smoke ? 200 : 5000;
    installDrawingStates();
    SceneManager::getInstance()->createBrushView("bench", 1, false, 1000, 500);
    std::shared_ptr<BrushView> view = SceneManager::getInstance()->getBrushView(1);
    bool ok = true;

    onRender([&] {
        Scene* page = view->getCurScene();
        BrushContext* context = page->getLocalContext();
        StateManager* manager = view->getStateManager(context->getContextId());
        const std::string who = context->getContextId();
        // A page of short strokes spread over the canvas, each one recorded operation.
        for (int i = 0; i < strokes; ++i) {
            const float x = static_cast<float>(i % 100) * 10, y = static_cast<float>(i / 100) * 5;
            auto op = std::make_shared<DrawFreeLineOperation>(context, PointF{x, y, 0});
            context->pushOperation(op);
            for (int p = 1; p < 10; ++p) op->appendPoint(PointF{x + p * 0.8f, y + 1, 16}, p == 9);
        }

        MotionEvent down = motion(2001, 5, 5, who);
        manager->handleEvent(context, &down, EVENT_SOURCE_LOCAL);
        auto t = steady_clock::now();
        for (long i = 0; i < moves; ++i) {
            MotionEvent move =
                motion(2002, 5 + static_cast<float>(i % 900), 5 + static_cast<float>(i % 7), who);
            manager->handleEvent(context, &move, EVENT_SOURCE_LOCAL);
        }
        const double pen = usSince(t, moves);
        MotionEvent up = motion(2003, 5, 5, who);
        manager->handleEvent(context, &up, EVENT_SOURCE_LOCAL);
        context->getOperationHistory()->undo(context);  // the bench stroke leaves the page

        // Eraser moves along an empty strip below the strokes: every move tests every stroke's box.
        const float strip = static_cast<float>(strokes / 100) * 5 + 40;
        auto cut = std::make_shared<DrawFreeEraserOperation2>(context, PointF{0, strip, 0});
        t = steady_clock::now();
        for (long i = 0; i < moves; ++i) {
            MotionEvent e = motion(2002, static_cast<float>(i % 1000), strip, who);
            cut->addPoint(&e);
        }
        const double model1 = usSince(t, moves);
        auto whole = std::make_shared<DrawFreeEraserOperation3>(context, PointF{0, strip, 0});
        t = steady_clock::now();
        for (long i = 0; i < moves; ++i) {
            MotionEvent e = motion(2002, static_cast<float>(i % 1000), strip, who);
            whole->addPoint(&e);
        }
        const double model2 = usSince(t, moves);
        // The cutting eraser across the middle of the page, cutting what it passes over; undone
        // afterwards, so the history holds the page's strokes only.
        const float middle = static_cast<float>(strokes / 100) * 5 / 2;
        const long sweep = smoke ? 100 : 1000;
        auto through = std::make_shared<DrawFreeEraserOperation2>(context, PointF{0, middle, 0});
        double worst = 0;
        t = steady_clock::now();
        for (long i = 1; i <= sweep; ++i) {
            MotionEvent e = motion(2002, static_cast<float>(i), middle, who);
            const auto s = steady_clock::now();
            through->addPoint(&e);
            worst = std::max(worst, duration<double, std::micro>(steady_clock::now() - s).count());
        }
        const double cutting = usSince(t, sweep);
        through->unExec();
        std::printf("pen move            %8.2f us per event\n", pen);
        std::printf("cutting eraser move %8.2f us per event\n", model1);
        std::printf("object eraser move  %8.2f us per event\n", model2);
        std::printf("cutting eraser move through strokes %8.2f us per event (slowest %.2f us)\n", cutting, worst);
        ok = ok && pen <= 1000 && model1 <= 1000 && model2 <= 1000 && cutting <= 1000;

        // Undo then redo through the whole history, timing the first and the last 100 steps. Each
        // window starts with cold caches (the steps just walked would otherwise make the first
        // window of a walk the cheapest); a window takes microseconds, so the median of several
        // walks stands for it.
        OperationHistory* history = context->getOperationHistory();
        const int steps = history->getHistoryCnt();
        const int window = steps >= 200 ? 100 : steps / 2;
        std::vector<char> flush(smoke ? 1 : 64 << 20, 1);
        auto evict = [&] {
            for (size_t k = 0; k < flush.size(); k += 64) flush[k] = static_cast<char>(flush[k] + 1);
        };
        // A window is timed as a whole: a clock read per step would weigh as much as the step.
        auto walk = [&](bool undo, double& first, double& last, long& allocFirst, long& allocLast) {
            auto s = steady_clock::now();
            long a0 = 0;
            for (int i = 0; i < steps; ++i) {
                if (i == 0 || i == steps - window) {
                    evict();
                    a0 = g_allocations.load();
                    s = steady_clock::now();
                }
                undo ? history->undo(context) : history->redo(context);
                if (i == window - 1 || i == steps - 1) {
                    const double us = duration<double, std::micro>(steady_clock::now() - s).count();
                    const long a = g_allocations.load() - a0;
                    if (i == window - 1) first += us, allocFirst += a;
                    if (i == steps - 1) last += us, allocLast += a;
                }
            }
        };
        const int rounds = smoke ? 2 : 15;
        auto check = [&](const char* what) {
            std::vector<double> firsts[2], lasts[2];
            long allocFirst[2] = {0, 0}, allocLast[2] = {0, 0};
            for (int round = 0; round < rounds; ++round)
                for (int undo : {1, 0}) {
                    double first = 0, last = 0;
                    long af = 0, al = 0;
                    walk(undo, first, last, af, al);
                    if (round == 0) continue;  // the first walk grows the stacks to their size
                    firsts[undo].push_back(first), lasts[undo].push_back(last);
                    allocFirst[undo] += af, allocLast[undo] += al;
                }
            for (int undo : {1, 0}) {
                std::sort(firsts[undo].begin(), firsts[undo].end());
                std::sort(lasts[undo].begin(), lasts[undo].end());
                const auto& f = firsts[undo];
                const auto& l = lasts[undo];
                const double first = f[f.size() / 2], last = l[l.size() / 2];
                std::printf("%s %s %d steps: first %.1f us (%.1f-%.1f), last %.1f us (%.1f-%.1f), %+.1f %% by "
                            "median of %zu walks; allocations %ld then %ld\n",
                            what, undo ? "undo" : "redo", window, first, f.front(), f.back(), last, l.front(),
                            l.back(), first > 0 ? 100 * (last - first) / first : 0.0, f.size(), allocFirst[undo],
                            allocLast[undo]);
                ok = ok && allocLast[undo] <= allocFirst[undo];
                if (!smoke) ok = ok && last <= first * 1.1;
            }
        };
        // The page: each step takes its stroke off the page or puts it back.
        check("page   ");

        // The history alone: the same number of steps whose own work is constant.
        struct Step : Operation {
            long* sink;
            explicit Step(long* s) : sink(s) {}
            void reExec() override { ++*sink; }
            void unExec() override { --*sink; }
            bool undoable() override { return true; }
        };
        long sink = 0;
        // One block of steps, so where each one happens to lie in the heap does not weigh on
        // one end of the walk (the steps own nothing; the block outlives the history).
        std::vector<Step> block(steps, Step(&sink));
        OperationHistory own;
        for (int i = 0; i < steps; ++i) own.addOperation(nullptr, std::shared_ptr<Operation>(std::shared_ptr<void>(), &block[i]));
        history = &own;
        check("history");
    });
    view.reset();
    SceneManager::getInstance()->destroyBrushView(1);
    onRender([] {});
    std::printf("%s\n", ok ? "within goals" : "GOAL MISSED");
    return smoke || ok ? 0 : 1;
}
