#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "BrushShape.pb.h"
#include "TwoBoards.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/Shape.h"
#include "common/JsonUtils.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::onRender;
using test::Recorder;
namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder() : path(fs::absolute("files-" + std::to_string(++count)))
    {
        fs::remove_all(path);
        fs::create_directories(path / "temp");
        BrushFileManager::getInstance()->setTempDir((path / "temp").string());
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
    static inline int count = 0;
};

// Waits until the fake managers of `manager` have seen `count` events: a replay lets other io
// tasks run between its events, so a drain of the io thread may end before the replay does.
size_t seenSoon(const std::string& manager, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Recorder::get().of(manager).size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Recorder::get().of(manager).size();
}

// A page record without the selection entry of the view's own participant, which a restored
// view has besides the restored ones.
std::string pageBytes(BrushView& v, int index, bool restored)
{
    BrushProto::Scene s;
    v.serialize(s, index);
    auto* entries = s.mutable_selectionmanager();
    for (int i = entries->size() - 1; i >= 0; --i)
        if (restored && entries->Get(i).contextid() == v.getUuid()) entries->DeleteSubrange(i, 1);
    return s.SerializeAsString();
}

// The bytes of a snapshot of the view, saved at `path`.
std::string snapshotBytes(BrushView& view, const std::string& path)
{
    int saved = 0;
    onRender([&] { saved = view.saveSnapshot(path); });
    EXPECT_EQ(saved, 1);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A zip archive of the named entries, deflated.
void writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        zipOpenNewFileInZip64(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

// Three pages with shapes, a zoomed canvas, raised z-order counters, a second participant with
// its own pen and a selection.
void furnish(BrushView& v)
{
    onRender([&] {
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.addPage(3, EVENT_SOURCE_LOCAL);
        for (int p = 1; p <= 3; ++p) {
            Scene* page = v.getPage(p);
            BrushContext* peer = page->addContext("peer");
            for (int i = 0; i < p; ++i) {
                auto shape = std::make_shared<Shape>(page->getLocalContext());
                shape->createId();
                page->addShape(shape, false);
            }
            page->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH);
            peer->getSelectionManager()->select(page->getShapes()->back());
        }
        v.getPage(2)->getCanvas()->postScale(2, 2, 0.5f, 0.5f);
        v.addContextProperty("peer")->normalWidth = {3, 0.25f};
        v.getContextProperty("uuid-A")->normalColor = {-1, 0xff00ff00u};
        v.gotoPage(2, false, EVENT_SOURCE_LOCAL);
    });
}

// Counts the width reports per (context, source).
class Widths : public BrushEventCallback {
public:
    void onStateChanged(const char*, EventType, int, int, float, float, tagEventSource) override {}
    void onColorChanged(const char*, PROPERTY_NAME, int, int, tagEventSource) override {}
    void onWidthChanged(const char* id, PROPERTY_NAME name, int, float width, tagEventSource s) override
    {
        if (name == 1001) seen[std::string(id) + "/" + std::to_string(s)] = width;
    }
    void onUndoRedoChanged(const char*, bool, bool, tagEventSource) override {}
    void onClearChanged(const char*, bool, tagEventSource) override {}
    void onEraserChanged(const char*, bool, tagEventSource) override {}
    void onUnGroupChanged(const char*, bool, bool, tagEventSource) override {}
    void onToolEventChanged(ToolEvent* e, tagEventSource) override { tools.push_back(e->getEventType()); }
    void onMotionEventChanged(MotionEvent*, EventType, tagEventSource) override {}
    void onPageChanged(const char*, int, int, tagEventSource) override {}
    void onCanvasChanged(const char*, float, bool, tagEventSource) override {}
    void onCanvasMoved(const char*, float, float, float, float, bool, tagEventSource) override {}
    void onSyncHistoryState(tagSyncHistoryType) override {}
    void onRecvNetData() override {}
    std::map<std::string, float> seen;
    std::vector<int> tools;
};

}  // namespace

TEST(Snapshot, ArchiveRoundTripIntoAFreshView)
{
    Folder dir;
    Boards boards(false);
    furnish(*boards.a);
    const std::string zip = dir / "board.zip";
    int saved = 0, opened = 0;
    onRender([&] { saved = boards.a->saveZipSnapshot(zip); });
    ASSERT_EQ(saved, 1);
    Widths widths;
    boards.b->setBrushEventCallback(&widths);
    onRender([&] { opened = boards.b->openZipSnapshot(zip); });
    boards.b->setBrushEventCallback(nullptr);
    ASSERT_EQ(opened, 1);
    // Every participant's pens are told to the host once opened, the others' as restored.
    EXPECT_FLOAT_EQ(widths.seen["peer/3"], 0.25f * 1600);
    EXPECT_EQ(widths.seen.count("uuid-A/3"), 1u);
    onRender([&] {
        ASSERT_EQ(boards.b->getPageCount(), 3);
        EXPECT_EQ(boards.b->getCurPage(), 2);
        EXPECT_TRUE(boards.b->getCurScene()->getVisible());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pageBytes(*boards.b, i, true), pageBytes(*boards.a, i, false)) << "page " << i + 1;
        EXPECT_EQ(boards.b->getPage(3)->getShapes()->size(), 3u);
        EXPECT_EQ(boards.b->getPage(3)->getContext("peer")->getSelectionManager()->getSelected().size(), 1u);
        EXPECT_FLOAT_EQ(boards.b->getContextProperty("peer")->normalWidth.value, 0.25f);
        EXPECT_EQ(boards.b->getContextProperty("uuid-A")->normalColor.value, 0xff00ff00u);
    });
    EXPECT_FALSE(fs::exists(dir / "temp/uuid-B"));  // the extraction folder is gone
    EXPECT_FALSE(fs::exists(dir / "uuid-A.snapshot"));
    // The archive holds the one entry.
    unzFile z = unzOpen64(zip.c_str());
    ASSERT_NE(z, nullptr);
    unz_global_info64 info;
    unzGetGlobalInfo64(z, &info);
    EXPECT_EQ(info.number_entry, 1u);
    EXPECT_EQ(unzLocateFile(z, "snapshot.zuvi", 1), UNZ_OK);
    unzClose(z);
}

