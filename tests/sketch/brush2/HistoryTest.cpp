#include <gtest/gtest.h>

#include <future>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/io/BrushOperationThread.h"
#include "common/JsonUtils.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::Recorder;

namespace {

void saveOnRender(BrushView& view, Event& e, bool send = true)
{
    e.setContextId(view.getUuid());
    e.setBusinessId(view.getBusinessId());
    test::onRender([&] { view.saveHistory(&e, send); });
}

ToolEvent tool(int code, int i1 = 0, int i2 = 0, const char* additional = nullptr)
{
    return ToolEvent(EventType(code), i1, i2, 0, 0, additional, nullptr);
}

// Holds the io thread from construction until released: saved events wait in the view's outbox.
struct HeldIo {
    HeldIo()
    {
        BrushThreadManager::getIoThread()->post([this, gate = release_.get_future().share()] {
            held_.set_value();
            gate.wait();
        });
        held_.get_future().wait();
    }
    ~HeldIo() { release(); }
    void release()
    {
        if (!released_) release_.set_value();
        released_ = true;
    }
    std::promise<void> held_, release_;
    bool released_ = false;
};

}  // namespace

TEST(SaveHistory, DroppedCodesAreNeitherNumberedKeptNorSent)
{
    Boards boards(false);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    for (int code : {1022, 1030, 1032, 1033, 4001, 6001, 6039, 6044, 6999}) {
        ToolEvent e = tool(code);
        saveOnRender(*boards.a, e);
    }
    MotionEvent hover(MOTION_HOVER, 1, 1, 1, 0, 0);
    saveOnRender(*boards.a, hover);
    drain();
    EXPECT_EQ(boards.a->getLastSerialNumber(), 0u);
    EXPECT_TRUE(boards.channel->sent().empty());
    EXPECT_EQ(boards.a->getEventHistory().events_size(), 0);
    EXPECT_TRUE(boards.a->getStateEvents().empty());

    // With hover sending on, a hover move goes out unnumbered and is kept nowhere.
    boards.a->getGlobalProperty()->netSendMoveNotDown = true;
    saveOnRender(*boards.a, hover);
    drain();
    ASSERT_EQ(boards.channel->sentCode(MOTION_HOVER).size(), 1u);
    EXPECT_EQ(boards.channel->sentCode(MOTION_HOVER)[0].serial, 0u);
    EXPECT_EQ(boards.a->getLastSerialNumber(), 0u);
    EXPECT_EQ(boards.a->getEventHistory().events_size(), 0);
}

TEST(SaveHistory, NormalisesToTheSlide)
{
    Boards boards(false, true, 1000, 750);
    boards.a->setSlideSize(0, 0, 1000, 500);  // fitted into the 1000 x 750 view and centred
    const BrushRect2 slide = boards.a->getSlideCanvasRect();
    EXPECT_EQ((std::vector<float>{slide.x, slide.y, slide.width, slide.height}),
              (std::vector<float>{0, 125, 1000, 500}));
    MotionEvent m(MOTION_DOWN, 500, 375, 1, 0, 0);
    saveOnRender(*boards.a, m);
    EXPECT_FLOAT_EQ(m.getX(), 0.5f);
    EXPECT_FLOAT_EQ(m.getY(), 0.5f);

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"x":0.5,"y":0.4,"w":0.2,"h":0.4,"start_angle":30})",
         R"({"x":0.5,"y":0.35,"w":0.2,"h":0.6,"start_angle":30})"},
        {R"({ "x" : 0.5, "y" : 0.4, "w" : 0.2 })", R"({"x":0.5,"y":0.4,"w":0.2})"},  // no "h": rewritten only
        {"not json", "not json"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ToolEvent arc = tool(1055, 0, 0, c.in);
        saveOnRender(*boards.a, arc);
        rapidjson::Document want, got;
        JsonUtils::strToJson(c.out, want);
        JsonUtils::strToJson(arc.getAdditional(), got);
        if (want.IsObject()) {
            ASSERT_TRUE(got.IsObject()) << c.in;
            for (auto& member : want.GetObject())
                EXPECT_NEAR(got[member.name].GetDouble(), member.value.GetDouble(), 1e-5) << c.in;
            EXPECT_EQ(got.MemberCount(), want.MemberCount());
        } else {
            EXPECT_STREQ(arc.getAdditional(), c.out);
        }
    }
}

