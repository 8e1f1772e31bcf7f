#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/Shape.h"
#include "../fakes/RecordingGraphics.h"

using namespace Brush2;
using test::Boards;
using test::onRender;

namespace {

struct Capture {
    std::string path;
    int x, y, w, h;
};

bool endsWith(const std::string& text, const std::string& end)
{
    return !end.empty() && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Records what it was asked and answers at once; with `write` set a capture leaves an empty file.
class FakeShot : public IScreenShot {
public:
    void captureScreen(std::string path, int x, int y, int w, int h, gfx::LayerType, int,
                       std::function<void(bool, std::string)> callback) override
    {
        captures.push_back({path, x, y, w, h});
        const bool ok = !endsWith(path, failing);
        if (ok && write) std::ofstream(path).put('\n');
        callback(ok, path);
    }
    bool isBusy() override { return false; }
    bool isPickColoring() override { return false; }
    bool isSaving() override { return false; }
    int mergePng(std::string* paths, int rows, int columns, const char* path, int) override
    {
        merged.assign(paths, paths + rows * columns);
        mergeRows = rows;
        mergeColumns = columns;
        mergedTo = path;
        return 0;
    }
    std::vector<Capture> captures;
    std::string failing;  // the capture of a path ending in this fails
    bool write = false;
    std::vector<std::string> merged;
    int mergeRows = 0, mergeColumns = 0;
    std::string mergedTo;
};

class ShotBuilder : public test::NullGraphicsBuilder {
public:
    explicit ShotBuilder(FakeShot* shot) : shot(shot) {}
    gfx::IWorld* getWorld() override { return nullptr; }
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

// A board with a recording screenshot object; tiles go to the working folder.
struct Exporter {
    Exporter()
    {
        BrushFileManager::getInstance()->setTempDir(".");
        onRender([this] { v.setGraphicsBuilder(new ShotBuilder(shot)); });
    }
    // Made before the boards and gone after them: a board that ends answers what it still owes.
    std::vector<std::pair<bool, std::string>> results;
    std::function<void(bool, std::string)> record = [this](bool ok, std::string text) {
        results.push_back({ok, text});
    };
    Boards boards{false};
    BrushView& v = *boards.a;
    FakeShot* shot = new FakeShot();
};

}  // namespace

// A large page is cut into tiles, one capture per frame, merged row by row at the end.
TEST(PngExport, TilesOneRequestPerFrameAndMergeOrder)
{
    Exporter e;
    BrushView& v = e.v;
    FakeShot* shot = e.shot;
    auto& results = e.results;
    onRender([&] {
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
    const std::string folder = shot->captures[0].path.substr(0, shot->captures[0].path.rfind('/') + 1);
    EXPECT_EQ(shot->captures[0].path, folder + "brush_1.png");
    EXPECT_EQ((std::vector<int>{shot->captures[0].x, shot->captures[0].y, shot->captures[0].w,
                                shot->captures[0].h}),
              (std::vector<int>{800, 400, 200, 100}));
    EXPECT_EQ(shot->captures[4].path, folder + "brush_5.png");
    EXPECT_EQ(shot->captures[4].w, 1000);
    EXPECT_EQ(shot->captures[4].h, 400);
    EXPECT_EQ(shot->mergeRows, 2);
    EXPECT_EQ(shot->mergeColumns, 3);
    std::vector<std::string> inOrder;
    for (int cell = 1; cell <= 6; ++cell) inOrder.push_back(folder + "brush_" + std::to_string(cell) + ".png");
    EXPECT_EQ(shot->merged, inOrder);
    EXPECT_EQ(shot->mergedTo, "out.png");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].first);
}

// A tile that fails, first, in the middle or last, fails the export: the merge would join whatever
// file lies under its name (an older export's) and report the page as saved.
TEST(PngExport, AFailedTileFailsTheExport)
{
    for (const char* failing : {"/brush_1.png", "/brush_5.png", "/brush_6.png"}) {
        SCOPED_TRACE(failing);
        Exporter e;
        e.shot->failing = failing;
        onRender([&] {
            Scene* page = e.v.getPage(1);
            page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), region(-200, -100, 1100, 400)),
                           true);
            e.v.savePng(1, 2, "out.png", 0, 0, e.record);
            for (int frame = 0; frame < 7; ++frame) e.v.update();
        });
        EXPECT_EQ(e.shot->captures.size(), 6u);
        EXPECT_TRUE(e.shot->merged.empty());
        ASSERT_EQ(e.results.size(), 1u);
        EXPECT_FALSE(e.results[0].first);
    }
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