TEST(Snapshot, HeadBytesAndRefusedFiles)
{
    Folder dir;
    Boards boards(false);
    furnish(*boards.a);
    const std::string path = dir / "s.zuvi";
    onRender([&] { ASSERT_EQ(boards.a->saveSnapshot(path), 1); });
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x0e\x66\x34\x01", 4));  // version 20211214
    EXPECT_EQ(bytes.substr(12, 8), std::string("*brush*\0", 8));

    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 7)},
        {"not a snapshot", "plain text"},
    };
    for (const Case& c : cases) {
        const std::string bad = dir / "bad.zuvi";
        std::ofstream(bad, std::ios::binary) << c.content;
        onRender([&] { EXPECT_EQ(boards.b->openSnapshot(bad, ""), 0) << c.what; });
    }
    // More pages than a view may have.
    BrushProto::View huge;
    huge.set_scenecount(BrushView::kMaxPages + 1);
    huge.set_canvaswidth(1000);
    huge.set_canvasheight(500);
    ZuviSnapshoot writer;
    writer.encodeBrushView(dir / "huge.zuvi", huge);
    BrushProto::Scene one;
    writer.addEncodeScene(one, true);
    writer.close();
    onRender([&] { EXPECT_EQ(boards.b->openSnapshot(dir / "huge.zuvi", ""), 0); });
    onRender([&] { EXPECT_EQ(boards.b->getPageCount(), 1); });  // refused before anything changed
    // Pages and participants each within their bound, but every page names them all: the
    // contexts of the pages together would pass the bound a live board keeps.
    BrushProto::View crowded;
    crowded.set_scenecount(300);
    crowded.set_canvaswidth(1000);
    crowded.set_canvasheight(500);
    BrushProto::Scene full;
    for (size_t i = 0; i < BrushView::kMaxContexts; ++i) {
        crowded.add_contexts()->set_contextid("peer-" + std::to_string(i));
        full.add_selectionmanager()->set_contextid("peer-" + std::to_string(i));
    }
    ASSERT_GT(300 * (BrushView::kMaxContexts + 1), BrushView::kMaxPageContexts);
    ZuviSnapshoot crowdedWriter;
    crowdedWriter.encodeBrushView(dir / "crowded.zuvi", crowded);
    for (int p = 0; p < 300; ++p) {
        full.set_sceneid(p);
        crowdedWriter.addEncodeScene(full, p == 299);
    }
    crowdedWriter.close();
    onRender([&] {
        EXPECT_EQ(boards.b->openSnapshot(dir / "crowded.zuvi", ""), 0);
        EXPECT_EQ(boards.b->getPageCount(), 1);
        EXPECT_EQ(boards.b->getCurScene()->getContextCount(), 1u);
    });
    // One page counted, but the page shown far past it: going there would make the pages up to it.
    crowded.set_scenecount(1);
    crowded.set_sceneindex(BrushView::kMaxPages);
    ZuviSnapshoot farWriter;
    farWriter.encodeBrushView(dir / "far.zuvi", crowded);
    farWriter.addEncodeScene(one, true);
    farWriter.close();
    onRender([&] {
        EXPECT_EQ(boards.b->openSnapshot(dir / "far.zuvi", ""), 0);
        EXPECT_EQ(boards.b->getPageCount(), 1);
        EXPECT_EQ(boards.b->getCurScene()->getContextCount(), 1u);
    });
}

// A board that kept within the live bounds opens from its snapshot: a peer went to the last page
// and many drew on the first. Each page opens with the participants it held, not all of them.
TEST(Snapshot, ABoardOfManyPagesAndDrawersOpens)
{
    Folder dir;
    Boards boards(false);
    BrushView& v = *boards.a;
    const int drawers = 40;
    onRender([&] { ASSERT_TRUE(test::crowdTheFirstPage(v, drawers)); });
    drain();
    const std::string path = dir / "many.zuvi";
    onRender([&] { ASSERT_EQ(v.saveSnapshot(path), 1); });
    onRender([&] {
        BrushView& b = *boards.b;
        ASSERT_EQ(b.openSnapshot(path, ""), 1);
        EXPECT_EQ(b.getPageCount(), BrushView::kMaxPages);
        for (int i = 0; i < drawers; ++i) EXPECT_TRUE(b.getPage(1)->isContextExist("peer-" + std::to_string(i)));
        EXPECT_FALSE(b.getPage(2)->isContextExist("peer-0"));
    });
}

// A view record without a page count (or with 0) opens with one page: the first page record.
TEST(Snapshot, NoPageCountOpensOnePage)
{
    Folder dir;
    Boards boards(false);
    onRender([&] { boards.b->addScene(2, EVENT_SOURCE_LOCAL); });
    for (bool absent : {true, false}) {
        SCOPED_TRACE(absent);
        BrushProto::View view;
        if (!absent) view.set_scenecount(0);
        view.set_canvaswidth(1000);
        view.set_canvasheight(500);
        ZuviSnapshoot writer;
        writer.encodeBrushView(dir / "one.zuvi", view);
        BrushProto::Scene page;
        page.set_sceneid(7);
        writer.addEncodeScene(page, true);
        writer.close();
        onRender([&] {
            EXPECT_EQ(boards.b->openSnapshot(dir / "one.zuvi", ""), 1);
            EXPECT_EQ(boards.b->getPageCount(), 1);
            EXPECT_EQ(boards.b->getCurScene()->getSceneId(), 7);
        });
    }
}

