#include <gtest/gtest.h>

#include "TwoBoards.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/Shape.h"
#include "common/BrushConfigNew.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::onRender;
using test::Recorder;

namespace {

// Records page notifications.
class Events : public BrushEventCallback {
public:
    void onStateChanged(const char*, EventType, int, int, float, float, tagEventSource) override {}
    void onColorChanged(const char*, PROPERTY_NAME, int, int, tagEventSource) override {}
    void onWidthChanged(const char*, PROPERTY_NAME, int, float, tagEventSource) override {}
    void onUndoRedoChanged(const char*, bool undo, bool redo, tagEventSource) override
    {
        undoRedo.push_back({undo, redo});
    }
    void onClearChanged(const char*, bool, tagEventSource) override {}
    void onEraserChanged(const char*, bool, tagEventSource) override {}
    void onUnGroupChanged(const char*, bool, bool, tagEventSource) override {}
    void onToolEventChanged(ToolEvent* e, tagEventSource s) override
    {
        tools.push_back({e->getEventType(), s});
    }
    void onMotionEventChanged(MotionEvent*, EventType, tagEventSource s) override { motions.push_back(s); }
    void onPageChanged(const char*, int pageNo, int count, tagEventSource s) override
    {
        pages.push_back({pageNo, count, s});
        order += 'p';
    }
    void onCanvasChanged(const char*, float, bool, tagEventSource) override {}
    void onCanvasMoved(const char*, float, float, float, float, bool, tagEventSource) override {}
    void onSyncHistoryState(tagSyncHistoryType phase) override
    {
        syncs.push_back(phase);
        order += 's';
    }
    void onRecvNetData() override { ++received; }

    struct Page {
        int no, count, source;
        bool operator==(const Page&) const = default;
    };
    std::vector<std::pair<int, int>> tools;
    std::vector<std::pair<bool, bool>> undoRedo;
    std::vector<int> motions;
    std::vector<Page> pages;
    std::vector<int> syncs;
    std::string order;  // 'p' page, 's' sync phase, as they came
    int received = 0;
};

}  // namespace

TEST(BrushViewPages, AddDeleteCopyMoveGoto)
{
    Boards boards(false);  // synergy
    BrushView& v = *boards.a;
    Events events;
    v.setBrushEventCallback(&events);
    onRender([&] {
        EXPECT_EQ(v.getPage(1)->getSceneId(), 0);
        EXPECT_EQ(v.getBgPage()->getSceneId(), -1);
        EXPECT_EQ(v.getPageNo(v.getBgPage()), 0);
        EXPECT_EQ(v.addScene(0, EVENT_SOURCE_LOCAL), nullptr);
        EXPECT_TRUE(v.addPage(2, EVENT_SOURCE_LOCAL));
        EXPECT_TRUE(v.gotoPage(2, false, EVENT_SOURCE_LOCAL));
        EXPECT_FALSE(v.gotoPage(2, false, EVENT_SOURCE_LOCAL));  // already there
        EXPECT_TRUE(v.addPage(5, EVENT_SOURCE_NET));             // beyond the end: appended as page 3
        EXPECT_EQ(v.getPage(3)->getSceneId(), 2);
        EXPECT_TRUE(v.addPage(1, EVENT_SOURCE_LOCAL));  // before page 1: the current page is now 3
        EXPECT_EQ(v.getCurPage(), 3);
        EXPECT_EQ(v.getCurScene()->getSceneId(), 1);
        for (int n : {0, 3, 9}) EXPECT_FALSE(v.delPage(n, EVENT_SOURCE_LOCAL)) << n;  // 3 is current
        EXPECT_TRUE(v.delPage(1, EVENT_SOURCE_LOCAL));
        EXPECT_EQ(v.getCurPage(), 2);
        EXPECT_TRUE(v.gotoPage(5, false, EVENT_SOURCE_LOCAL));  // missing pages are made
        EXPECT_EQ(v.getPageCount(), 5);
        EXPECT_FALSE(v.gotoPage(BrushView::kMaxPages + 1, false, EVENT_SOURCE_LOCAL));
        EXPECT_TRUE(v.copyPage(1, EVENT_SOURCE_LOCAL));
        EXPECT_EQ(v.getPageCount(), 6);
        EXPECT_EQ(v.getCurPage(), 6);  // the same page, one further down
        EXPECT_FALSE(v.copyPage(7, EVENT_SOURCE_LOCAL));
        Scene* fifth = v.getPage(5);
        EXPECT_TRUE(v.movePage(6, 1, EVENT_SOURCE_LOCAL));
        EXPECT_EQ(v.getCurPage(), 6);  // the number stays; the page now there is shown
        EXPECT_EQ(v.getCurScene(), fifth);
        EXPECT_TRUE(fifth->getVisible());
        EXPECT_FALSE(v.getPage(1)->getVisible());
        EXPECT_FALSE(v.movePage(1, 1, EVENT_SOURCE_LOCAL));
        EXPECT_FALSE(v.movePage(1, 9, EVENT_SOURCE_LOCAL));
        EXPECT_TRUE(v.gotoPage(8, false, EVENT_SOURCE_NET));  // remote in synergy: pages made, we stay
        EXPECT_EQ(v.getPageCount(), 8);
        EXPECT_EQ(v.getCurPage(), 6);
        int visible = 0;
        for (int n = 1; n <= v.getPageCount(); ++n) visible += v.getPage(n)->getVisible();
        EXPECT_EQ(visible, 1);
    });
    ASSERT_GE(events.pages.size(), 2u);
    EXPECT_EQ(events.pages[0], (Events::Page{1, 2, 1}));
    EXPECT_EQ(events.pages[1], (Events::Page{2, 2, 1}));
    v.setBrushEventCallback(nullptr);
}

