// The render thread's queue and render context, driven with a recording engine and view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../support/FakeBrushView.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/io/TaskQueue.h"
#include "brush2/render/RenderThread.h"
#include "graphics/engine/gfx/IEngine.h"
#include "icore/Window.h"

using Brush2::RenderContext;
using Brush2::RenderThread;
using namespace std::chrono_literals;

namespace {

// Polls a condition with a generous deadline.
template <typename Fn>
bool eventually(Fn&& fn)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fn()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

class RecordingEngine : public gfx::IEngine {
public:
    asset::TextureManager* getTextureManager() override { return nullptr; }
    gfx::TextLayoutManager* getTextLayoutManager() override { return nullptr; }
    bool isInited() override { return inited; }
    bool isEnableBackLayer() override { return true; }
    void rebuild(gfx::IWorld*, void*, int, int, void*, int) override
    {
        ++rebuilds;
        inited = true;
    }
    void destroy() override
    {
        ++destroys;
        inited = false;
    }
    void beginFrame(gfx::IWorld*) override { ++frames; }
    void renderFrame(gfx::IWorld*) override {}
    int frame(gfx::IWorld*) override { return frames.load(); }
    void endFrame(gfx::IWorld*, int) override {}
    void resumeAfterPause() override { ++resumes; }
    bool isQuiet(gfx::IWorld*) override { return quiet; }
    void resize(gfx::IWorld*, int w, int) override
    {
        ++resizes;
        lastWidth = w;
    }
    std::atomic<bool> inited{false}, quiet{false};
    std::atomic<int> rebuilds{0}, destroys{0}, frames{0}, resizes{0}, lastWidth{0}, resumes{0};
};

class SizedWindow : public gfx::IWindow {
public:
    void* getWindowId() override { return nullptr; }
    int getWidth() override { return width; }
    int getHeight() override { return 100; }
    float getHiDpiRatio() override { return 1; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    std::atomic<int> width{200};
};

// Holds the render thread inside one task until released.
class Hold {
public:
    Hold()
    {
        // The task keeps its own handle on the release: the hold may be gone by the time it waits.
        std::shared_future<void> released = m_release.get_future().share();
        RenderThread::get()->post([this, released] {
            m_entered.set_value();
            released.wait();
        });
        m_entered.get_future().wait();
    }
    ~Hold() { release(); }
    void release()
    {
        if (!m_released.exchange(true)) m_release.set_value();
    }

private:
    std::promise<void> m_entered, m_release;
    std::atomic<bool> m_released{false};
};

void drain()
{
    ASSERT_TRUE(RenderThread::get()->runAndWait([] {}));
}

class RenderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RenderThread* rt = RenderThread::get();
        if (!rt->isRunning()) rt->start();
        engine = new RecordingEngine();
        rt->setEngine(engine);
    }
    void TearDown() override
    {
        RenderThread* rt = RenderThread::get();
        if (!rt->isRunning()) rt->start();
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        rt->setEngine(nullptr);
    }
    RecordingEngine* engine = nullptr;
    test::FakeBrushView view;
    SizedWindow window;
};

}  // namespace

TEST(TaskQueueRules, FullAtNMinusOneLowerMarkAndClearing)
{
    Brush2::TaskQueue<int> q(5);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(q.push(i));
    EXPECT_TRUE(q.isFullUnlocked());
    EXPECT_FALSE(q.tryPush(9));
    int out = -1;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out, 0);
    // A producer with a lower mark waits although the ring has room.
    std::atomic<bool> pushed{false};
    std::thread low([&] {
        q.push(7, 2);
        pushed = true;
    });
    ASSERT_TRUE(q.tryPush(8));  // the ring itself had room
    std::vector<int> dropped;
    q.clearQueue([&](int& v) { dropped.push_back(v); }, [] {});
    low.join();  // room below the mark after the clear
    EXPECT_TRUE(pushed);
    EXPECT_EQ(dropped, (std::vector<int>{1, 2, 3, 8}));
    q.finish();
    ASSERT_TRUE(q.pop(out));  // drains after finish
    EXPECT_EQ(out, 7);
    EXPECT_FALSE(q.pop(out));
    EXPECT_FALSE(q.push(1));
}