// A file of one page followed by millions of two-byte page records (a few megabytes, far less
// zipped), opened in an address space with room for the board but not for the records held:
// 0 when it opens as its one page.
int openTinyRecordsInBoundedSpace()
{
    Folder dir;
    Boards boards(false);
    constexpr int kRecords = 2'000'000;
    BrushProto::Scene first;
    first.set_sceneid(7);
    first.set_nextscenesize(2);
    const std::string firstBytes = first.SerializeAsString();
    BrushProto::View view;
    view.set_scenecount(1);
    view.set_canvaswidth(1000);
    view.set_canvasheight(500);
    view.set_nextscenesize(static_cast<int32_t>(firstBytes.size()));
    const std::string viewBytes = view.SerializeAsString();
    std::string file(20, '\0');
    const auto size = static_cast<uint32_t>(viewBytes.size());
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
    file.replace(8, 4, "\x0e\x66\x34\x01", 4);
    file.replace(12, 8, std::string("*brush*\0", 8));
    file += viewBytes + firstBytes;
    file.reserve(file.size() + 2u * kRecords);
    for (int i = 1; i < kRecords; ++i) file += std::string("\x08\x02", 2);  // the next record: 2 bytes
    file += std::string("\x08\x00", 2);
    std::ofstream(dir / "tiny.zuvi", std::ios::binary) << file;
    file = std::string();
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{128} << 20);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    int opened = 0;
    int count = 0;
    int id = 0;
    onRender([&] {
        try {
            opened = boards.b->openSnapshot(dir / "tiny.zuvi", "");
        } catch (const std::bad_alloc&) {
            opened = -1;  // would leave this wait without an end
        }
        count = boards.b->getPageCount();
        id = boards.b->getCurScene()->getSceneId();
    });
    fs::remove_all(dir.path);  // the exit after this runs no destructors
    return opened == 1 && count == 1 && id == 7 ? 0 : 1;
}

TEST(Snapshot, RecordsPastThePagesAreNotHeld)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any such limit";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(openTinyRecordsInBoundedSpace()), testing::ExitedWithCode(0), "");
#endif
}

// Pages are named by their ids (events, the texture cache, the lookups): a file whose pages would
// share one, or take the background page's, is refused before the board changes; a page counter
// at or below a page's id is raised, so a new page never takes an id already in use, and ids or a
// counter so high that new ids would run past the largest int are refused.
TEST(Snapshot, PageIdsStayDistinct)
{
    Folder dir;
    Boards boards(false);
    struct Case {
        const char* what;
        int pages;
        std::vector<int> ids;  // one record per entry
        int counter;
        int opened;
        int shown = 0;  // the page shown, 0 when not written
    } cases[] = {
        {"two records, one id", 2, {3, 3}, 9, 0},
        {"the background page's id", 2, {-1, 4}, 9, 0},
        {"a page without record takes its index", 3, {5, 2}, 9, 0},
        {"the highest id", 1, {std::numeric_limits<int>::max()}, 0, 0},
        {"an id that leaves no room for new ones", 1, {std::numeric_limits<int>::max() - 5}, 0, 0},
        {"the highest counter", 1, {0}, std::numeric_limits<int>::max(), 0},
        {"a counter below the ids", 2, {0, 1}, 0, 1},
        {"ids and counter below the background page's", 2, {-5, -4}, -20, 1},
        {"records past the pages, on pages made to show the last", 1, {0, 0, -1}, 9, 0, 3},
        {"the last page shown", 2, {0, 1}, 9, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onRender([&] {
            boards.b->reset(EVENT_SOURCE_LOCAL);
            boards.b->addPage(2, EVENT_SOURCE_LOCAL);
        });
        BrushProto::View view;
        view.set_scenecount(c.pages);
        view.set_sceneidbuilder(c.counter);
        view.set_sceneindex(c.shown);
        view.set_canvaswidth(1000);
        view.set_canvasheight(500);
        ZuviSnapshoot writer;
        writer.encodeBrushView(dir / "ids.zuvi", view);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            BrushProto::Scene page;
            page.set_sceneid(c.ids[i]);
            writer.addEncodeScene(page, i + 1 == c.ids.size());
        }
        writer.close();
        onRender([&] {
            ASSERT_EQ(boards.b->openSnapshot(dir / "ids.zuvi", ""), c.opened);
            if (!c.opened) {
                EXPECT_EQ(boards.b->getPageCount(), 2);  // as it was
                return;
            }
            for (int p = 3; p <= 6; ++p) ASSERT_TRUE(boards.b->addPage(p, EVENT_SOURCE_LOCAL));
            std::set<int> ids{boards.b->getBgPage()->getSceneId()};
            for (int p = 1; p <= boards.b->getPageCount(); ++p) ids.insert(boards.b->getPage(p)->getSceneId());
            EXPECT_EQ(ids.size(), 7u);
        });
    }
}

