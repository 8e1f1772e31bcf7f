#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "TwoBoards.h"
#include "brush2/render/RenderThread.h"

using namespace Brush2;
using test::Boards;
using test::drain;

namespace {

// Where received events were freed: on the thread that handed them over, or on another.
struct Freed {
    std::thread::id sender;
    std::atomic<int> onSender{0}, elsewhere{0};
    int total() const { return onSender.load() + elsewhere.load(); }
};

class NotedMove : public MotionEvent {
public:
    NotedMove(float x, Freed& freed) : MotionEvent(MOTION_MOVE, x, 0, 1, 0, 0.5f), m_freed(freed)
    {
        setBusinessId(1);
        setContextId("ctx-peer");
    }
    ~NotedMove() override
    {
        (std::this_thread::get_id() == m_freed.sender ? m_freed.onSender : m_freed.elsewhere)++;
    }

private:
    Freed& m_freed;
};

// Blocks the render thread from its start until released; reached() once it runs.
struct Gate {
    std::promise<void> open, started;
    std::shared_future<void> go = open.get_future().share();
    void post()
    {
        RenderThread::get()->post([this, go = go] {
            started.set_value();
            go.wait();
        });
    }
    void reached() { started.get_future().wait(); }
};

}  // namespace

// The events of units taken while their sender still hands units over are freed on the sender's
// thread at its next unit, beside the render thread; those taken once none waits (the sender may
// hand nothing more) go on the render thread. Each is freed once.
TEST(ReceivedUnits, TakenUnitsAreFreedByTheirSenderWhileItHandsMore)
{
    Boards boards(false);
    Freed freed;
    freed.sender = std::this_thread::get_id();
    const int batch = static_cast<int>(BrushView::kNetBatchMax);
    Gate first, second;
    first.post();
    for (int i = 0; i < batch; ++i) boards.a->triggerEventFromNet("peer", new NotedMove(float(i), freed), {});
    second.post();  // the next units make a batch of their own after it
    for (int i = 0; i < batch; ++i) boards.a->triggerEventFromNet("peer", new NotedMove(float(i), freed), {});
    first.open.set_value();
    second.reached();  // the first batch is taken; the second still waits
    EXPECT_EQ(freed.total(), 0);
    boards.a->triggerEventFromNet("peer", new NotedMove(0, freed), {});
    EXPECT_EQ(freed.onSender.load(), batch);
    EXPECT_EQ(freed.elsewhere.load(), 0);
    second.open.set_value();
    drain();
    EXPECT_EQ(freed.onSender.load(), batch);
    EXPECT_EQ(freed.elsewhere.load(), batch + 1);
}

// A sender and the render thread at full speed: every event is freed exactly once, and nothing
// races (run under ThreadSanitizer).
TEST(ReceivedUnits, AFloodFreesEveryUnitOnce)
{
    Freed freed;
    const int units = 20000;
    {
        Boards boards(false);
        std::thread host([&] {
            freed.sender = std::this_thread::get_id();
            for (int i = 0; i < units; ++i)
                boards.a->triggerEventFromNet("peer", new NotedMove(float(i % 500), freed), {});
        });
        host.join();
        drain();
    }
    drain();
    EXPECT_EQ(freed.total(), units);
}
