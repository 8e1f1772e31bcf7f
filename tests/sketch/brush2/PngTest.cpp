#include <gtest/gtest.h>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/Shape.h"
#include "graphics/effects/IBrushGraphicsBuilder.h"

using namespace Brush2;
using test::Boards;
using test::onRender;

namespace {

struct Capture {
    std::string path;
    int x, y, w, h;
};

// Captures nothing; records what it was asked and answers at once.
class FakeShot : public IScreenShot {
public:
    void captureScreen(std::string path, int x, int y, int w, int h, gfx::LayerType, CompressionLevel,
                       std::function<void(bool, std::string)> callback) override
    {
        captures.push_back({path, x, y, w, h});
        callback(true, path);
    }
    bool isBusy() override { return false; }
    bool isPickColoring() override { return false; }
    int mergePng(std::string* paths, int rows, int columns, const char* path, int) override
    {
        merged.assign(paths, paths + rows * columns);
        mergeRows = rows;
        mergeColumns = columns;
        mergedTo = path;
        return 0;
    }
    std::vector<Capture> captures;
    std::vector<std::string> merged;
    int mergeRows = 0, mergeColumns = 0;
    std::string mergedTo;
};

class ShotBuilder : public effects::IBrushGraphicsBuilder {
public:
    explicit ShotBuilder(FakeShot* shot) : shot(shot) {}
    gfx::IWorld* getWorld() override { return nullptr; }
    effects::IEraserEffect* newEraserEffect() override { return nullptr; }
    IScreenShot* newScreenShot() override { return shot; }
    FakeShot* shot;
};

// A shape whose screen bounds are given.
class BoxShape : public Shape {
public:
    BoxShape(BrushContext* c, Region r) : Shape(c), box(r) {}
    void getScreenBounds(Region& out) override { out = box; }
    Region box;
};

Region region(float x1, float y1, float x2, float y2)
{
    Region r;
    r.p1 = Point(x1, y1);
    r.p2 = Point(x2, y2);
    return r;
}

}  // namespace

// A large page is cut into tiles, one capture per frame, merged row by row at the end.
TEST(PngExport, TilesOneRequestPerFrameAndMergeOrder)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    auto* shot = new FakeShot();
    BrushFileManager::getInstance()->setTempDir(".");
    std::vector<std::pair<bool, std::string>> results;
    onRender([&] {
        v.setGraphicsBuilder(new ShotBuilder(shot));
        Scene* page = v.getPage(1);
        page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), region(-200, -100, 1100, 400)),
                       true);
        v.savePng(1, 2, "out.png", 0, 0, [&](bool ok, std::string text) { results.push_back({ok, text}); });
        ASSERT_EQ(v.getOffScreenBeans().size(), 6u);
        for (size_t frame = 1; frame <= 6; ++frame) {
            v.update();
            EXPECT_EQ(shot->captures.size(), frame);  // one request per frame
        }
        v.update();
        EXPECT_EQ(shot->captures.size(), 6u);
    });
    ASSERT_EQ(shot->captures.size(), 6u);
    EXPECT_EQ(shot->captures[0].path, "./brush_1.png");
    EXPECT_EQ((std::vector<int>{shot->captures[0].x, shot->captures[0].y, shot->captures[0].w,
                                shot->captures[0].h}),
              (std::vector<int>{800, 400, 200, 100}));
    EXPECT_EQ(shot->captures[4].path, "./brush_5.png");
    EXPECT_EQ(shot->captures[4].w, 1000);
    EXPECT_EQ(shot->captures[4].h, 400);
    EXPECT_EQ(shot->mergeRows, 2);
    EXPECT_EQ(shot->mergeColumns, 3);
    EXPECT_EQ(shot->merged, (std::vector<std::string>{"./brush_1.png", "./brush_2.png", "./brush_3.png",
                                                      "./brush_4.png", "./brush_5.png", "./brush_6.png"}));
    EXPECT_EQ(shot->mergedTo, "out.png");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].first);
}

TEST(PngExport, RefusalsAnswerAtOnce)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    std::vector<std::pair<bool, std::string>> results;
    auto record = [&](bool ok, std::string text) { results.push_back({ok, text}); };
    onRender([&] {
        v.savePng(1, 0, "a.png", 100, 100, record);  // no screenshot object: fails now, not never
        v.savePng(4, 0, "b.png", 100, 100, record);
        auto* shot = new FakeShot();
        v.setGraphicsBuilder(new ShotBuilder(shot));
        Scene* page = v.getPage(1);
        page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), region(0, 0, 3000, 1500)), true);
        BrushFileManager::getInstance()->setTempDir(std::string(250, 'd'));
        v.savePng(1, 2, "c.png", 0, 0, record);  // tile names beyond 259 characters
        EXPECT_TRUE(v.getOffScreenBeans().empty());
        BrushFileManager::getInstance()->setTempDir(".");
        v.savePng(1, 0, "d.png", 1000, 500, record);
        v.update();
        EXPECT_EQ(shot->captures.size(), 1u);
    });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], (std::pair<bool, std::string>{false, "a.png"}));
    EXPECT_EQ(results[1], (std::pair<bool, std::string>{false, "can't find page"}));
    EXPECT_EQ(results[2], (std::pair<bool, std::string>{false, "c.png"}));
    EXPECT_EQ(results[3], (std::pair<bool, std::string>{true, "d.png"}));
}