TEST(SaveHistory, NumbersSentEventsAndKeepsTheStateList)
{
    Boards boards(false, false);
    ToolEvent received = tool(1027, 2);
    received.setSerialNumber(77);
    saveOnRender(*boards.a, received, false);
    EXPECT_EQ(received.getSerialNumber(), 77u);  // received events keep theirs
    // Settings A, B, A and page commands: one entry per setting, the latest, in order.
    int params[] = {11, 12, 11};
    for (int i = 0; i < 3; ++i) {
        ToolEvent setting = tool(1045, params[i], i);
        saveOnRender(*boards.a, setting);
    }
    ToolEvent image = tool(1044);
    saveOnRender(*boards.a, image);
    drain();
    auto states = boards.a->getStateEvents();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].eventtype(), 1027);
    EXPECT_EQ(states[1].GetExtension(BrushProto::toolEvent).intdata1(), 12);
    EXPECT_EQ(states[2].GetExtension(BrushProto::toolEvent).intdata1(), 11);
    EXPECT_EQ(states[2].GetExtension(BrushProto::toolEvent).intdata2(), 2);
    std::vector<unsigned> serials;
    for (auto& s : boards.channel->sent()) serials.push_back(s.serial);
    EXPECT_EQ(serials, (std::vector<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(boards.a->getEventHistory().events_size(), 0);  // history off
    EXPECT_TRUE(boards.a->isCurHistoryCntChange());           // never written: 0 differs from -1
    boards.a->recordEventHistoryCnt();
    EXPECT_FALSE(boards.a->isCurHistoryCntChange());
}

// A page reports for itself: an upload that finishes after the user went to another page still
// names the picture's page, where the peers look for the shape. A report naming no page of the
// view goes out in the current page's name.
TEST(SaveHistory, PageReportsGoOutInThatPagesName)
{
    Boards boards(false, false);
    Scene* first = nullptr;
    Scene* second = nullptr;
    Scene* shown = nullptr;
    test::onRender([&] {
        boards.a->addPage(2, EVENT_SOURCE_LOCAL);
        first = boards.a->getPage(1);
        second = boards.a->getPage(2);
        shown = boards.a->getCurScene();
    });
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->getSceneId(), second->getSceneId());
    // The second page's picture finishes uploading while the first is shown: a new event names
    // the first page (id 0) until its page stamps it.
    ASSERT_EQ(shown, first);
    ToolEvent uploaded(TOOL_IMAGE_REPLACE, -1, -1, 0, 0, "http://host/p.png", "picture-1");
    ToolEvent stray(TOOL_IMAGE_REPLACE, -1, -1, 0, 0, "http://host/q.png", "picture-2");
    stray.setSceneId(12345);
    test::onRender([&] {
        second->syncEvent(&uploaded);
        boards.a->syncEvent(&stray);
    });
    drain();
    auto sent = boards.channel->sentCode(TOOL_IMAGE_REPLACE);
    ASSERT_EQ(sent.size(), 2u);
    std::vector<int> pages;
    for (const test::Sent& unit : sent) {
        BrushProto::Event message;
        ASSERT_TRUE(message.ParseFromString(unit.bytes));
        pages.push_back(message.sceneid());
    }
    EXPECT_EQ(pages, (std::vector<int>{second->getSceneId(), first->getSceneId()}));
}