TEST_F(RenderThreadTest, ContextStatesAndResizeCoalescing)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    EXPECT_EQ(rt->contextState(), RenderContext::STATE_READY);
    EXPECT_EQ(engine->rebuilds, 1);
    test::FakeBrushView second;
    rt->postCreateEngine(&second, &window);  // while bound: nothing
    drain();
    EXPECT_EQ(engine->rebuilds, 1);
    EXPECT_EQ(second.calls.size(), 0u);

    {
        Hold hold;
        window.width = 300;
        for (int i = 0; i < 3; ++i) rt->postUpdateSize();
        EXPECT_EQ(rt->contextState(), RenderContext::STATE_RESIZE);
        rt->postDestroyEngine(false);  // in state 2 when queued; runs after the resize
    }
    rt->waitUntilDestroy();
    EXPECT_EQ(engine->resizes, 1);
    EXPECT_EQ(engine->lastWidth, 300);
    EXPECT_EQ(view.resizes, 1);
    EXPECT_EQ(rt->contextState(), RenderContext::STATE_NONE);
    EXPECT_EQ(engine->destroys, 1);

    // Destroying in state 0 changes nothing; resizes are ignored there.
    rt->postUpdateSize();
    rt->postDestroyEngine(false);
    drain();
    EXPECT_EQ(engine->destroys, 1);
    EXPECT_EQ(view.resizes, 1);
}

TEST_F(RenderThreadTest, RefusedResizeLeavesTheBindingReady)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    // Stopped: the resize is refused, and frames draw again once the thread runs.
    rt->stop();
    rt->postUpdateSize();
    EXPECT_EQ(rt->contextState(), RenderContext::STATE_READY);
    rt->start();
    const int framesBefore = engine->frames;
    rt->requestRender();
    drain();
    EXPECT_EQ(engine->frames, framesBefore + 1);

    // Refused while a quit drains (from a task queued behind it): the quit still unbinds.
    {
        Hold hold;
        std::thread quitter([&] { rt->quit(); });
        ASSERT_TRUE(eventually([&] { return rt->queueSize() == 1; }));
        rt->post([rt] { rt->postUpdateSize(); });
        hold.release();
        quitter.join();
    }
    EXPECT_EQ(engine->destroys, 1);
    EXPECT_EQ(rt->contextState(), RenderContext::STATE_NONE);
    // Only so that a failure above does not hang the teardown's unbind.
    rt->start();
    rt->postUpdateSize();
    drain();
}

TEST_F(RenderThreadTest, UnbindDrawsTwoForcedFramesFirst)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    const int before = engine->frames;
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    EXPECT_EQ(engine->frames, before + 2);
    ASSERT_GE(view.calls.size(), 2u);
    EXPECT_EQ(view.calls.back(), "unbind");
    EXPECT_EQ(view.updates, 2);
}

// A frame that throws (the board's drawing running out of memory, say) costs that frame only:
// later requests still draw, and an unbind still lets the window go.
TEST_F(RenderThreadTest, AFrameThatThrowsStopsNeitherDrawingNorTheUnbind)
{
    RenderThread* rt = RenderThread::get();
    std::atomic<int> throwsLeft{1};
    view.onUpdate = [&](gfx::IWorld*) {
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("frame failed");
        }
    };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    drain();
    rt->requestRender();
    ASSERT_TRUE(eventually([&] { return throwsLeft == 0; }));
    // Past the throwing frame: a request while a frame draws is dropped, as the display's is.
    drain();
    const int before = engine->frames;
    rt->requestRender();
    ASSERT_TRUE(eventually([&] { return engine->frames > before; }));

    // A last frame of the teardown throws; the view is unbound and the engine let go anyway.
    throwsLeft = 1;
    rt->postDestroyEngine(false);
    drain();
    EXPECT_EQ(rt->contextState(), RenderContext::STATE_NONE);
    EXPECT_EQ(engine->destroys, 1);
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.back(), "unbind");
    view.onUpdate = nullptr;
}