// From the highest counter a file may hold, pages made and deleted take every id left; then a new
// page is refused instead of the counter wrapping onto ids in use.
TEST(Snapshot, PageCounterNeverWraps)
{
    Folder dir;
    Boards boards(false);
    BrushProto::View view;
    view.set_scenecount(1);
    view.set_sceneidbuilder(std::numeric_limits<int>::max() - BrushView::kMaxPages);
    view.set_canvaswidth(1000);
    view.set_canvasheight(500);
    ZuviSnapshoot writer;
    writer.encodeBrushView(dir / "high.zuvi", view);
    BrushProto::Scene page;
    page.set_sceneid(0);
    writer.addEncodeScene(page, true);
    writer.close();
    onRender([&] {
        ASSERT_EQ(boards.b->openSnapshot(dir / "high.zuvi", ""), 1);
        int made = 0;
        while (made <= BrushView::kMaxPages && boards.b->addPage(2, EVENT_SOURCE_NET)) {
            ++made;
            EXPECT_GT(boards.b->getPage(2)->getSceneId(), 0);
            ASSERT_TRUE(boards.b->delPage(2, EVENT_SOURCE_NET));
        }
        EXPECT_EQ(made, BrushView::kMaxPages);
        EXPECT_FALSE(boards.b->copyPage(1, EVENT_SOURCE_NET));
        EXPECT_EQ(boards.b->getPageCount(), 1);
    });
}

// A page record's canvas matrix that is not finite or cannot be inverted is refused: the page
// keeps its own transform, so input and drawing stay finite; a usable one is taken.
TEST(Snapshot, UnusableCanvasMatrixIsRefused)
{
    Folder dir;
    Boards boards(false);
    struct Case {
        const char* what;
        std::vector<float> matrix;
        float expectX;  // canvas x under view x 100
    } cases[] = {
        {"not a number", {NAN, 0, 0, 0, 1, 0, 0, 0, 1}, 100},
        {"infinite shift", {1, 0, INFINITY, 0, 1, 0, 0, 0, 1}, 100},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
        {"scale two", {2, 0, 0, 0, 2, 0, 0, 0, 1}, 50},
    };
    for (const Case& c : cases) {
        BrushProto::View view;
        view.set_scenecount(1);
        view.set_canvaswidth(1000);
        view.set_canvasheight(500);
        BrushProto::Scene page;
        page.set_sceneid(4);
        for (float v : c.matrix) page.mutable_canvas()->add_matrix(v);
        ZuviSnapshoot writer;
        writer.encodeBrushView(dir / "m.zuvi", view);
        writer.addEncodeScene(page, true);
        writer.close();
        onRender([&] {
            ASSERT_EQ(boards.b->openSnapshot(dir / "m.zuvi", ""), 1) << c.what;
            float x = 0, y = 0;
            boards.b->getCurScene()->getCanvas()->viewToCanvas(100, 100, &x, &y);
            EXPECT_FLOAT_EQ(x, c.expectX) << c.what;
            EXPECT_TRUE(std::isfinite(y)) << c.what;
        });
    }
}

// A text whose stored bytes are not UTF-8 (a hand-made or damaged file): the snapshot opens,
// the text keeps what is readable, and the view is not left opening (it would draw no frame
// and refuse every save after).
TEST(Snapshot, MalformedTextStillOpens)
{
    Folder dir;
    Boards boards(false);
    BrushProto::View view;
    view.set_scenecount(1);
    view.set_canvaswidth(1000);
    view.set_canvasheight(500);
    BrushProto::Scene page;
    page.set_sceneid(3);
    BrushProto::Shape* text = page.mutable_rootshape()->add_childshapes();
    text->set_shapetype(SHAPE_TEXT);
    text->set_shapeid("t-1");
    text->set_visible(true);
    text->MutableExtension(BrushProto::textShape)->mutable_textmarker()->set_text("ab\xff\xc3");
    ZuviSnapshoot writer;
    writer.encodeBrushView(dir / "text.zuvi", view);
    writer.addEncodeScene(page, true);
    writer.close();
    onRender([&] {
        int opened = -9;
        try {
            opened = boards.b->openSnapshot(dir / "text.zuvi", "");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "opening threw: " << e.what();
        }
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(boards.b->isOpeningPorject());
        ASSERT_NE(boards.b->getCurScene()->findShape("t-1"), nullptr);
        BrushProto::Shape back;
        boards.b->getCurScene()->findShape("t-1")->serialize(back);
        EXPECT_EQ(back.GetExtension(BrushProto::textShape).textmarker().text(), "ab\xef\xbf\xbd\xef\xbf\xbd");
        EXPECT_EQ(boards.b->saveSnapshot(dir / "again.zuvi"), 1);
    });
}

TEST(Snapshot, FailedSaveKeepsThePreviousArchive)
{
    Folder dir;
    Boards boards(false);
    const std::string zip = dir / "keep.zip";
    onRender([&] { ASSERT_EQ(boards.a->saveZipSnapshot(zip), 1); });
    const auto before = fs::file_size(zip);
    // The temporary archive beside the target cannot be made.
    fs::create_directories(zip + ".uuid-A.part/blocker");
    int r = 0;
    onRender([&] { r = boards.a->saveZipSnapshot(zip); });
    EXPECT_EQ(r, -2);
    ASSERT_TRUE(fs::exists(zip));
    EXPECT_EQ(fs::file_size(zip), before);
}