// A page deleted before its turn is answered at once and the next request is served in the same
// frame; another page than the current one is shown for its capture only. A small type-2 page goes
// as one view-sized type-1 capture, and a type-0 capture is stored unpacked unless at the view's size.
TEST(PngExport, StalePagesOtherPagesAndLevels)
{
    Exporter e;
    onRender([&] {
        BrushView& v = e.v;
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.addPage(3, EVENT_SOURCE_LOCAL);
        v.gotoPage(1, false, EVENT_SOURCE_LOCAL);
        v.savePng(2, 2, "gone.png", 0, 0, e.record);
        v.savePng(3, 0, "exact.png", 1000, 500, e.record);
        v.savePng(3, 0, "other.png", 999, 500, e.record);
        const auto& queued = v.getOffScreenBeans();
        ASSERT_EQ(queued.size(), 3u);
        EXPECT_EQ((std::vector<int>{queued[0].screenshotType, queued[0].width, queued[0].height, queued[0].level}),
                  (std::vector<int>{1, 1000, 500, 1}));
        EXPECT_EQ(queued[1].level, 1);
        EXPECT_EQ(queued[2].level, 0);
        Scene* third = v.getPage(3);
        v.delPage(2, EVENT_SOURCE_LOCAL);
        v.update();
        ASSERT_EQ(e.shot->captures.size(), 1u);
        EXPECT_EQ(e.shot->captures[0].path, "exact.png");
        EXPECT_EQ(v.getCurScene(), v.getPage(1));
        EXPECT_TRUE(v.getPage(1)->getVisible());
        EXPECT_FALSE(third->getVisible());
    });
    ASSERT_EQ(e.results.size(), 2u);
    EXPECT_EQ(e.results[0], (std::pair<bool, std::string>{false, "gone.png"}));
    EXPECT_EQ(e.results[1], (std::pair<bool, std::string>{true, "exact.png"}));
}

// A board emptied while captures of its pages wait answers them as failed: its new first page
// takes the old first page's id, and was captured in its place and reported as done.
TEST(PngExport, AnEmptiedBoardFailsTheCapturesItOwed)
{
    Exporter e;
    onRender([&] {
        BrushView& v = e.v;
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.savePng(1, 0, "first.png", 1000, 500, e.record);
        v.savePng(2, 0, "second.png", 1000, 500, e.record);
        ASSERT_EQ(v.getOffScreenBeans().size(), 2u);
        ToolEvent begin(NET_EVENT_HISTORY_BEGIN, -1, -1, 0, 0, nullptr, nullptr);
        v.triggerEvent(&begin, -1);
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.update();
        v.update();
    });
    EXPECT_TRUE(e.shot->captures.empty());
    EXPECT_EQ(e.results, (std::vector<std::pair<bool, std::string>>{{false, "first.png"}, {false, "second.png"}}));
}

