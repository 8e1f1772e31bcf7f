#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "BrushState.pb.h"
#include "Host.h"
#include "LogCapture.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/property/BrushProperty.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/sm/DrawingStates.h"
#include "brush2/sm/core/State.h"
#include "brush2/sm/states/freeline/FreeLineState.h"
#include "brush2/state/StateManager.h"
#include "common/BrushConfigNew.h"

using namespace Brush2;

namespace {

using Log = std::vector<std::string>;

// A state that logs what the machine does with it and answers as it is told.
class Scripted : public State {
public:
    enum Answer { Stay, HandBack };
    Scripted(StatePool* pool, std::string name, Log* log, Answer answer = Stay)
        : State(pool), m_name(std::move(name)), m_log(log), m_answer(answer)
    {
    }
    std::string getName() override { return m_name; }
    void inState(BrushContext* c, Event* e, bool notify) override
    {
        m_log->push_back(m_name + ".in" + (notify ? "!" : "") + ":" +
                         std::to_string(e ? e->getEventType() : -1));
        State::inState(c, e, notify);
    }
    void outState(BrushContext*, Event*) override { m_log->push_back(m_name + ".out"); }
    State* triggerEvent(BrushContext*, State* current, Event* e) override
    {
        m_log->push_back(m_name + ".trigger:" + std::to_string(e->getEventType()) + "@" +
                         std::to_string(getEventSource()));
        return m_answer == Stay ? this : current;
    }

private:
    std::string m_name;
    Log* m_log;
    Answer m_answer;
};

// A root machine over scripted states: "FreeLineState" (1002), "RectState" (1004),
// "SvgState" (1010), the one-shot "GetDataState" (1022) and "CopyState" (1062) and
// "UpdateShapeFrameState" (8001).
struct Machine {
    Machine()
    {
        root = new BrushStateMachine(&pool);
        pen = new Scripted(&pool, "FreeLineState", &log);
        auto* rect = new Scripted(&pool, "RectState", &log);
        auto* svg = new Scripted(&pool, "SvgState", &log);
        auto* get = new Scripted(&pool, "GetDataState", &log, Scripted::HandBack);
        auto* copy = new Scripted(&pool, "CopyState", &log, Scripted::HandBack);
        auto* frame = new Scripted(&pool, "UpdateShapeFrameState", &log);
        pool.addReachableStates(0, root);
        pool.addReachableStates(1002, pen);
        pool.addReachableStates(1004, rect);
        pool.addReachableStates(1010, svg);
        pool.addReachableStates(1022, get);
        pool.addReachableStates(1062, copy);
        pool.addReachableStates(8001, frame);
        pool.addReachableStates(1004, svg);  // the first registration of a code stays
        for (State* s : std::vector<State*>{root, pen, rect, svg, get, copy, frame}) pool.addState(s);
        stray = new Scripted(&pool, "RectState", &log);
        EXPECT_FALSE(pool.addState(stray));  // the first of a name stays
        pool.setupReachableStates();
    }
    ~Machine()
    {
        pool.destory();
        delete stray;
    }
    std::string send(int code, tagEventSource source = EVENT_SOURCE_LOCAL)
    {
        Event* e = code >= 2000 && code < 3000
                       ? static_cast<Event*>(new MotionEvent(EventType(code), 1, 1, 0, 0, 0))
                       : new ToolEvent(EventType(code), 0, 0, 0, 0, "", nullptr);
        root->setEventSource(source);
        root->triggerEvent(nullptr, nullptr, e);
        delete e;
        return root->getCurrentState() ? root->getCurrentState()->getName() : "";
    }
    StatePool pool;
    BrushStateMachine* root;
    State* pen;
    State* stray;
    Log log;
};

}  // namespace