// A canvas narrower than two units is refused and leaves the file at the target as it was; from two
// units on the archive replaces it.
TEST(Snapshot, NarrowCanvasIsRefusedAndLeavesTheTarget)
{
    Folder dir;
    Boards boards(false);
    const std::string zip = dir / "old.zip";
    const struct {
        float width;
        int result;
        bool kept;
    } cases[] = {{1.9f, -1, true}, {2, 1, false}};
    for (const auto& c : cases) {
        std::ofstream(zip, std::ios::binary | std::ios::trunc) << "old";
        int r = 0;
        onRender([&] {
            boards.a->getCanvas()->setCanvasSize(c.width, 500);
            r = boards.a->saveZipSnapshot(zip);
        });
        EXPECT_EQ(r, c.result) << c.width;
        std::ifstream in(zip, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes == "old", c.kept) << c.width;
        EXPECT_FALSE(fs::exists(dir / "uuid-A.snapshot")) << c.width;
    }
}

TEST(Snapshot, HandMadeArchiveWritesNothingOutside)
{
    Folder dir;
    Boards boards(false);
    const std::string content = snapshotBytes(*boards.a, dir / "s.zuvi");
    const std::string zip = dir / "evil.zip";
    writeArchive(zip, {{"../x", "boo"}, {"snapshot.zuvi", content}, {"extra.txt", "boo"}});
    int r = 0;
    onRender([&] { r = boards.b->openZipSnapshot(zip); });
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(fs::exists(dir / "temp/x"));
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "temp/uuid-B"));
}

// An archive entry that unpacks to more than the view's limit is not taken: a snapshot that big
// fails the open, an event file that big is left out.
TEST(Snapshot, OversizedArchiveEntriesAreRefused)
{
    Folder dir;
    Boards boards(false);
    const std::string content = snapshotBytes(*boards.a, dir / "s.zuvi");
    BrushProto::EventHistory h;
    while (h.ByteSizeLong() <= content.size()) {
        BrushProto::Event* e = h.add_events();
        e->set_eventtype(1027);
        e->set_businessid(2);
        e->set_contextid("uuid-A");
    }
    const std::string events = h.SerializeAsString();
    const std::string zip = dir / "big.zip";
    writeArchive(zip, {{"snapshot.zuvi", content}, {"event.zuvi", events}});
    struct Case {
        uint64_t limit;
        int result;
        size_t eventsApplied;
    } cases[] = {{content.size() - 1, 0, 0}, {content.size(), 1, 0}, {events.size(), 1, static_cast<size_t>(h.events_size())}};
    for (const Case& c : cases) {
        Recorder::get().clear();
        boards.b->setArchiveEntryLimit(c.limit);
        int r = -1;
        onRender([&] { r = boards.b->openZipSnapshot(zip); });
        EXPECT_EQ(r, c.result) << c.limit;
        EXPECT_EQ(Recorder::get().of("uuid-A").size(), c.eventsApplied) << c.limit;
    }
}

// The view's uuid names its temporary folder and files; one that climbs ("../victim") stays a
// plain name in the folder meant for it: opening an archive removes nothing outside it, and a
// save's partial file lands beside its target.
TEST(Snapshot, TheUuidCannotLeadTemporaryFilesOut)
{
    Folder dir;
    Boards boards(false);
    fs::create_directories(dir.path / "victim");
    std::ofstream(dir / "victim/keep.txt") << "mine";
    auto view = test::makeBoard("../victim", 9, false, 1000, 500);
    ASSERT_NE(view, nullptr);
    int saved = 0, opened = 0;
    onRender([&] { saved = view->saveZipSnapshot(dir / "board.zip"); });
    EXPECT_EQ(saved, 1);
    onRender([&] { opened = view->openZipSnapshot(dir / "board.zip"); });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(fs::exists(dir / "victim/keep.txt"));
    EXPECT_FALSE(fs::exists(dir / "temp/___victim"));  // its extraction folder is gone again
    view.reset();
    SceneManager::getInstance()->destroyBrushView(9);
    EXPECT_TRUE(fs::exists(dir / "victim/keep.txt"));
}

// Every client of the user shares the temporary folder: another client opening the same board
// meanwhile keeps what it extracts, and this open leaves nothing of its own behind.
TEST(Snapshot, AnOpenLeavesAnotherClientsExtractionAlone)
{
    Folder dir;
    Boards boards(false);
    const std::string zip = dir / "board.zip";
    furnish(*boards.a);
    int opened = 0;
    onRender([&] { ASSERT_EQ(boards.a->saveZipSnapshot(zip), 1); });
    fs::create_directories(dir.path / "temp/uuid-B");
    std::ofstream(dir / "temp/uuid-B/snapshot.zuvi") << "theirs";
    onRender([&] { opened = boards.b->openZipSnapshot(zip); });
    EXPECT_EQ(opened, 1);
    std::ifstream theirs(dir / "temp/uuid-B/snapshot.zuvi");
    std::string text;
    theirs >> text;
    EXPECT_EQ(text, "theirs");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path / "temp")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"uuid-B"});
}

// A stored event goes back through the receive path without making anyone a client.
TEST(Snapshot, EventsOfTheArchiveRegisterNoClient)
{
    Folder dir;
    Boards boards(false);
    BrushProto::EventHistory h;
    BrushProto::Event* e = h.add_events();
    e->set_eventtype(1027);
    e->set_businessid(2);
    e->set_contextid("uuid-A");
    e->set_sceneid(0);
    std::ofstream(dir / "event.zuvi", std::ios::binary) << h.SerializeAsString();
    onRender([&] { ASSERT_EQ(boards.b->saveSnapshot(dir / "s.zuvi"), 1); });
    onRender([&] { EXPECT_EQ(boards.b->openSnapshot(dir / "s.zuvi", dir / "event.zuvi"), 1); });
    EXPECT_TRUE(SceneManager::getInstance()->getClients(2).empty());
    EXPECT_EQ(Recorder::get().of("uuid-A").size(), 1u);
}