// A board that ends while captures wait never draws the frames they wait for: they fail as it goes,
// a page export with all its tiles as one failure.
TEST(PngExport, AnEndedBoardFailsTheCapturesItOwed)
{
    Boards boards(false);
    BrushFileManager::getInstance()->setTempDir(".");
    std::vector<std::pair<bool, std::string>> results;
    auto record = [&](bool ok, std::string text) { results.push_back({ok, text}); };
    auto* shot = new FakeShot();
    std::shared_ptr<BrushView> board = test::makeBoard("uuid-ended", 7, false, 1000, 500);
    ASSERT_NE(board, nullptr);
    onRender([&] {
        board->setGraphicsBuilder(new ShotBuilder(shot));
        Scene* page = board->getPage(1);
        page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), region(-200, -100, 1100, 400)), true);
        board->savePng(1, 0, "one.png", 1000, 500, record);
        board->savePng(1, 2, "tiled.png", 0, 0, record);
        ASSERT_EQ(board->getOffScreenBeans().size(), 7u);
        board.reset();
        SceneManager::getInstance()->destroyBrushView(7);
    });
    test::drain();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], (std::pair<bool, std::string>{false, "one.png"}));
    EXPECT_FALSE(results[1].first);
}

// Tiles still queued when the view changes size were cut for the old one and would be placed for
// the new: the export fails rather than merge a wrong picture. A whole-page capture goes on.
TEST(PngExport, AResizeFailsTheTilesCutForTheOldSize)
{
    Exporter e;
    onRender([&] {
        Scene* page = e.v.getPage(1);
        page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), region(-200, -100, 1100, 400)), true);
        e.v.savePng(1, 2, "tiled.png", 0, 0, e.record);
        e.v.savePng(1, 0, "whole.png", 640, 320, e.record);
        e.v.update();
        e.v.updateViewSize(1000, 500, 2);  // the density alone: the tiles still fit
        EXPECT_EQ(e.v.getOffScreenBeans().size(), 6u);
        e.v.updateViewSize(800, 400, 2);
        for (int frame = 0; frame < 7; ++frame) e.v.update();
    });
    ASSERT_EQ(e.shot->captures.size(), 2u);
    EXPECT_EQ(e.shot->captures[1].path, "whole.png");
    EXPECT_TRUE(e.shot->merged.empty());
    ASSERT_EQ(e.results.size(), 2u);
    EXPECT_FALSE(e.results[0].first);
    EXPECT_EQ(e.results[1], (std::pair<bool, std::string>{true, "whole.png"}));
}

// Every client of the user shares the temporary folder: the tiles of each export keep to a folder
// of their own, gone with them however the export ends: merged, failed, or its board ended.
TEST(PngExport, TilesKeepToTheirExportAndLeaveNothingBehind)
{
    std::string temp = (std::filesystem::temp_directory_path() / "png-tiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(temp.data()), nullptr);
    const auto isEmpty = [&] { return std::filesystem::is_empty(temp); };
    const Region large = region(-200, -100, 1100, 400);
    for (const std::string ending : {"merged", "failed", "ended"}) {
        SCOPED_TRACE(ending);
        {
            Exporter e;
            BrushFileManager::getInstance()->setTempDir(temp);
            e.shot->write = true;
            if (ending == "failed") e.shot->failing = "/brush_5.png";
            onRender([&] {
                Scene* page = e.v.getPage(1);
                page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), large), true);
                e.v.savePng(1, 2, "out.png", 0, 0, e.record);
                for (int frame = 0; frame < (ending == "ended" ? 2 : 7); ++frame) e.v.update();
            });
            ASSERT_FALSE(e.shot->captures.empty());
            const std::string& tile = e.shot->captures[0].path;
            EXPECT_EQ(tile.rfind(temp + "/", 0), 0u);
            EXPECT_NE(std::filesystem::path(tile).parent_path(), std::filesystem::path(temp));
            if (ending != "ended") {
                ASSERT_EQ(e.results.size(), 1u);
                EXPECT_EQ(e.results[0].first, ending == "merged");
                EXPECT_TRUE(isEmpty());
            }
        }
        EXPECT_TRUE(isEmpty());
    }
    // Two boards exporting at once never share a tile name.
    {
        Boards boards(false);
        BrushFileManager::getInstance()->setTempDir(temp);
        auto* shotA = new FakeShot();
        auto* shotB = new FakeShot();
        onRender([&] {
            boards.a->setGraphicsBuilder(new ShotBuilder(shotA));
            boards.b->setGraphicsBuilder(new ShotBuilder(shotB));
            for (BrushView* v : {boards.a.get(), boards.b.get()}) {
                Scene* page = v->getPage(1);
                page->addShape(std::make_shared<BoxShape>(page->getLocalContext(), large), true);
                v->savePng(1, 2, "out.png", 0, 0, nullptr);
            }
            ASSERT_EQ(boards.a->getOffScreenBeans().size(), 6u);
            ASSERT_EQ(boards.b->getOffScreenBeans().size(), 6u);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_NE(boards.a->getOffScreenBeans()[i].path, boards.b->getOffScreenBeans()[i].path);
        });
    }
    EXPECT_TRUE(isEmpty());
    BrushFileManager::getInstance()->setTempDir(".");
    std::filesystem::remove_all(temp);
}