// Received events are kept as local ones are, but never sent again: points only in the history,
// with the history switch on; settings and page operations in the state list either way.
TEST(SaveHistory, ReceivedEventsAreKeptWhereLocalOnesAre)
{
    struct Case {
        bool history;
        int historyEvents;
        size_t stateEvents;
    } cases[] = {{false, 0, 2}, {true, 4, 2}};
    for (const Case& c : cases) {
        Boards boards(false, false);
        boards.a->getGlobalProperty()->saveEventHistory = c.history;
        MotionEvent down(MOTION_DOWN, 10, 10, 1, 0, 0), hover(MOTION_HOVER, 12, 10, 1, 0, 0),
            up(MOTION_UP, 20, 10, 1, 0, 0);
        ToolEvent setting = tool(1045, 11, 1), page = tool(1027, 2);
        for (Event* e : std::initializer_list<Event*>{&down, &hover, &up, &setting, &page})
            saveOnRender(*boards.a, *e, false);
        drain();
        EXPECT_EQ(boards.a->getEventHistory().events_size(), c.historyEvents) << c.history;
        EXPECT_EQ(boards.a->getStateEvents().size(), c.stateEvents) << c.history;
        EXPECT_TRUE(boards.channel->sent().empty()) << c.history;
        EXPECT_EQ(boards.a->getLastSerialNumber(), 0u);
    }
}

// A replay about to begin empties the board, and with it what late joiners would be brought to:
// only the replay's own settings and page operations are kept afterwards.
TEST(SaveHistory, AReplayStartsTheStateListAfresh)
{
    Boards boards(false, false);
    ToolEvent setting = tool(1045, 11, 1), page = tool(1027, 2);
    saveOnRender(*boards.a, setting);
    saveOnRender(*boards.a, page);
    drain();
    ASSERT_EQ(boards.a->getStateEvents().size(), 2u);
    ToolEvent begin = tool(NET_EVENT_HISTORY_BEGIN);
    boards.a->postToolEvent(&begin, -1);
    drain();
    EXPECT_TRUE(boards.a->getStateEvents().empty());
    ToolEvent replayedSetting = tool(1045, 11, 2), replayedPage = tool(1027, 2);
    saveOnRender(*boards.a, replayedSetting, false);
    saveOnRender(*boards.a, replayedPage, false);
    ToolEvent end = tool(NET_EVENT_HISTORY_END);
    boards.a->postToolEvent(&end, -1);
    drain();
    auto states = boards.a->getStateEvents();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].GetExtension(BrushProto::toolEvent).intdata2(), 2);
    EXPECT_EQ(states[1].eventtype(), 1027);
}

// A board that goes while its saved events still wait for the io thread sends them all the same,
// before it says it left.
TEST(SaveHistory, ABoardGoingAwayStillSendsWhatItSaved)
{
    Boards boards(false, false);
    HeldIo io;
    ToolEvent setting = tool(1045, 11, 1), page = tool(1027, 2);
    saveOnRender(*boards.a, setting);
    saveOnRender(*boards.a, page);
    boards.a.reset();
    SceneManager::getInstance()->destroyBrushView(1);
    io.release();
    drain();
    std::vector<int> codes;
    for (const test::Sent& unit : boards.channel->sent())
        if (unit.fromBusiness == 1) codes.push_back(unit.code);
    EXPECT_EQ(codes, (std::vector<int>{1045, 1027, NET_EVENT_OFFLINE}));
}