// What each kind of code does to the current state and which calls the states see.
TEST(StateMachine, SelectionRules)
{
    struct Case {
        const char* name;
        std::vector<int> before;  // codes sent first, calls not checked
        int code;
        std::string current;
        Log calls;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"starts in the pen", {}, 0, "FreeLineState", {}, false},
        {"switching tools",
         {},
         1004,
         "RectState",
         {"FreeLineState.out", "RectState.in!:1004", "RectState.trigger:1004@1"},
         false},
        {"re-selecting the pen enters it again",
         {},
         1002,
         "FreeLineState",
         {"FreeLineState.out", "FreeLineState.in!:1002", "FreeLineState.trigger:1002@1"},
         false},
        {"re-selecting the rectangle runs neither",
         {1004},
         1004,
         "RectState",
         {"RectState.trigger:1004@1"},
         false},
        {"the svg tool only enters again",
         {1010},
         1010,
         "SvgState",
         {"SvgState.in!:1010", "SvgState.trigger:1010@1"},
         false},
        {"a one-shot command hands back with the saved event, untold",
         {1004},
         1062,
         "RectState",
         {"RectState.out", "CopyState.in!:1062", "CopyState.trigger:1062@1", "CopyState.out",
          "RectState.in:1004"},
         false},
        {"a data query is answered beside the current state, which stays in",
         {1004},
         1022,
         "RectState",
         {"GetDataState.trigger:1022@0"},
         false},
        {"pointer events go to the current state and never switch",
         {1004},
         2001,
         "RectState",
         {"RectState.trigger:2001@2"},
         false},
        {"frame updates are handled beside the current state",
         {1004},
         8001,
         "RectState",
         {"UpdateShapeFrameState.trigger:8001@0"},
         false},
        {"an unknown code keeps the current state", {1004}, 1031, "RectState", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        Machine m;
        for (int code : c.before) m.send(code);
        m.log.clear();
        EXPECT_EQ(m.send(c.code, c.code == 2001 ? EVENT_SOURCE_NET : EVENT_SOURCE_LOCAL), c.current);
        EXPECT_EQ(m.log, c.calls);
        EXPECT_EQ(logs.has("StateMachine::triggerEvent can't find state(RectState) eventType = 1031"),
                  c.warned);
    }
}

// A state whose own map lacks the free-hand tools: the pen codes roll back to the base state,
// another code only warns.
TEST(StateMachine, FreeHandToolsRollBackToTheBase)
{
    test::LogCapture logs;
    Machine m;
    m.send(1004);
    State* rect = m.pool.getState("RectState");
    auto* own = new Scripted(nullptr, "Island", &m.log);  // keeps its own empty map
    m.pool.addState(own);
    m.root->setCurrentState("Island");
    EXPECT_EQ(m.send(1005), "Island");
    EXPECT_EQ(m.send(1025), "FreeLineState");
    EXPECT_TRUE(logs.has("can't find state(Island) rollback state(FreeLineState) eventType = 1025"));
    m.root->setCurrentState("nothing");  // unknown: the base
    EXPECT_EQ(m.root->getCurrentState(), m.pen);
    (void)rect;
}

TEST(CreationState, ClickIsAtMost150ms)
{
    CreationState s(nullptr);
    MotionEvent down(EventType(2001), 0, 0, 0, 0, 0);
    down.setEventTime(1000);
    s.triggerEvent(nullptr, &s, &down);
    MotionEvent up(EventType(2003), 0, 0, 0, 0, 0);
    up.setEventTime(1150);
    EXPECT_TRUE(s.isClick(&up));
    up.setEventTime(1151);
    EXPECT_FALSE(s.isClick(&up));
}

namespace {

struct Installed {
    Installed() { installDrawingStates(); }
};

struct Manager {
    Manager()
    {
        boards.a->setBrushEventCallback(&host);
        test::onRender([&] { context = boards.a->getPage(1)->getLocalContext(); });
    }
    ~Manager() { boards.a->setBrushEventCallback(nullptr); }
    void send(StateManager& m, Event&& e, tagEventSource source = EVENT_SOURCE_LOCAL)
    {
        e.setContextId(context->getContextId().c_str());
        test::onRender([&] { m.handleEvent(context, &e, source); });
    }
    // Through the page, to the view's own manager of the context.
    void post(Event&& e, tagEventSource source = EVENT_SOURCE_LOCAL)
    {
        e.setContextId(context->getContextId().c_str());
        test::onRender([&] { context->getScene()->handleEvent(&e, source); });
    }
    Installed installed;
    test::Boards boards{false};
    test::HostEvents host;
    BrushContext* context = nullptr;
};

ToolEvent tool(int code, int i1 = 0)
{
    return ToolEvent(EventType(code), i1, 0, 0, 0, "", nullptr);
}

}  // namespace