// Each page keeps its own undo history: going to a page tells the host that page's state, so the
// undo and redo buttons follow the page, also when nothing changed on it.
TEST(BrushViewPages, GoingToAPageReportsItsUndoState)
{
    struct Step : Operation {
        void reExec() override {}
        void unExec() override {}
        bool undoable() override { return true; }
    };
    Boards boards(false);
    BrushView& v = *boards.a;
    Events events;
    v.setBrushEventCallback(&events);
    onRender([&] {
        v.getPage(1)->getLocalContext()->pushOperation(std::make_shared<Step>());
        v.addPage(2, EVENT_SOURCE_LOCAL);
        const std::vector<std::pair<bool, bool>> expected[] = {{{false, false}}, {{true, false}}};
        for (int page : {2, 1}) {
            events.undoRedo.clear();
            ASSERT_TRUE(v.gotoPage(page, false, EVENT_SOURCE_LOCAL));
            EXPECT_EQ(events.undoRedo, expected[2 - page]) << page;
        }
    });
    v.setBrushEventCallback(nullptr);
}

// A peer's context lives on the pages its units reached; a new page holds the local one alone
// until a peer's unit comes there.
TEST(BrushViewPages, AParticipantsContextIsMadeWhereItsUnitsGo)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    onRender([&] {
        MotionEvent e(MOTION_DOWN, 0.1f, 0.1f, 1, 0, 0);
        e.setContextId("peer");
        e.setSceneId(0);
        e.setBusinessId(1);
        v.doNetEvent("client-x", &e);
        EXPECT_TRUE(v.getPage(1)->isContextExist("peer"));
        v.addPage(2, EVENT_SOURCE_LOCAL);
        EXPECT_EQ(v.getPage(2)->getContextCount(), 1u);
        e.setSceneId(v.getPage(2)->getSceneId());
        v.doNetEvent("client-x", &e);
        EXPECT_TRUE(v.getPage(2)->isContextExist("peer"));
        EXPECT_EQ(v.getPage(2)->getContextCount(), 2u);
        EXPECT_EQ(v.getStateManagerCount(), 2u);
    });
}