// Events saved before the board is emptied (a catch-up begins) and reached by the io thread only
// afterwards still go out, but neither the list kept for late joiners nor the history of the new
// board takes them.
TEST(SaveHistory, WhatWasSavedBeforeAnEmptyingStaysOutOfTheNewBoardsLists)
{
    Boards boards(false, false);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    HeldIo io;
    ToolEvent setting = tool(1045, 11, 1), page = tool(1027, 2);
    saveOnRender(*boards.a, setting);
    saveOnRender(*boards.a, page);
    ToolEvent begin = tool(NET_EVENT_HISTORY_BEGIN);
    test::onRender([&] { boards.a->triggerEvent(&begin, -1); });
    io.release();
    drain();
    EXPECT_TRUE(boards.a->getStateEvents().empty());
    EXPECT_EQ(boards.a->getEventHistory().events_size(), 0);
    std::vector<int> codes;
    for (const test::Sent& unit : boards.channel->sent()) codes.push_back(unit.code);
    EXPECT_EQ(codes, (std::vector<int>{1045, 1027}));
    // What is saved after the emptying is the new board's.
    ToolEvent replayed = tool(1027, 2);
    saveOnRender(*boards.a, replayed, false);
    drain();
    EXPECT_EQ(boards.a->getStateEvents().size(), 1u);
    EXPECT_EQ(boards.a->getEventHistory().events_size(), 1);
}

// In synergy the kept setting is per participant too.
TEST(SaveHistory, SettingsPerParticipantInSynergy)
{
    Boards boards(false, true);
    for (const char* who : {"p1", "p2", "p1"}) {
        ToolEvent setting = tool(1045, 5, 0);
        setting.setBusinessId(1);
        setting.setContextId(who);
        test::onRender([&] { boards.a->saveHistory(&setting, false); });
    }
    drain();
    auto states = boards.a->getStateEvents();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].contextid(), "p2");
    EXPECT_EQ(states[1].contextid(), "p1");
}

// A late joiner asks; the server answers it alone with the history between the markers; a
// second replay is ignored as a whole.
TEST(HistorySync, FullHistoryEndToEnd)
{
    Boards boards;
    boards.a->setIsServer(true);
    boards.a->getGlobalProperty()->saveEventHistory = true;
    for (auto e : {MotionEvent(MOTION_DOWN, 100, 100, 1, 0, 1), MotionEvent(MOTION_UP, 300, 100, 1, 0, 1)})
        boards.a->sendMotionEvent(&e, -1);
    drain();
    Recorder::get().clear();
    boards.channel->clear();

    boards.b->startNetworkSync(NET_SYNC_FULL);
    drain();
    for (int code : {5003, 5004}) {
        auto markers = boards.channel->sentCode(code);
        ASSERT_EQ(markers.size(), 1u) << code;
        EXPECT_EQ(markers[0].clientUuid, "client-2") << code;  // to the requester only
        EXPECT_EQ(markers[0].fromBusiness, 1);
    }
    EXPECT_EQ(boards.b->getSyncState(), 2);
    std::vector<int> codes;
    for (auto& s : Recorder::get().of("uuid-A")) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int>{2001, 2003}));

    Recorder::get().clear();
    boards.b->startNetworkSync(NET_SYNC_FULL);
    drain();
    EXPECT_EQ(boards.b->getSyncState(), 2);
    EXPECT_TRUE(Recorder::get().of("uuid-A").empty());  // the repeat went through state 3
}

TEST(HistorySync, CurrentStateSendsEachToolThenTheStateList)
{
    Boards boards;
    boards.a->setIsServer(true);
    ToolEvent setting = tool(1045, 3, 9);
    saveOnRender(*boards.a, setting);
    drain();
    Recorder::get().clear();
    Recorder::get().inState = std::make_shared<ToolEvent>(EventType(1003), 0, 0, 0.f, 0.f, nullptr, nullptr);
    Recorder::get().inState->setContextId("uuid-A");
    Recorder::get().inState->setBusinessId(1);
    boards.channel->clear();
    boards.b->startNetworkSync(NET_SYNC_CUR_STATE);
    drain();
    std::vector<int> order;
    for (auto& s : boards.channel->sent())
        if (s.fromBusiness == 1) order.push_back(s.code);
    // Board 1 has one state manager (its own) with an in-state event; board 2 got A's through
    // synergy, and nothing else answers.
    EXPECT_EQ(order, (std::vector<int>{5003, 1003, 1045, 5004}));
}