// The codes of the states built so far select them; the rest are unknown to the machine.
TEST(StateManager, RegistrationTable)
{
    Manager f;
    const std::vector<std::pair<int, std::string>> table = {
        {0, "BrushStateMachine"},
        {1002, "FreeLineState"},
        {1001, "SelectingState"},
        {1004, "RectState"},
        {1040, "DragRectState"},
        {1057, "DragRectState"},
        {6017, "DragRectState"},
        {6018, "DragRectState"},
        {1005, "EllipseState"},
        {1006, "CircleState"},
        {3007, "PressKeyState"},
        {3008, "PressKeyState"},
        {3009, "PressKeyState"},
        {1022, "GetDataState"},
        {1024, "SettingShapeColorState"},
        {1027, "PageStateState"},
        {1028, "PageStateState"},
        {1029, "PageStateState"},
        {1030, "PageStateState"},
        {1060, "PageStateState"},
        {1061, "PageStateState"},
        {1032, "ScreenShotState"},
        {1033, "GetPropertyState"},
        {1034, "SettingColorTableState"},
        {1035, "SettingSizeTableState"},
        {1037, "LaserState"},
        {1038, "LaserState"},
        {1039, "LaserState"},
        {1045, "SettingParamsState"},
        {1041, "SettingShape2dShadowState"},
        {1058, "DeleteState"},
        {1062, "CopyState"},
        {6020, "TempState"},
        {6021, "TempState"},
        {1059, "UpdateShapeState"},
        {8001, "UpdateShapeFrameState"},
        {1010, "SvgState"},
        {7101, "ImageState"},
        {1043, "ImageState"},
        {1044, "ImageState"},
        {6025, "ImageState"},
        {6044, "ImageState"},
        {7100, "ImageMaskLayerState"},
        {6016, "ImageMaskLayerState"},
        {1056, "TextState"},
        {7001, "TextState"},
    };
    StateManager m("uuid-A");
    EXPECT_EQ(m.getCurrentState()->getName(), "FreeLineState");
    for (const auto& [code, name] : table) {
        SCOPED_TRACE(code);
        State* s = m.getStatePool()->getReachableState(code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getName(), name);
        EXPECT_EQ(m.getStatePool()->getState(name), s);
    }
    // The press states of the selection tool are known by name only; the selection tool's own
    // map leads to them and back to every other tool.
    for (const char* name :
         {"PressAnchorState", "PressShapeState", "PressNothingState", "RangeSelectionState", "TextUpdateState"})
        EXPECT_NE(m.getStatePool()->getState(name), nullptr) << name;
    State* selecting = m.getStatePool()->getState("SelectingState");
    ASSERT_NE(selecting, nullptr);
    EXPECT_EQ(selecting->getReachableStates()->at(4003), m.getStatePool()->getState("PressShapeState"));
    EXPECT_EQ(selecting->getReachableStates()->at(1004), m.getStatePool()->getState("RectState"));
    EXPECT_EQ(selecting->getReachableStates()->at(2001), selecting);
}

TEST(StateManager, UndoRedoRetiredAndUnknownCodes)
{
    Manager f;
    test::LogCapture logs;
    StateManager m("uuid-A");
    struct Step : Operation {
        int* runs;
        explicit Step(int* r) : runs(r) {}
        void reExec() override { ++*runs; }
        void unExec() override { --*runs; }
        bool undoable() override { return true; }
    };
    int runs = 0;
    test::onRender([&] { f.context->pushOperation(std::make_shared<Step>(&runs)); });
    f.send(m, tool(1015));
    EXPECT_EQ(runs, 0);
    f.send(m, tool(1016));
    EXPECT_EQ(runs, 1);
    f.boards.a->getGlobalProperty()->enableUndo = false;
    f.send(m, tool(1015));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(logs.has("StateManager::handleEvent disable undo"));
    f.send(m, tool(1016));
    EXPECT_TRUE(logs.has("StateManager::handleEvent disable redo"));

    for (int code : {0, 1017, 1023, 6005}) {
        f.send(m, tool(code));
        EXPECT_TRUE(
            logs.has("StateManager::handleEvent old eventType[" + std::to_string(code) + "] cannot trigger"));
    }
    // A code whose state is not built is logged and the pen stays.
    f.send(m, tool(1031));
    EXPECT_TRUE(logs.has("can't find state(FreeLineState) eventType = 1031"));
    EXPECT_EQ(m.getCurrentState()->getName(), "FreeLineState");
}

