#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/shape/Shape.h"
#include "../fakes/RecordingGraphics.h"

using namespace Brush2;
using test::Boards;
using test::onRender;

namespace {

// Writes no file; reports on the io thread a moment later, as the real one does once the file
// is written.
class IoShot : public IScreenShot {
public:
    void captureScreen(std::string path, int, int, int, int, gfx::LayerType, int,
                       std::function<void(bool, std::string)> callback) override
    {
        BrushThreadManager::getIoThread()->post([path, callback] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            callback(true, path);
        });
    }
    bool isBusy() override { return false; }
    bool isPickColoring() override { return false; }
    bool isSaving() override { return false; }
    int mergePng(std::string*, int, int, const char*, int) override
    {
        ++merges;
        return 0;
    }
    static inline std::atomic<int> merges{0};
};

// A builder that makes a new screenshot object each time the view asks.
class ShotBuilder : public test::NullGraphicsBuilder {
public:
    IScreenShot* newScreenShot() override { return new IoShot(); }
};

class BoxShape : public Shape {
public:
    BoxShape(BrushContext* c, Region r) : Shape(c), box(r) {}
    void getScreenBounds(Region& out) override { out = box; }
    Region box;
};

}  // namespace

// The tiles' merge runs on the io thread after the last tile is written; the view may replace
// its screenshot object on its own thread meanwhile (a new graphics builder). The merge must
// not read the view's object unguarded, nor use one that was deleted.
TEST(PngExportThreads, MergeWhileTheScreenShotObjectIsReplaced)
{
    Boards boards(false);
    auto* builder = new ShotBuilder();  // the view's from here on
    BrushView& v = *boards.a;
    BrushFileManager::getInstance()->setTempDir(".");
    std::promise<bool> reported;
    std::future<bool> result = reported.get_future();
    onRender([&] {
        v.setGraphicsBuilder(builder);
        Scene* page = v.getPage(1);
        Region r;
        r.p1 = Point(-200, -100);
        r.p2 = Point(1100, 400);
        page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), r), true);
        v.savePng(1, 2, "out.png", 0, 0, [&](bool ok, std::string) { reported.set_value(ok); });
        while (!v.getOffScreenBeans().empty()) v.update();
        // The last tile reports in a moment; the object is replaced before.
        v.setGraphicsBuilder(builder);
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    EXPECT_EQ(IoShot::merges.load(), 1);
}
