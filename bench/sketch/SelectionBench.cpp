// Figures of the selection tool on a page of 10 000 rectangles: a press on a shape (the hit
// test from the top, through the selecting state), each move of a drag of 100 selected shapes,
// a deletion through 1058, and the lasso release over the whole page (reported only). Goal: at
// most 1 ms per input event.
// Usage: sketch_selection_bench [--smoke]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/RectShape.h"
#include "brush2/sm/DrawingStates.h"
#include "brush2/state/StateManager.h"

using namespace std::chrono;
using namespace Brush2;

namespace {

// Measures input handling by running the whole scenario as one render-thread task while the main
// thread waits for it. Synthetic tool and pointer events go straight to the page's state manager
// as local input, and each phase is timed as an average per event. The phases share one page and
// run in order: presses, drag, deletions, lasso, so a later phase meets the page as the earlier
// ones left it.
void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    // The wait keeps fn and the promise alive for the task that refers to them. Called from the
    // render thread itself, it would block forever, as the task could not start.
    done.get_future().wait();
}

double usSince(steady_clock::time_point t, long n)
{
    return duration<double, std::micro>(steady_clock::now() - t).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
    const int shapes = smoke ? 300 : 10000;
    const long moves = smoke ? 50 : 1000;
    installDrawingStates();
    SceneManager::getInstance()->createBrushView("bench", 1, false, 1000, 500);
    std::shared_ptr<BrushView> view = SceneManager::getInstance()->getBrushView(1);
    bool ok = true;

    onRender([&] {
        Scene* page = view->getCurScene();
        BrushContext* context = page->getLocalContext();
        StateManager* manager = view->getStateManager(context->getContextId());
        const std::string who = context->getContextId();
        // Cells are 10 units apart with 8-unit rectangles, 100 columns by 50 rows. That is 5000
        // cells, so the full page is two layers deep: r5000 lies exactly on r0. The smoke run's
        // 300 shapes fill three rows.
        for (int i = 0; i < shapes; ++i) {
            const float x = static_cast<float>(i % 100) * 10, y = static_cast<float>(i / 100 % 50) * 10;
            auto r = std::make_shared<RectShape>(context);
            r->init(Point(x, y), Point(x + 8, y + 8));
            r->initAnchors();
            char id[16];
            std::snprintf(id, sizeof id, "r%d", i);
            r->setShapeId(id);
            context->addShape(r, false);
        }
        auto send = [&](Event& e) {
            e.setContextId(who.c_str());
            manager->handleEvent(context, &e, EVENT_SOURCE_LOCAL);
        };
        auto pointer = [&](int code, float x, float y) {
            MotionEvent e(EventType(code), x, y, 0, 16, 0);
            send(e);
        };
        ToolEvent select(EventType(1001), 0, 0, 0, 0, "", "");
        send(select);

        // Presses (each with its release) on shapes spread over the page.
        auto t = steady_clock::now();
        for (long i = 0; i < moves; ++i) {
            const float x = static_cast<float>(i % 100) * 10 + 4, y = static_cast<float>(i % 50) * 10 + 4;
            pointer(2001, x, y);
            pointer(2003, x, y);
        }
        // Each pass sends a press and a release, hence twice the count.
        const double press = usSince(t, moves * 2);

        // A drag of 100 selected shapes.
        std::vector<std::shared_ptr<Shape>> hundred(page->getShapes()->begin(), page->getShapes()->begin() + 100);
        context->getSelectionManager()->clearSelection(false);
        context->getSelectionManager()->addSelectedShapes(hundred);
        pointer(2001, 4, 4);
        t = steady_clock::now();
        for (long i = 0; i < moves; ++i) pointer(2002, 4 + static_cast<float>(i % 50), 4 + static_cast<float>(i % 7));
        const double drag = usSince(t, moves);
        pointer(2003, 4, 4);

        // Deletions by id.
        t = steady_clock::now();
        for (long i = 0; i < moves; ++i) {
            char id[32];
            // Ids go down from the last one added: r9999 to r9000 in the full run, r299 to r250 in
            // the smoke run. The number of moves must therefore not exceed the number of shapes.
            std::snprintf(id, sizeof id, "r%d", shapes - 1 - static_cast<int>(i));
            ToolEvent del(EventType(1058), -1, -1, 0, 0, id, "");
            send(del);
        }
        const double remove = usSince(t, moves);

        // The lasso's release over the whole page.
        ToolEvent range(EventType(1001), 1, 0, 0, 0, "", "");
        send(range);
        // The outline is a strip from x 995 to 997 down the last column, whose rectangles were
        // laid out from x 990 to 998. Only the release that closes it is timed.
        pointer(2001, 995, 2);
        pointer(2002, 997, 2);
        pointer(2002, 997, 498);
        pointer(2002, 995, 498);
        t = steady_clock::now();
        pointer(2003, 995, 3);
        const double lasso = usSince(t, 1);

        std::printf("press on a shape    %8.2f us per event\n", press);
        std::printf("drag of 100 shapes  %8.2f us per move\n", drag);
        std::printf("delete by id        %8.2f us per event\n", remove);
        std::printf("lasso release       %8.2f us over %d shapes\n", lasso, shapes);
        // The limit is 1000 us, or 1 ms, an event; the lasso has no part in it.
        ok = press <= 1000 && drag <= 1000 && remove <= 1000;
    });
    view.reset();
    SceneManager::getInstance()->destroyBrushView(1);
    onRender([] {});
    std::printf("%s\n", ok ? "within goals" : "GOAL MISSED");
    // A smoke run exits with 0 even when it prints a missed goal.
    return smoke || ok ? 0 : 1;
}