// The pen's line type and in-state event survive a save into a fresh manager; a record naming
// an unregistered state keeps the current one.
TEST(StateManager, SaveAndRestore)
{
    Manager f;
    StateManager m("uuid-A");
    BrushProto::StateMachine fresh;
    m.serialize(fresh);
    EXPECT_EQ(fresh.currentstate().name(), "FreeLineState");
    EXPECT_EQ(fresh.currentstate().instateevent().eventtype(), 1002);

    f.send(m, tool(1002, 3));
    f.send(m, tool(1002, 9));  // out of range: back to the normal line
    f.send(m, tool(1002, 4));
    BrushProto::StateMachine record;
    m.serialize(record);
    StateManager restored("uuid-A");
    test::onRender([&] { restored.deserialize(f.context, record); });
    auto* pen = dynamic_cast<FreeLineState*>(restored.getCurrentState());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->getLineType(), LINE_ART_C2H4);
    EXPECT_EQ(pen->getEventSource(), EVENT_SOURCE_RESTORE);

    test::LogCapture logs;
    BrushProto::StateMachine unknown;
    unknown.mutable_currentstate()->set_name("PageState");
    test::onRender([&] { restored.deserialize(f.context, unknown); });
    EXPECT_TRUE(logs.has("StateMachine::deserialize state name = PageState can't find"));
    EXPECT_EQ(restored.getCurrentState(), pen);

    // A record (a late joiner's downloaded snapshot) naming the root machine itself is refused:
    // as its own current state the machine would hand every event to itself.
    BrushProto::StateMachine itself;
    itself.mutable_currentstate()->set_name("BrushStateMachine");
    test::onRender([&] { restored.deserialize(f.context, itself); });
    EXPECT_TRUE(logs.has("refused state name = BrushStateMachine"));
    EXPECT_EQ(restored.getCurrentState(), pen);
    // Nor may it name a state that never stays current and leads to no tool: the press steps of
    // the selection tool and the command states with codes of their own.
    for (const char* name : {"PressShapeState", "RangeSelectionState", "CanvasMoveState", "SettingParamsState"}) {
        SCOPED_TRACE(name);
        BrushProto::StateMachine step;
        step.mutable_currentstate()->set_name(name);
        test::onRender([&] { restored.deserialize(f.context, step); });
        EXPECT_TRUE(logs.has(std::string("refused state name = ") + name));
        EXPECT_EQ(restored.getCurrentState(), pen);
    }
    restored.setCurrentState("BrushStateMachine");
    EXPECT_EQ(restored.getCurrentState(), pen);  // as an unknown name: the base
    f.send(restored, MotionEvent(EventType(2001), 5, 5, 0, 0, 0));
    f.send(restored, tool(1004));
    EXPECT_EQ(restored.getCurrentState()->getName(), "RectState");
}

// Entering a tool tells the host; a re-selected pen is told again.
TEST(StateManager, ToolChangesAreTold)
{
    Manager f;
    f.post(tool(1002, 1));
    f.post(tool(1002, 1));
    ASSERT_EQ(f.host.tools.size(), 2u);
    EXPECT_EQ(f.host.tools[1].code, 1002);
    EXPECT_EQ(f.host.tools[1].contextId, "uuid-A");
}

// Peers' hover never reaches their machines; presses, moves and local hover go on.
TEST(GlobalStateMachine, HoverHook)
{
    Manager f;
    GlobalStateMachine g;
    struct Case {
        int code;
        tagEventSource source;
        bool consumed;
    };
    for (const Case& c : std::vector<Case>{{2004, EVENT_SOURCE_NET, true},
                                           {2004, EVENT_SOURCE_LOCAL, false},
                                           {2001, EVENT_SOURCE_NET, false},
                                           {2002, EVENT_SOURCE_NET, false},
                                           {1002, EVENT_SOURCE_NET, false}}) {
        SCOPED_TRACE(c.code);
        MotionEvent e(EventType(c.code), 1, 1, 0, 0, 0);
        bool consumed = false;
        test::onRender([&] { consumed = g.handleEvent(f.context, &e, c.source); });
        EXPECT_EQ(consumed, c.consumed);
    }
}

// A peer's hover places its marker, a press takes it off the page, the next hover puts it back;
// two peers have two markers.
TEST(GlobalStateMachine, PeersHoverMarkers)
{
    Manager f;
    std::unique_ptr<BrushContext> other;
    test::onRender([&] { other = std::make_unique<BrushContext>("peer-2", f.context->getScene()); });
    auto g = std::make_unique<GlobalStateMachine>();
    auto markers = [&] {
        int n = 0;
        test::onRender([&] {
            for (auto& s : *f.context->getScene()->getShapes())
                n += dynamic_cast<MouseHoverShape*>(s.get()) != nullptr;
        });
        return n;
    };
    auto send = [&](BrushContext* who, int code) {
        MotionEvent e(EventType(code), 10, 10, 0, 0, 0);
        test::onRender([&] { g->handleEvent(who, &e, EVENT_SOURCE_NET); });
    };
    send(f.context, 2001);  // a press without a hover: nothing
    EXPECT_EQ(markers(), 0);
    send(f.context, 2004);
    send(f.context, 2004);
    EXPECT_EQ(markers(), 1);
    send(f.context, 2001);
    EXPECT_EQ(markers(), 0);
    send(f.context, 2004);
    EXPECT_EQ(markers(), 1);
    send(other.get(), 2004);
    EXPECT_EQ(markers(), 2);
    send(other.get(), 2001);
    send(f.context, 2001);
    test::onRender([&] {
        g.reset();
        other.reset();
    });
}

