// Page pictures asked of a real view whose engine is down under its bound window: the frames
// skip drawing, so what they owe is answered as failed instead of never.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/HeadlessGl.h"
#include "brush2/BrushView.h"
#include "brush2/SceneManager.h"
#include "brush2/io/BrushFileManager.h"
#include "graphics/BrushGraphicsBuilder.h"

using namespace Brush2;

namespace {

// Takes a view's engine down in two ways, by a fault injected into a frame and by a window that
// fails to bind, and requires a failed answer to each PNG request. Requests are made on the render
// thread through onRender, and their callback records into Answers, which the test thread polls.
// Each case installs its own engine and view and removes both before the next one starts.
constexpr int kW = 64, kH = 48;

// The mutex lets the test thread poll the count while callbacks are still adding answers.
struct Answers {
    void add(bool ok, const std::string& text)
    {
        std::lock_guard lock(mutex);
        got.push_back({ok, text});
    }
    size_t size()
    {
        std::lock_guard lock(mutex);
        return got.size();
    }
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> got;
};

// Draws frames until `n` answers came.
bool answered(Answers& answers, size_t n)
{
    RenderThread* rt = RenderThread::get();
    // Each try asks for a frame, then runs an empty task on the render thread so that the count is
    // read after that thread has had a turn. A count already reached passes on the first try.
    return test::eventually(
        [&] {
            rt->wakeUp();
            rt->requestRender();
            test::onRender([] {});
            return answers.size() >= n;
        },
        std::chrono::seconds(10));
}

TEST(CapturesOfADownEngine, AreAnsweredAsFailed)
{
    enum Down { ByAGpuFault, ByABadWindow };
    struct Case {
        const char* name;
        Down down;
    };
    const Case cases[] = {{"a GPU fault in a frame", ByAGpuFault}, {"a window the kit cannot use", ByABadWindow}};
    const std::string dir = std::filesystem::temp_directory_path() / "zuv_down_capture";
    std::filesystem::create_directories(dir);
    BrushFileManager::getInstance()->setTempDir(dir);
    RenderThread* rt = RenderThread::get();
    auto* manager = SceneManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Engine* engine = test::installEngine();
        manager->createBrushView("down-capture", 411, false, kW, kH);
        std::shared_ptr<BrushView> view = std::dynamic_pointer_cast<BrushView>(manager->getBrushView(411));
        ASSERT_TRUE(view);
        test::onRender([&] { view->setGraphicsBuilder(new effects::BrushGraphicsBuilder()); });
        test::HeadlessWindow good(kW, kH);
        test::HeadlessWindow bad(kW, kH, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffffff0)));
        rt->postCreateEngine(view.get(), c.down == ByABadWindow ? &bad : &good);
        rt->waitUntilReady();
        // The callback holds this by reference, so every answer owed must have arrived before the
        // loop body ends.
        Answers answers;
        auto record = [&](bool ok, std::string text) { answers.add(ok, text); };
        // Running total of requests made: 2, 3, 4 in the GPU fault case and 0, 1, 2 in the bad
        // window case, which skips the first pair.
        size_t owed = 0;
        if (c.down == ByAGpuFault) {
            ASSERT_TRUE(engine->isInited());
            // Asked in the frame that fails: the first is being captured, the second waits its turn.
            test::onRender([&] {
                // Arming the fault in the same task as the requests keeps a frame from failing
                // before they are made.
                rkit::testing::failNext(rkit::Fault::ContextLost);
                view->savePng(1, 0, dir + "/first.png", kW, kH, record);
                view->savePng(1, 0, dir + "/second.png", kW, kH, record);
            });
            owed = 2;
            ASSERT_TRUE(answered(answers, owed));
        }
        EXPECT_FALSE(engine->isInited());
        EXPECT_EQ(rt->contextState(), RenderContext::STATE_READY);  // still the view's window
        // Asked while down: answered at once.
        test::onRender([&] { view->savePng(1, 0, dir + "/later.png", kW, kH, record); });
        ++owed;
        // Checked before any further frame is requested, so an answer that needed one would show
        // up here.
        EXPECT_EQ(answers.size(), owed);
        ASSERT_TRUE(answered(answers, owed));
        // And once the window is unbound.
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        test::onRender([&] { view->savePng(1, 0, dir + "/unbound.png", kW, kH, record); });
        ++owed;
        ASSERT_TRUE(answered(answers, owed));
        {
            std::lock_guard lock(answers.mutex);
            for (const auto& [ok, text] : answers.got) EXPECT_FALSE(ok) << text;
        }
        // The test's own reference goes first, so it cannot keep the view alive past
        // destroyBrushView.
        view.reset();
        manager->destroyBrushView(411);
        test::onRender([] {});
        rt->setEngine(nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