TEST_F(RenderThreadTest, IdlePauseAfter501FramesUntilAPost)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    drain();  // a post wakes drawing up
    // One request at a time, as the display asks, each waited on through the handled count, not
    // on a post: a post would wake drawing up.
    auto requestFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const int handled = rt->handledCount();
            rt->requestRender();
            ASSERT_TRUE(eventually([&] { return rt->handledCount() > handled; }));
        }
    };
    requestFrames(600);
    EXPECT_EQ(engine->frames, 501);
    requestFrames(10);
    EXPECT_EQ(engine->frames, 501);  // taken, not drawn
    // A post resumes drawing, and at rest queues its frame itself, without waiting for the
    // display's next request.
    drain();
    ASSERT_TRUE(eventually([&] { return engine->frames >= 502; }));
    // Awake, posts leave the pace to the display.
    drain();
    drain();
    EXPECT_EQ(engine->frames, 502);
    // The first frame after the pause is told so (its frame time counts one refresh).
    EXPECT_EQ(engine->resumes, 1);
}

TEST_F(RenderThreadTest, AQuietFrameRestsAndAPostDrawsWithoutARequest)
{
    RenderThread* rt = RenderThread::get();
    // Counted through the handled tasks, which a waiter sees just after the task ran.
    const int base = rt->handledCount();
    rt->postCreateEngine(&view, &window);
    rt->runAndWait([&] {
        engine->quiet = true;
        view.quiet = true;
    });
    ASSERT_TRUE(eventually([&] { return rt->handledCount() >= base + 2; }));
    auto requestFrame = [&] {
        const int handled = rt->handledCount();
        rt->requestRender();
        ASSERT_TRUE(eventually([&] { return rt->handledCount() > handled; }));
    };
    requestFrame();  // quiet: drawing rests from here
    int rested = engine->frames;
    const int resumes = engine->resumes;
    const int handled = rt->handledCount();
    drain();  // a stroke's task, say: its frame follows without a request
    ASSERT_TRUE(eventually([&] { return rt->handledCount() >= handled + 2; }));
    EXPECT_EQ(engine->frames, rested + 1);
    // No request came during that rest (as when a hidden window's display stops), yet the rest
    // is no frame time: the frame after it is told so.
    EXPECT_EQ(engine->resumes, resumes + 1);
    // The post's own wake-up may land during that frame, which then does not rest; the next does.
    requestFrame();
    rested = engine->frames;
    // Resting: requests are taken, not drawn, until a post.
    for (int i = 0; i < 3; ++i) requestFrame();
    EXPECT_EQ(engine->frames, rested);
    drain();
    ASSERT_TRUE(eventually([&] { return engine->frames > rested; }));
}

TEST_F(RenderThreadTest, FrameRequestsPiledBehindALongTaskQueueOneFrame)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    const int before = engine->frames;
    std::atomic<int> framesBeforeTask{-1};
    {
        Hold hold;  // a long task while the display keeps asking
        for (int i = 0; i < 10; ++i) rt->requestRender();
        rt->post([&] { framesBeforeTask = engine->frames.load(); });
        EXPECT_EQ(rt->queueSize(), 2);
    }
    drain();
    // The task waited behind one frame, not ten.
    EXPECT_EQ(framesBeforeTask, before + 1);
    EXPECT_EQ(engine->frames, before + 1);
    // Once that frame is taken, the next request queues one again.
    rt->requestRender();
    ASSERT_TRUE(eventually([&] { return engine->frames >= before + 2; }));
    // A frame request dropped by a clearing teardown does not hold the next one back.
    {
        Hold hold;
        rt->requestRender();
        rt->postDestroyEngine(true);
    }
    rt->waitUntilDestroy();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    const int rebound = engine->frames;
    rt->requestRender();
    ASSERT_TRUE(eventually([&] { return engine->frames > rebound; }));
}