// A peer's marker lives on the page it hovers, through that page's context: hovering another page
// moves it there with the new page's context (one drawn through the first page's context crashed
// once that page was deleted or the view reset), and a press on one page takes it off the other.
TEST(GlobalStateMachine, HoverMarkerFollowsThePage)
{
    Manager f;
    BrushContext* first = nullptr;
    BrushContext* second = nullptr;
    test::onRender([&] {
        f.boards.a->addPage(2, EVENT_SOURCE_LOCAL);
        first = f.boards.a->getPage(1)->getLocalContext();
        second = f.boards.a->getPage(2)->getLocalContext();
    });
    auto g = std::make_unique<GlobalStateMachine>();
    auto send = [&](BrushContext* on, int code) {
        MotionEvent e(EventType(code), 10, 10, 0, 0, 0);
        test::onRender([&] { g->handleEvent(on, &e, EVENT_SOURCE_NET); });
    };
    // The markers a page lists, by the context each draws through.
    auto markers = [&](BrushContext* page) {
        std::vector<BrushContext*> found;
        test::onRender([&] {
            for (auto& s : *page->getScene()->getShapes())
                if (dynamic_cast<MouseHoverShape*>(s.get())) found.push_back(s->getContext());
        });
        return found;
    };
    send(first, 2004);
    EXPECT_EQ(markers(first), std::vector<BrushContext*>{first});
    send(second, 2004);
    EXPECT_TRUE(markers(first).empty());
    EXPECT_EQ(markers(second), std::vector<BrushContext*>{second});
    send(first, 2001);
    EXPECT_TRUE(markers(second).empty());
    send(first, 2004);
    EXPECT_EQ(markers(first), std::vector<BrushContext*>{first});
    test::onRender([&] { g.reset(); });
}

namespace {

// The host's colour reports: property, handle, colour.
class ColourReports : public test::HostEvents {
public:
    struct Report {
        int name, handle;
        unsigned colour;
    };
    void onColorChanged(const char*, PROPERTY_NAME name, int handle, int colour, tagEventSource) override
    {
        reports.push_back({int(name), handle, unsigned(colour)});
    }
    std::vector<Report> reports;
};

}  // namespace

// The shape-colour command reports the colour it sets (a handle's registered colour, high byte red)
// as the normal pen's, and its pen form keeps the handle only.
TEST(SettingShapeColor, ReportsTheColourAndKeepsThePenHandle)
{
    Manager f;
    ColourReports colours;
    f.boards.a->setBrushEventCallback(&colours);
    BrushConfigNew::getInstance()->registerColor(300, Color2(0.f, 1.f, 0.f, 1.f));  // green
    struct Case {
        int colour, handle;
        float penForm;
        unsigned reported;
        int penHandleAfter;
    };
    const Case cases[] = {
        {int(0xFF0000FFu), -1, 0, 0xFF0000FFu, -1},   // given directly, as it is
        {int(0x12345678u), 300, 0, 0x00FF00FFu, -1},  // the handle's colour, whatever was given
        {int(0x12345678u), 300, 0.5f, 0x00FF00FFu, -1},  // 0.5 is not the pen form
        {int(0x12345678u), 300, 1, 0x00FF00FFu, 300},  // the pen form: the handle only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penForm);
        colours.reports.clear();
        unsigned penValue = 0;
        test::onRender([&] {
            BrushProperty* p = f.context->getProperty();
            p->normalColor = {-1, 0xABCDEF01u};
            penValue = p->normalColor.value;
        });
        f.post(ToolEvent(EventType(1024), c.colour, c.handle, c.penForm, 0, "", nullptr));
        test::drain();
        ASSERT_EQ(colours.reports.size(), 1u);
        EXPECT_EQ(colours.reports[0].name, 2001);
        EXPECT_EQ(colours.reports[0].handle, c.handle);
        EXPECT_EQ(colours.reports[0].colour, c.reported);
        test::onRender([&] {
            BrushProperty* p = f.context->getProperty();
            EXPECT_EQ(p->normalColor.handle, c.penHandleAfter);
            EXPECT_EQ(p->normalColor.value, penValue);
        });
    }
    f.boards.a->setBrushEventCallback(nullptr);
}