TEST(BrushViewPages, ParticipantsAreBounded)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    onRender([&] {
        for (size_t i = 0; i < BrushView::kMaxContexts + 5; ++i) {
            ToolEvent e(EventType(1027), 0, 0, 0, 0, nullptr, nullptr);
            e.setContextId(("peer-" + std::to_string(i)).c_str());
            e.setBusinessId(1);
            v.doNetEvent("", &e);
        }
        EXPECT_EQ(v.getStateManagerCount(), BrushView::kMaxContexts);
        EXPECT_EQ(v.getPage(1)->getContextCount(), BrushView::kMaxContexts);
    });
}

// A peer's switch to the last page it may name makes every page up to it: the participants
// drawing afterwards, far more than the pages would leave room for if each held all of them, each
// get the context their strokes need.
TEST(BrushViewPages, APeersPagesLeaveTheOthersTheirStrokes)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    Recorder::get().clear();
    const int drawers = 40;
    onRender([&] { ASSERT_TRUE(test::crowdTheFirstPage(v, drawers)); });
    drain();
    for (int i = 0; i < drawers; ++i) {
        const std::string id = "peer-" + std::to_string(i);
        EXPECT_EQ(Recorder::get().of(id).size(), 1u) << id;
    }
    onRender([&] { EXPECT_EQ(v.getPage(1)->getContextCount(), size_t(drawers) + 1); });
}

// The contexts of all pages together are bounded: past the bound a participant's context on one
// more page, a new page and a page copy are refused, and the unit that needed the context is not
// applied. The board keeps what it had.
TEST(BrushViewPages, PageContextsAreBounded)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    Recorder::get().clear();
    const int pages = 300;
    onRender([&] {
        for (int p = 2; p <= pages; ++p) ASSERT_TRUE(v.addPage(p, EVENT_SOURCE_NET));
        // Filled to one short of the bound.
        size_t count = pages;
        for (int n = 0; count < BrushView::kMaxPageContexts - 1; ++n)
            for (int p = 1; p <= pages && count < BrushView::kMaxPageContexts - 1; ++p, ++count)
                v.getPage(p)->addContext("filler-" + std::to_string(n));
        for (const char* id : {"last", "refused"}) {
            MotionEvent e(MOTION_DOWN, 0.1f, 0.1f, 1, 0, 0);
            e.setContextId(id);
            e.setSceneId(v.getPage(pages)->getSceneId());
            e.setBusinessId(1);
            v.doNetEvent("", &e);
        }
        EXPECT_TRUE(v.getPage(pages)->isContextExist("last"));
        EXPECT_FALSE(v.getPage(pages)->isContextExist("refused"));
        EXPECT_FALSE(v.addPage(pages + 1, EVENT_SOURCE_NET));
        EXPECT_FALSE(v.copyPage(1, EVENT_SOURCE_NET));
        EXPECT_FALSE(v.gotoPage(pages + 1, false, EVENT_SOURCE_NET));
        EXPECT_EQ(v.getPageCount(), pages);
    });
    drain();
    EXPECT_EQ(Recorder::get().of("last").size(), 1u);
    EXPECT_TRUE(Recorder::get().of("refused").empty());
}