namespace {

class ShapeReports : public BrushShapeCallback {
public:
    void onShapeCreate(int, const char*) override {}
    void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource source) override
    {
        reports.push_back({info->getUuid(), info->operationType, info->left, info->top, info->right,
                           info->bottom, info->degrees, static_cast<int>(source)});
    }
    void onSelectNothing() override {}
    struct Report {
        std::string uuid;
        int op;
        float left, top, right, bottom, degrees;
        int source;
    };
    std::vector<Report> reports;
};

class TurnedShape : public Shape {
public:
    explicit TurnedShape(BrushContext* c) : Shape(c) {}
    void getBounds(Point* low, Point* high) override
    {
        *low = Point(100, 100);
        *high = Point(300, 100);
    }
    float getRotate() const override { return turned; }
    float turned = 0;
};

}  // namespace

// The page fills in who changed a shape and where it is on screen, unrotated beside its angle.
TEST(ShapeReportsTest, PageCompletesTheRecord)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    ShapeReports host;
    v.setBrushShapeCallback(&host);
    test::onRender([&] {
        Scene* page = v.getPage(1);
        auto shape = std::make_shared<TurnedShape>(page->getLocalContext());
        shape->createId();
        page->addShape(shape, true);
        shape->onShapeChanged(3, true, nullptr);  // outside any event: the local participant
        EXPECT_EQ(page->getLastChangedShape(), shape.get());
        shape->onShapeChanged(3, true, "peer");
        shape->turned = 90;
        shape->onShapeChanged(1, false, nullptr);
        shape->onShapeChanged(4, true, nullptr);
        EXPECT_EQ(page->getLastChangedShape(), nullptr);
    });
    ASSERT_EQ(host.reports.size(), 4u);
    EXPECT_EQ(host.reports[0].uuid, "uuid-A");
    EXPECT_EQ(host.reports[0].source, EVENT_SOURCE_LOCAL);
    EXPECT_FLOAT_EQ(host.reports[0].left, 100);
    EXPECT_FLOAT_EQ(host.reports[0].right, 300);
    EXPECT_EQ(host.reports[1].uuid, "peer");
    EXPECT_EQ(host.reports[1].source, EVENT_SOURCE_LOCAL);  // the page's last event source: none yet, local
    // Rotated back by 90 degrees about (200, 100): the flat 200-wide box stands upright.
    EXPECT_NEAR(host.reports[2].left, 200, 1e-3);
    EXPECT_NEAR(host.reports[2].top, 200, 1e-3);
    EXPECT_NEAR(host.reports[2].right, 200, 1e-3);
    EXPECT_NEAR(host.reports[2].bottom, 0, 1e-3);
    EXPECT_FLOAT_EQ(host.reports[2].degrees, 90);
    v.setBrushShapeCallback(nullptr);
}