// The events of an archive are applied while the host hears nothing of them; the report that
// follows the opening still tells the host every participant's tool, as without events.
TEST(Snapshot, ToolsAreReportedAfterTheStoredEvents)
{
    Folder dir;
    Boards boards(false);
    BrushProto::EventHistory h;
    BrushProto::Event* e = h.add_events();
    e->set_eventtype(1027);
    e->set_businessid(2);
    e->set_contextid("uuid-A");
    e->set_sceneid(0);
    std::ofstream(dir / "event.zuvi", std::ios::binary) << h.SerializeAsString();
    onRender([&] { ASSERT_EQ(boards.b->saveSnapshot(dir / "s.zuvi"), 1); });
    Recorder::get().inState = std::make_shared<ToolEvent>(TOOL_STRAIGHT_LINE, 0, 0, 0, 0, nullptr, nullptr);
    for (const std::string events : {"none.zuvi", "event.zuvi"}) {
        SCOPED_TRACE(events);
        Widths widths;
        boards.b->setBrushEventCallback(&widths);
        onRender([&] { EXPECT_EQ(boards.b->openSnapshot(dir / "s.zuvi", dir / events), 1); });
        boards.b->setBrushEventCallback(nullptr);
        EXPECT_FALSE(widths.tools.empty());
        for (int code : widths.tools) EXPECT_EQ(code, TOOL_STRAIGHT_LINE);
    }
    Recorder::get().inState.reset();
}

// Sync and presence markers are never stored: in a file they are skipped. A begin marker left
// the board undrawn for good, and a history request made a server view send its history to all.
// Values that are not finite are refused as a peer's are (an archive comes from a peer).
TEST(Snapshot, SyncMarkersAndNonFiniteValuesOfAFileAreSkipped)
{
    Folder dir;
    Boards boards(false);
    boards.b->setIsServer(true);
    BrushProto::EventHistory h;
    for (int code : {5003, 5001, 2001, 1027}) {
        BrushProto::Event* e = h.add_events();
        e->set_eventtype(code);
        e->set_businessid(2);
        e->set_contextid("uuid-A");
        e->set_sceneid(0);
        if (code == 2001) e->MutableExtension(BrushProto::motionEvent)->set_x(NAN);
    }
    std::ofstream(dir / "event.zuvi", std::ios::binary) << h.SerializeAsString();
    onRender([&] { ASSERT_EQ(boards.b->saveSnapshot(dir / "s.zuvi"), 1); });
    boards.channel->clear();
    onRender([&] { EXPECT_EQ(boards.b->openSnapshot(dir / "s.zuvi", dir / "event.zuvi"), 1); });
    drain();
    EXPECT_EQ(boards.b->getSyncState(), 0);
    EXPECT_TRUE(boards.channel->sent().empty());
    EXPECT_EQ(Recorder::get().of("uuid-A").size(), 1u);  // the page event only
    // The same file as an event-history file.
    Recorder::get().clear();
    int r = 0;
    onRender([&] { r = boards.b->openProject(dir / "event.zuvi", true); });
    drain();
    EXPECT_EQ(r, 1);
    for (const auto& s : boards.channel->sent()) EXPECT_EQ(s.code, 1027);
    EXPECT_EQ(Recorder::get().of("uuid-A").size(), 1u);
    EXPECT_EQ(boards.b->getSyncState(), 0);
}