// A reset leaves one fresh page and every participant's machine and default pen; the background
// page keeps its shapes. A dying view says once that it goes offline.
TEST(BrushViewPages, ResetAndOfflineNotice)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    v.getGlobalProperty()->saveEventHistory = true;
    onRender([&] {
        ToolEvent e(EventType(1027), 0, 0, 0, 0, nullptr, nullptr);
        e.setContextId("peer");
        e.setBusinessId(1);
        v.doNetEvent("", &e);
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.addPage(3, EVENT_SOURCE_LOCAL);
        v.gotoPage(3, false, EVENT_SOURCE_LOCAL);
        v.getContextProperty("peer")->normalWidth = {3, 0.25f};
        auto shape = std::make_shared<Shape>(v.getBgPage()->getLocalContext());
        v.getBgPage()->addShape(shape, true);
    });
    drain();
    ASSERT_GT(v.getEventHistory().events_size(), 0);
    onRender([&] {
        v.reset(EVENT_SOURCE_RESTORE);
        EXPECT_EQ(v.getPageCount(), 1);
        EXPECT_EQ(v.getCurPage(), 1);
        EXPECT_EQ(v.getCurScene()->getSceneId(), 0);
        EXPECT_TRUE(v.getCurScene()->getVisible());
        EXPECT_EQ(v.getStateManagerCount(), 2u);
        EXPECT_NE(v.getStateManager("peer"), nullptr);
        EXPECT_EQ(v.getContextProperty("peer")->normalWidth.handle, BrushProperty().normalWidth.handle);
        EXPECT_EQ(v.getBgPage()->getShapes()->size(), 1u);
    });
    const BrushProto::EventHistory h = v.getEventHistory();
    EXPECT_EQ(h.events_size(), 0);
    EXPECT_FALSE(h.has_versioncode());
    EXPECT_FALSE(h.has_contextid());
    boards.channel->clear();
    boards.a.reset();
    SceneManager::getInstance()->destroyBrushView(1);
    const auto offline = boards.channel->sentCode(NET_EVENT_OFFLINE);
    ASSERT_EQ(offline.size(), 1u);
    BrushProto::Event unit;
    ASSERT_TRUE(unit.ParseFromString(offline[0].bytes));
    EXPECT_EQ(unit.contextid(), "uuid-A");
    EXPECT_EQ(unit.businessid(), 1);
}

// findContext with and without synergy.
TEST(BrushViewPages, FindContext)
{
    for (bool synergy : {false, true}) {
        Boards boards(false, synergy);
        onRender([&] {
            Scene* page = boards.a->getPage(1);
            BrushContext* peer = page->addContext("peer");
            struct Case {
                const char* id;
                BrushContext* want;
            } cases[] = {
                {"uuid-A", page->getLocalContext()},
                {"peer", synergy ? peer : page->getLocalContext()},
                {"stranger", page->getLocalContext()},
            };
            for (const Case& c : cases) {
                Event e(EventType(1027));
                e.setContextId(c.id);
                EXPECT_EQ(page->findContext(&e), c.want) << c.id << " synergy " << synergy;
            }
        });
    }
}

// The view's lookup of a shape by page id and shape id: only that page's top-level shapes,
// never the background page's.
TEST(BrushViewPages, FindShapeByPageAndId)
{
    Boards boards(false, false);
    onRender([&] {
        BrushView& v = *boards.a;
        v.addPage(2, EVENT_SOURCE_LOCAL);
        Scene* first = v.getPage(1);
        Scene* second = v.getPage(2);
        auto add = [](Scene* page, const char* id) {
            auto shape = std::make_shared<Shape>(page->getLocalContext());
            shape->setShapeId(id);
            page->addShape(shape, true);
            return shape;
        };
        auto onFirst = add(first, "s1");
        auto onSecond = add(second, "s2");
        add(v.getBgPage(), "bg");
        struct Case {
            int page;
            const char* id;
            std::shared_ptr<Shape> want;
        } cases[] = {
            {first->getSceneId(), "s1", onFirst},
            {second->getSceneId(), "s2", onSecond},
            {first->getSceneId(), "s2", nullptr},  // on another page
            {second->getSceneId(), "", nullptr},
            {v.getBgPage()->getSceneId(), "bg", nullptr},
            {12345, "s1", nullptr},
        };
        for (const Case& c : cases) EXPECT_EQ(v.findShape(c.page, c.id), c.want) << c.page << " " << c.id;
    });
}

