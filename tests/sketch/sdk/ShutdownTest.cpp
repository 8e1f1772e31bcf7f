/*
 * Checks stopping the library with terminal and starting it again with initSdk. Stopping must
 * finish work already queued on the render thread and the io worker, may be repeated, and must
 * leave later unbinding able to complete. Starting again while running replaces the configuration
 * and file access but keeps the render thread and its engine.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "brush2/IBrushView.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/io/FileReaderWriter.h"
#include "brush2/render/RenderThread.h"
#include "icore/AssetIO.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SketchSdk.h"

namespace {

TEST(ShutdownTest, TerminalFinishesQueuedSavesAndStartsAgain)
{
    SketchSdk* sdk = SketchSdk::get();
    sdk->initSdk(nullptr);
    EXPECT_EQ(*sdk->getConfig()->rootResDir, QDir::homePath().toStdString());
    const QFileInfo temp(QString::fromStdString(SketchSdk::tempFolder()));
    EXPECT_TRUE(temp.isDir());
    EXPECT_EQ(temp.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    ASSERT_TRUE(Brush2::RenderThread::get()->isRunning());

    std::atomic<int> saved{0};
    // Saves queued from the render thread onto the io worker, as a view's save does.
    for (int i = 0; i < 20; ++i)
        Brush2::RenderThread::get()->post([&saved] {
            // Each save takes two hops, so terminal has to run the render thread's queue to its
            // end before it closes the io worker; in the opposite order, saves posted late would
            // be lost.
            asset::post([&saved] {
                // Slows the saves so that some should still be waiting when terminal is called;
                // one after another they take at least 20 times 2 ms, or 40 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                saved.fetch_add(1);
            });
        });
    sdk->terminal();
    // The count is read straight after terminal without any waiting, so terminal itself must have
    // waited for the saves.
    EXPECT_EQ(saved.load(), 20);
    EXPECT_FALSE(Brush2::RenderThread::get()->isRunning());
    EXPECT_EQ(asset::getGlobalTaskHandle(), nullptr);
    sdk->terminal();  // twice: nothing more happens

    sdk->initSdk(std::make_shared<SdkConfig>());
    EXPECT_TRUE(Brush2::RenderThread::get()->isRunning());
    ASSERT_NE(asset::getGlobalTaskHandle(), nullptr);
    std::atomic<bool> ran{false};
    asset::post([&ran] { ran = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ran && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ran.load());
}

TEST(ShutdownTest, UnbindAfterTerminalDoesNotWaitForEver)
{
    SketchSdk* sdk = SketchSdk::get();
    sdk->initSdk(nullptr);
    QWidget parent;
    parent.show();
    auto view = sdk->newBrushView("me", 900, true, 1800, 1000);
    ASSERT_NE(view, nullptr);
    BrushV2Window* window = sdk->newBrushWindow(QRect(0, 0, 200, 100));
    window->setParent(&parent);
    ASSERT_TRUE(sdk->bindWindow(view, window));
    // Let the render thread bind the core view to the window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // bindWindow returns before the render thread has done its part, so the state is polled;
    // stopping too early would leave nothing bound to test.
    while (!view->nativeView()->isBinding() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(view->nativeView()->isBinding());
    sdk->terminal();
    // The render thread has stopped and can no longer answer, so unbinding must release the core
    // view without waiting for it.
    sdk->unbindWindow(window);
    EXPECT_FALSE(view->nativeView()->isBinding());
    EXPECT_FALSE(window->isBindView());
    window->destory();
    EXPECT_TRUE(sdk->deleteBrushView(view));
    // Leaves the library running for whichever test comes next in the process.
    sdk->initSdk(nullptr);
}

TEST(ShutdownTest, AStartAgainReplacesFileAccessAndKeepsTheRenderThread)
{
    SketchSdk* sdk = SketchSdk::get();
    auto config = std::make_shared<SdkConfig>();
    config->rootResDir = std::string();
    sdk->initSdk(config);
    // An empty root is a root: kept, and relative paths open from the working folder.
    EXPECT_EQ(*sdk->getConfig()->rootResDir, "");
    // Holding the old reader keeps its address in use, so the comparison below cannot be fooled by
    // a new reader placed at the same address. The writer and config are held likewise.
    const auto reader = std::dynamic_pointer_cast<Brush2::iOSFileReaderImpl>(asset::getGlobalFileReader());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->resolve("shaders/a.bin"), "shaders/a.bin");
    const auto writer = asset::getGlobalFileWriter();
    ASSERT_NE(writer, nullptr);
    Brush2::RenderThread* render = Brush2::RenderThread::get();
    ASSERT_TRUE(render->isRunning());
    gfx::IEngine* engine = render->getEngine();

    // No terminal in between: this is a second start of a library that is already running.
    sdk->initSdk(nullptr);
    EXPECT_NE(sdk->getConfig(), config);
    EXPECT_EQ(*sdk->getConfig()->rootResDir, QDir::homePath().toStdString());
    EXPECT_NE(asset::getGlobalFileReader(), reader);
    EXPECT_NE(asset::getGlobalFileWriter(), writer);
    EXPECT_TRUE(render->isRunning());
    EXPECT_EQ(render->getEngine(), engine);
}

}  // namespace