TEST(EventHistoryFile, SaveOpenAndResend)
{
    Folder dir;
    Boards boards(false);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    boards.b->getGlobalProperty()->saveEventHistory = true;
    for (auto m : {MotionEvent(MOTION_DOWN, 10, 10, 1, 0, 0), MotionEvent(MOTION_UP, 300, 300, 1, 0, 0)})
        boards.a->sendMotionEvent(&m, -1);
    drain();
    const std::string path = dir / "history.zuvi";
    int r = 0;
    onRender([&] { r = boards.a->saveFile(path); });
    ASSERT_EQ(r, 1);
    // A local-only command slipped into the file is not applied.
    BrushProto::EventHistory h;
    {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(h.ParseFromIstream(&in));
    }
    ASSERT_EQ(h.events_size(), 2);
    BrushProto::Event* shot = h.add_events();
    shot->set_eventtype(1032);
    shot->set_contextid("uuid-A");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        h.SerializeToOstream(&out);
    }
    Recorder::get().clear();
    for (bool resend : {false, true}) {
        boards.channel->clear();
        onRender([&] { r = boards.b->openProject(path, resend); });
        drain();
        EXPECT_EQ(r, 1);
        std::vector<int> codes;
        for (auto& s : Recorder::get().of("uuid-A")) codes.push_back(s.code * 10 + s.source);
        EXPECT_EQ(codes, (std::vector<int>{20013, 20033})) << "resend " << resend;
        EXPECT_EQ(boards.b->getEventHistory().events_size(), 2);
        EXPECT_EQ(boards.channel->sent().size(), resend ? 2u : 0u);
        Recorder::get().clear();
    }
    std::ofstream(dir / "damaged.zuvi", std::ios::binary) << "\xff\xff\xff";
    onRender([&] { r = boards.b->openProject(dir / "damaged.zuvi", false); });
    EXPECT_EQ(r, 0);
    // A missing file opens an empty board; a page slide under way ends with the open.
    onRender([&] {
        boards.b->gotoPage(2, true, EVENT_SOURCE_LOCAL);
        ASSERT_TRUE(boards.b->isPageAnimating());
        r = boards.b->openProject(dir / "missing.zuvi", false);
        EXPECT_FALSE(boards.b->isPageAnimating());
        EXPECT_EQ(boards.b->getPageCount(), 1);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(boards.b->getEventHistory().events_size(), 0);
}

// Pictures and arcs travel and are kept as shares of the slide; the peer that receives them and
// the board that opens the file read them as shares of the canvas again, as the sender's own
// states did.
TEST(EventHistoryFile, SlideSharesReadBackAsCanvasShares)
{
    Folder dir;
    Boards boards(true, true, 1000, 750);
    boards.a->setSlideSize(0, 0, 1000, 500);  // fitted: (0, 125) to (1000, 625) of the canvas
    boards.b->setSlideSize(0, 0, 1000, 500);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    Shape2dEvent picture(EventType(7101), false);
    Shape2dInfo info(500, 300, 700, 500, "p", "/tmp/p.png", 0, false, false, false, tagImageAlignType(0));
    picture.addShape(info);
    boards.a->postShape2dEvent(&picture, -1);
    ToolEvent arc(EventType(1055), 0, 0, 0, 0,
                  R"({"x":0.5,"y":0.4,"w":0.1,"h":0.2,"start_angle":0,"sweep_angle":1})", nullptr);
    boards.a->postToolEvent(&arc, -1);
    drain();
    const std::string path = dir / "history.zuvi";
    int r = 0;
    onRender([&] { r = boards.a->saveFile(path); });
    ASSERT_EQ(r, 1);
    onRender([&] { r = boards.b->openProject(path, false); });
    drain();
    ASSERT_EQ(r, 1);
    // What a seen unit holds: the picture's start corner, or the arc's centre and sizes.
    auto values = [](const test::Seen& s) {
        if (s.code == 7101) return s.picture;
        JsonUtils::Document doc;
        JsonUtils::strToJson(s.text.c_str(), doc);
        std::vector<float> v;
        for (const char* k : {"x", "y", "w", "h"})
            v.push_back(doc.IsObject() && doc.HasMember(k) ? doc[k].GetFloat() : NAN);
        return v;
    };
    for (int code : {7101, 1055}) {
        std::map<int, std::vector<float>> bySource;
        for (auto& s : Recorder::get().of("uuid-A"))
            if (s.code == code) bySource[s.source] = values(s);
        const std::vector<float>& sent = bySource[EVENT_SOURCE_LOCAL];
        ASSERT_FALSE(sent.empty()) << code;
        for (int source : {EVENT_SOURCE_NET, EVENT_SOURCE_RESTORE}) {
            ASSERT_EQ(bySource[source].size(), sent.size()) << code << " from " << source;
            for (size_t i = 0; i < sent.size(); ++i)
                EXPECT_NEAR(bySource[source][i], sent[i], 1e-4) << code << " from " << source << ", value " << i;
        }
    }
}

// A save that cannot be written whole (here the file size limit stands in for a full disk)
// leaves the file saved before as it was, and the history still reads as unsaved.
TEST(EventHistoryFile, FailedSaveKeepsThePreviousFile)
{
    Folder dir;
    Boards boards(false);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    auto stroke = [&](int n) {
        for (int i = 0; i < n; ++i) {
            MotionEvent down(MOTION_DOWN, 10, 10 + i, 1, 0, 0), up(MOTION_UP, 300, 300 + i, 1, 0, 0);
            boards.a->sendMotionEvent(&down, -1);
            boards.a->sendMotionEvent(&up, -1);
        }
        drain();
    };
    stroke(1);
    const std::string path = dir / "history.zuvi";
    // The save as a query answers its result; 6030 answers whether the history changed since the
    // last save that succeeded.
    auto query = [&](int code) {
        int answer = -1;
        onRender([&] {
            ToolEvent q(EventType(code), 0, 0, 0, 0, code == LOCAL_SAVE_FILE ? path.c_str() : nullptr,
                        nullptr);
            answer = boards.a->triggerEventObtainReslut(&q, -1).intData1;
        });
        return answer;
    };
    ASSERT_EQ(query(LOCAL_SAVE_FILE), 1);
    EXPECT_EQ(query(6030), 0);
    std::ifstream first(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(first)), {});
    stroke(100);
    EXPECT_EQ(query(6030), 1);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int r = query(LOCAL_SAVE_FILE);
    ToolEvent command(LOCAL_SAVE_FILE, 0, 0, 0, 0, path.c_str(), nullptr);
    boards.a->postToolEvent(&command, -1);
    drain();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(query(6030), 1);  // neither failed save counts as saved
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
    EXPECT_FALSE(fs::exists(path + ".uuid-A.part"));
}