// The local command chain, the move filter and dt with an injected clock, canvas commands and
// the mode memory.
TEST(BrushViewDispatch, RoutingRules)
{
    Boards boards(false, true, 1920, 1080);
    BrushView& v = *boards.a;
    v.updateViewSize(1920, 1080, 1);
    int64_t now = 1000;
    v.setClock([&] { return now; });
    auto press = [&](EventType code, float x, float y) {
        MotionEvent e(code, x, y, 7, 0, 0);
        v.sendMotionEvent(&e, -1);
        drain();
        now += 10;
    };
    press(MOTION_DOWN, 0, 0);
    press(MOTION_MOVE, 2, 2);  // 8 < 25: dropped
    press(MOTION_MOVE, 3, 4);  // 25: accepted, 20 ms after the press
    press(MOTION_UP, 3, 4);
    auto seen = Recorder::get().of("uuid-A");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].code, MOTION_MOVE);
    auto moves = boards.channel->sentCode(MOTION_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    BrushProto::Event unit;
    unit.ParseFromString(moves[0].bytes);
    EXPECT_EQ(unit.GetExtension(BrushProto::motionEvent).dt(), 20);
    EXPECT_EQ(unit.eventtime(), 1020);

    ToolEvent pan(EventType(1012), 960, 540, 0, 0, nullptr, nullptr);
    v.postToolEvent(&pan, -1);
    ToolEvent hoverOn(LOCAL_NET_SEND_MOUSEHOVER, 1, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&hoverOn, -1);
    ToolEvent mode(EventType(1003), 4, 0, 0, 0, "m", nullptr);
    v.postToolEvent(&mode, -1);
    ToolEvent setting(EventType(1045), 1, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&setting, -1);
    drain();
    auto pans = boards.channel->sentCode(1012);
    ASSERT_EQ(pans.size(), 1u);
    unit.ParseFromString(pans[0].bytes);
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata1(), 5000);
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata2(), 5000);
    EXPECT_TRUE(v.getGlobalProperty()->netSendMoveNotDown);
    EXPECT_TRUE(boards.channel->sentCode(LOCAL_NET_SEND_MOUSEHOVER).empty());  // consumed locally
    EXPECT_EQ(v.getCurMode()->getEventType(), 1003);                           // 1045 leaves the mode alone
    EXPECT_STREQ(v.getCurMode()->getAdditional(), "m");
}

// What the host is told about events, by source, and that replays stay quiet.
TEST(BrushViewDispatch, NotifierRules)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    Events events;
    v.setBrushEventCallback(&events);
    onRender([&] {
        Scene* page = v.getPage(1);
        ToolEvent mine(EventType(1003), 0, 0, 0, 0, nullptr, nullptr);
        mine.setContextId("uuid-A");
        page->handleEvent(&mine, EVENT_SOURCE_NET);  // own context: local whatever the road
        ToolEvent theirs(EventType(1003), 0, 0, 0, 0, nullptr, nullptr);
        theirs.setContextId("peer");
        page->addContext("peer");
        page->handleEvent(&theirs, EVENT_SOURCE_NET);
        MotionEvent move(MOTION_MOVE, 1, 1, 1, 0, 0);
        move.setContextId("peer");
        page->handleEvent(&move, EVENT_SOURCE_NET);
        MotionEvent hover(MOTION_HOVER, 1, 1, 1, 0, 0);
        page->handleEvent(&hover, EVENT_SOURCE_LOCAL);
    });
    // 'peer' has no state manager here: no pointer notification for it.
    EXPECT_EQ(events.tools, (std::vector<std::pair<int, int>>{{1003, 1}, {1003, 2}}));
    EXPECT_TRUE(events.motions.empty());
    v.setBrushEventCallback(nullptr);
}

namespace {

// Records width and colour reports, and what the property held while the report was made.
class PropertyEvents : public Events {
public:
    BrushView* view = nullptr;
    void onColorChanged(const char* id, PROPERTY_NAME name, int handle, int color, tagEventSource s) override
    {
        reports.push_back({id, name, handle, static_cast<float>(static_cast<unsigned>(color)), s,
                           view->getContextProperty("uuid-A")->normalColor.value});
    }
    void onWidthChanged(const char* id, PROPERTY_NAME name, int handle, float width,
                        tagEventSource s) override
    {
        reports.push_back({id, name, handle, width, s, 0});
    }
    struct Report {
        std::string id;
        int name, handle;
        float value;
        int source;
        unsigned colourDuring;
    };
    std::vector<Report> reports;
};

}  // namespace