TEST_F(RenderThreadTest, FullQueueNeverBlocksTheFrameRequestOrTheOwner)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    std::atomic<int> ran{0};
    Hold hold;
    // Another producer fills the ring up to its mark...
    std::thread worker([&] {
        for (unsigned i = 0; i < RenderThread::kProducerMark; ++i) rt->post([&ran] { ++ran; });
    });
    worker.join();
    EXPECT_EQ(rt->queueSize(), static_cast<int>(RenderThread::kProducerMark));
    // ...and the owning thread still has room up to 4999 without waiting.
    while (rt->queueSize() < static_cast<int>(RenderThread::kQueueCapacity) - 1) rt->post([&ran] { ++ran; });
    EXPECT_TRUE(rt->isQueueFull());
    rt->requestRender();  // returns at once, queues nothing
    EXPECT_EQ(rt->queueSize(), 4999);
    std::thread blocked([&] { rt->post([&ran] { ++ran; }); });  // waits for room
    hold.release();
    blocked.join();
    drain();
    EXPECT_EQ(ran, 5000);
}

// The io and http workers never wait for room: the render thread may be waiting for them (a
// shape's download cancel waits for the listener call that posts the picture). What finds the
// queue full runs later, in posting order.
TEST_F(RenderThreadTest, AWorkerPostsWithoutWaitingForTheRenderThread)
{
    RenderThread* rt = RenderThread::get();
    Brush2::BrushOperationThread worker({}, {});
    worker.start();
    constexpr int kTasks = 6000;  // more than the queue holds
    std::promise<void> posted;
    std::shared_future<void> allPosted = posted.get_future().share();
    std::atomic<bool> waitedInVain{false};
    std::atomic<int> ran{0};
    std::vector<int> order;  // the render thread's
    rt->post([&, allPosted] {
        worker.post([&] {
            for (int i = 0; i < kTasks; ++i)
                rt->post([&order, &ran, i] {
                    order.push_back(i);
                    ++ran;
                });
            posted.set_value();
        });
        // The render thread waits for the worker, as the cancel does.
        if (allPosted.wait_for(10s) != std::future_status::ready) waitedInVain = true;
    });
    allPosted.wait();
    ASSERT_TRUE(eventually([&] { return ran.load() == kTasks; }));
    EXPECT_FALSE(waitedInVain);
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(RenderThreadTest, DiscardedTasksReleaseTheirWaiters)
{
    RenderThread* rt = RenderThread::get();
    std::atomic<bool> ran{false};
    std::future<bool> result;
    {
        Hold hold;
        result = std::async(std::launch::async, [&] { return rt->runAndWait([&] { ran = true; }); });
        ASSERT_TRUE(eventually([&] { return rt->queueSize() == 1; }));
        rt->postDestroyEngine(true);
    }
    EXPECT_FALSE(result.get());  // released as not run
    EXPECT_FALSE(ran);
}

TEST_F(RenderThreadTest, QuitDrainsAllButFramesAndTearsTheEngineDown)
{
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    std::atomic<int> ran{0};
    const int framesBefore = engine->frames;
    {
        auto hold = std::make_unique<Hold>();
        for (int i = 0; i < 5; ++i) rt->post([&ran] { ++ran; });
        for (int i = 0; i < 3; ++i) rt->requestRender();
        std::thread releaser([&] {
            // Once the quit task waits behind the others (the three requests queue one frame).
            eventually([&] { return rt->queueSize() >= 7; });
            hold->release();
        });
        rt->quit();
        releaser.join();
    }
    EXPECT_FALSE(rt->isRunning());
    EXPECT_EQ(ran, 5);
    // Only the two forced frames of the teardown were drawn.
    EXPECT_EQ(engine->frames, framesBefore + 2);
    EXPECT_EQ(engine->destroys, 1);
    EXPECT_EQ(view.calls.back(), "unbind");
    rt->waitUntilDestroy();  // returns: nothing bound, no thread

    // Without a render thread nothing waits: refused and released at once.
    bool notRun = false;
    rt->post([] {}, [&] { notRun = true; });
    EXPECT_TRUE(notRun);
    EXPECT_FALSE(rt->runAndWait([] {}));
    rt->start();
    drain();
}