// A save during a replay of more events than the render queue holds: the save waits for the
// history tasks queued on the io thread behind the replay, while the replay posts to the render
// thread that runs the save. Neither may wait for the other. The render thread is held until the
// replay finds its queue full, so the stroke's history task comes behind a replay that has no
// room, however the threads are scheduled. Meanwhile the replay waits for room with the one event
// it holds: it heaps none of the rest beside the full queue.
TEST(EventHistoryFile, SaveDuringALongReplayEnds)
{
    Folder dir;
    Boards boards(false);
    boards.b->getGlobalProperty()->saveEventHistory = true;
    BrushProto::EventHistory h;
    for (int i = 0; i < 6000; ++i) {  // no pauses: the render queue fills at once
        BrushProto::Event* e = h.add_events();
        e->set_eventtype(1027);
        e->set_eventtime(1000);
        e->set_contextid("uuid-A");
    }
    std::ofstream(dir / "replay.zuvi", std::ios::binary) << h.SerializeAsString();
    auto result = std::make_shared<std::promise<int>>();
    std::future<int> saved = result->get_future();
    bool filled = false;
    int heaped = -1;  // the workers' tasks beside the full queue once the save ended
    // The events have one time, so the replay pauses only to wait for room.
    auto roomWaits = std::make_shared<std::atomic<int>>(0);
    boards.b->setReplaySleep([roomWaits](int ms) {
        ++*roomWaits;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    constexpr int kSpare = 8;  // tasks of the stroke's history work, not the replay's
    RenderThread::get()->post([&, result] {
        boards.b->openReplay(dir / "replay.zuvi");
        // The io worker's posts find no room once this many tasks wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (RenderThread::get()->queueSize() < static_cast<int>(RenderThread::kProducerMark) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        filled = RenderThread::get()->queueSize() >= static_cast<int>(RenderThread::kProducerMark);
        // Until the replay has waited for room a few times, or heaped its events beside the queue.
        while (roomWaits->load() < 3 && RenderThread::get()->overflowSize() <= kSpare &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            // A stroke drawn meanwhile: its history task waits behind the replay.
            std::lock_guard lock(boards.b->getMutex());
            MotionEvent down(MOTION_DOWN, 10, 10, 1, 0, 0);
            boards.b->saveHistory(&down, true);
        }
        const int ok = boards.b->saveFile(dir / "saved.zuvi");
        heaped = RenderThread::get()->overflowSize();
        result->set_value(ok);
    });
    if (saved.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the save and the replay wait for each other";
        std::fflush(stdout);
        std::_Exit(1);  // both threads are stuck for good: nothing else ends the process
    }
    EXPECT_TRUE(filled) << "the replay did not fill the render queue in 60 s";
    EXPECT_LE(heaped, kSpare) << "the replay heaped its events beside the full render queue";
    EXPECT_EQ(saved.get(), 1);
    BrushProto::EventHistory written;
    std::ifstream in(dir / "saved.zuvi", std::ios::binary);
    ASSERT_TRUE(written.ParseFromIstream(&in));
    EXPECT_EQ(written.events_size(), 1);  // the stroke; the replay records nothing
    EXPECT_EQ(seenSoon("uuid-A", 6000), 6000u);  // the replay plays on to its end
}

TEST(EventHistoryFile, ReplayPacesAtMostFiftyMilliseconds)
{
    Folder dir;
    Boards boards(false);
    BrushProto::EventHistory h;
    for (int64_t t : {1000, 3000, 3000, 2000, 2010}) {
        BrushProto::Event* e = h.add_events();
        e->set_eventtype(1027);
        e->set_eventtime(t);
        e->set_contextid("uuid-A");
    }
    std::ofstream(dir / "replay.zuvi", std::ios::binary) << h.SerializeAsString();
    std::vector<int> sleeps;
    boards.b->setReplaySleep([&](int ms) { sleeps.push_back(ms); });
    onRender([&] { boards.b->openReplay(dir / "replay.zuvi"); });
    ASSERT_EQ(seenSoon("uuid-A", 5), 5u);
    EXPECT_EQ(sleeps, (std::vector<int>{50, 10}));
    EXPECT_EQ(boards.b->getEventHistory().events_size(), 0);  // a replay records nothing
}

// A replay is of the board it began on: once that board is emptied (a catch-up begins, another
// project or replay is opened) the rest of the replay's events, and those it handed to the render
// thread and that have not run yet, stay off the new board.
TEST(EventHistoryFile, AnEmptiedBoardTakesNoMoreOfAnEarlierReplay)
{
    Folder dir;
    BrushProto::EventHistory h;
    for (int64_t t : {1000, 2000, 3000}) {
        BrushProto::Event* e = h.add_events();
        e->set_eventtype(1027);
        e->set_eventtime(t);
        e->set_contextid("uuid-A");
    }
    std::ofstream(dir / "replay.zuvi", std::ios::binary) << h.SerializeAsString();
    const std::vector<std::pair<const char*, std::function<void(BrushView&)>>> emptyings{
        {"catch-up begins",
         [](BrushView& view) {
             ToolEvent begin(NET_EVENT_HISTORY_BEGIN, -1, -1, 0, 0, nullptr, nullptr);
             view.triggerEvent(&begin, -1);
         }},
        {"project opened", [&](BrushView& view) { view.openProject(dir / "missing.zuvi", false); }},
        {"replay opened", [&](BrushView& view) { view.openReplay(dir / "missing.zuvi"); }},
    };
    for (const auto& [name, empty] : emptyings) {
        Boards boards(false);
        Recorder::get().clear();
        // The replay's first pause holds the io thread until the board was emptied; the hold
        // goes with the replay's last task.
        struct Hold {
            std::promise<void> entered;
            std::atomic<bool> first{true};
        };
        auto hold = std::make_shared<Hold>();
        std::future<void> entered = hold->entered.get_future();
        std::promise<void> release;
        std::shared_future<void> go = release.get_future().share();
        std::weak_ptr<Hold> replayAlive = hold;
        boards.b->setReplaySleep([hold, go](int) {
            if (hold->first.exchange(false)) {
                hold->entered.set_value();
                go.wait();
            }
        });
        onRender([&] {
            boards.b->openReplay(dir / "replay.zuvi");
            boards.b->setReplaySleep(nullptr);
        });
        hold.reset();
        entered.wait();
        onRender([&] {
            ASSERT_EQ(Recorder::get().of("uuid-A").size(), 1u) << name;
            empty(*boards.b);
            Recorder::get().clear();
        });
        release.set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!replayAlive.expired() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(replayAlive.expired()) << name << ": the replay did not end in 60 s";
        drain();
        EXPECT_TRUE(Recorder::get().of("uuid-A").empty()) << name;
    }
}