// The settings command: derived widths and colours, told before written, text and view switches.
TEST(BrushViewSettings, SettingProperty)
{
    Boards boards(false, false);
    BrushView& v = *boards.a;
    PropertyEvents events;
    events.view = &v;
    v.setBrushEventCallback(&events);
    const float table3 = BrushConfigNew::getInstance()->getRegisterSize(3);
    onRender([&] {
        Scene* page = v.getPage(1);
        auto set = [&](int code, float f1, float f2, int i2, const char* who = "uuid-A") {
            ToolEvent e(TOOL_SET_PARAMS, code, i2, f1, f2, nullptr, nullptr);
            e.setContextId(who);
            page->handleEvent(&e, EVENT_SOURCE_NET);
        };
        BrushProperty* p = v.getContextProperty("uuid-A");
        set(1001, -1, 16, 0);
        EXPECT_FLOAT_EQ(p->normalWidth.value, 0.01f);
        EXPECT_EQ(p->normalWidth.handle, -1);
        set(1001, 3, 999, 0);
        EXPECT_FLOAT_EQ(p->normalWidth.value, table3);
        EXPECT_EQ(p->normalWidth.handle, 3);
        set(2001, -1, 0, 0x11223344);
        EXPECT_EQ(p->normalColor.value, 0x11223344u);
        set(1002, -1, 50, 0);  // writes nothing, tells nothing
        set(4001, -1, 0, 0x55);
        EXPECT_EQ(p->fontColor, 0x55);
        set(4004, -1, 32, 0);
        EXPECT_FLOAT_EQ(p->fontSizeF, 0.02f);
        set(4006, 0, 0, 1);
        EXPECT_TRUE(p->italic);
        set(6004, 0, 0, 0x7f7f7f7f);
        EXPECT_EQ(v.getGlobalProperty()->backgroundColor, 0x7f7f7f7fu);
        set(6005, 0, 0, 0);
        EXPECT_FALSE(v.getGlobalProperty()->widthRelativeToCreateScale);
        // Without synergy another participant's setting lands on the local pen, told in its name.
        set(2002, -1, 0, 0x99, "peer");
        EXPECT_EQ(p->magicFgColor.value, 0x99u);
    });
    ASSERT_EQ(events.reports.size(), 6u);
    EXPECT_FLOAT_EQ(events.reports[0].value, 16);
    EXPECT_FLOAT_EQ(events.reports[1].value, table3 * 1600);
    // The old colour (the default pen's) while being told.
    EXPECT_EQ(events.reports[2].colourDuring, BrushConfigNew::getInstance()->getColor(0).memRGBA());
    EXPECT_EQ(events.reports[5].id, "peer");
    EXPECT_EQ(events.reports[5].source, EVENT_SOURCE_NET);
    EXPECT_EQ(events.reports[0].source, EVENT_SOURCE_LOCAL);  // the participant's own setting
    v.setBrushEventCallback(nullptr);
}

// The view's own commands: consumed before any page, switches refused while a replay is
// received, and the queries.
TEST(BrushViewCommands, LocalCommandsAndQueries)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    auto command = [&](int code, int i1, float f1 = 0, const char* text = nullptr) {
        ToolEvent e(EventType(code), i1, 0, f1, 0, text, nullptr);
        v.postToolEvent(&e, -1);
        drain();
    };
    command(LOCAL_MIN_MOVE_DISTANCE, 0, 3);
    EXPECT_FLOAT_EQ(v.getGlobalProperty()->minMoveDistanceSquared, 9);
    command(LOCAL_SET_ERASER_ICON, 0, 0, "asset://texture/e.png");
    EXPECT_EQ(v.getGlobalProperty()->eraserIcon, "texture/e.png");
    command(LOCAL_GESTURE_ENABLE, 0x10011);
    EXPECT_TRUE(v.getGlobalProperty()->enableDraw);
    EXPECT_TRUE(v.getGlobalProperty()->enableTranslate);
    EXPECT_TRUE(v.getGlobalProperty()->enableScale);
    EXPECT_FALSE(v.getGlobalProperty()->enableRotate);
    command(LOCAL_MOVE_SHAPE_VIEW_PADDING, 0, 7.9f);
    EXPECT_EQ(v.getGlobalProperty()->moveShapeViewPadding, 7);
    Events events;
    v.setBrushEventCallback(&events);
    command(NET_EVENT_HISTORY_BEGIN, 0);  // the host marks a replay on its own view
    EXPECT_EQ(v.getSyncState(), 1);
    // The replay's begin comes before the page report of the emptied board.
    EXPECT_EQ(events.order, "sp");
    EXPECT_EQ(events.pages, (std::vector<Events::Page>{{1, 1, EVENT_SOURCE_LOCAL}}));
    v.setBrushEventCallback(nullptr);
    command(LOCAL_SAVE_EVENT_HISTORY, 1);
    command(LOCAL_ENABLE_UNDO, 0);
    EXPECT_FALSE(v.getGlobalProperty()->saveEventHistory);
    EXPECT_TRUE(v.getGlobalProperty()->enableUndo);
    command(NET_EVENT_HISTORY_END, 0);
    command(LOCAL_SAVE_EVENT_HISTORY, 1);
    EXPECT_TRUE(v.getGlobalProperty()->saveEventHistory);
    EXPECT_TRUE(Recorder::get().of("uuid-A").empty());  // no page saw any of them
    EXPECT_TRUE(boards.channel->sent().empty());

    onRender([&] {
        v.addPage(2, EVENT_SOURCE_LOCAL);
        ToolEvent info(EventType(6004), 0, 0, 0, 0, nullptr, nullptr);
        BrushResult r = v.triggerEventObtainReslut(&info, -1);
        EXPECT_EQ(r.intData1, 1);
        EXPECT_EQ(r.intData2, 2);
        ToolEvent unsaved(EventType(6030), 0, 0, 0, 0, nullptr, nullptr);
        EXPECT_EQ(v.triggerEventObtainReslut(&unsaved, -1).intData1, 1);
        v.recordEventHistoryCnt();
        EXPECT_EQ(v.triggerEventObtainReslut(&unsaved, -1).intData1, 0);
        ToolEvent clearable(EventType(6031), 0, 0, 0, 0, nullptr, nullptr);
        EXPECT_EQ(v.triggerEventObtainReslut(&clearable, 9).intData1, 0);
        v.getPage(2)->addShape(std::make_shared<Shape>(v.getPage(2)->getLocalContext()), true);
        EXPECT_EQ(v.triggerEventObtainReslut(&clearable, 2).intData1, 1);
    });
    Event query(EventType(6004));
    EXPECT_EQ(v.sendEventObtainResult(&query, -1).intData2, 0);  // not bound: answered at once, zero
}

// A host that gives the view its mask-layer folder has user mask pictures found in it.
TEST(BrushViewAccessors, MaskLayerFolderReachesTheFileManager)
{
    Boards boards(false);
    BrushFileManager* files = BrushFileManager::getInstance();
    const std::string before = files->getMaskLayerImageDir();
    std::string dir = "/tmp/zuv-masks";
    static_cast<IBrushView&>(*boards.a).setMaskLayerImageDir(dir);
    EXPECT_EQ(files->getMaskLayerImageDir(), "/tmp/zuv-masks/");
    EXPECT_NE(files->maskLayerImagePath("m.png", true).find("/tmp/zuv-masks/m.png"), std::string::npos);
    files->setMaskLayerImageDir(before);
}
