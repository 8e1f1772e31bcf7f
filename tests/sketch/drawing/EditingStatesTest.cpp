#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Editing.h"
#include "../fakes/CursorWindow.h"
#include "../fakes/EditWindow.h"
#include "../fakes/HitStrip.h"
#include "LogCapture.h"
#include "RecordingWorld.h"
#include "BrushEvent.pb.h"
#include "BrushState.pb.h"
#include "brush2/BrushView.h"
#include "brush2/SceneManager.h"
#include "brush2/callback/BrushCallback.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/operation/laser/LaserOperation.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/TextShape.h"
#include "brush2/sm/states/get/GetStates.h"
#include "brush2/sm/states/image/ImageStates.h"
#include "brush2/sm/states/shape/ShapeStates.h"
#include "brush2/sm/states/text/TextStates.h"
#include "brush2/state/StateManager.h"
#include "icore/RichEdit.h"
#include "icore/Window.h"
#include "common/BrushConfigNew.h"

using namespace Brush2;
using test::drain;
using test::onRender;
using test::Pair;

namespace {

using Shapes = std::vector<std::shared_ptr<Shape>>;

struct Frame {
    float x1, y1, x2, y2;
};
Frame frameOf(const std::shared_ptr<Shape>& s)
{
    Frame f{};
    onRender([&] {
        Point a, b;
        s->getBounds(&a, &b);
        f = {a.x, a.y, b.x, b.y};
    });
    return f;
}
void expectSameFrame(const std::shared_ptr<Shape>& a, const std::shared_ptr<Shape>& b)
{
    const Frame fa = frameOf(a), fb = frameOf(b);
    EXPECT_NEAR(fa.x1, fb.x1, 1e-3);
    EXPECT_NEAR(fa.y1, fb.y1, 1e-3);
    EXPECT_NEAR(fa.x2, fb.x2, 1e-3);
    EXPECT_NEAR(fa.y2, fb.y2, 1e-3);
}
std::string currentState(BrushView& v)
{
    std::string name;
    onRender([&] {
        State* s = v.getStateManager("uuid-A")->getCurrentState();
        name = s ? s->getName() : "";
    });
    return name;
}
// The top-level shapes of page `pageNo` of a board, shown or not.
std::vector<std::string> idsOn(BrushView& v, int pageNo)
{
    std::vector<std::string> out;
    onRender([&] {
        if (Scene* page = v.getPage(pageNo))
            for (const auto& s : *page->getShapes()) out.push_back(s->getShapeId());
    });
    return out;
}
// The same rectangle on both boards, under one id.
std::string putRectOnBoth(Pair& p, float x1, float y1, float x2, float y2, const std::string& id)
{
    onRender([&] {
        for (BrushContext* c : {p.localA(), p.peerOnB()}) {
            auto r = std::make_shared<RectShape>(c);
            r->init(Point(x1, y1), Point(x2, y2));
            r->initAnchors();
            r->setShapeId(id);
            c->addShape(r, false);
        }
    });
    return id;
}
// A's frame of "r1" (start 0.3, 0.2, end 0.4, 0.4 of the canvas) as board B receives it.
void sendFrameToB(Pair& p, tagSessionType type)
{
    onRender([&] {
        ShapeEvent e;
        e.setEventType(EventType(8001));
        ShapeFrame f("r1");
        f.setStartX(0.3f);
        f.setStartY(0.2f);
        f.setEndX(0.4f);
        f.setEndY(0.4f);
        e.addShape(f);
        e.setSessionType(type);
        e.setContextId("uuid-A");
        e.setSceneId(p.b().getCurScene()->getSceneId());
        p.b().getCurScene()->handleEvent(&e, EVENT_SOURCE_NET);
    });
}

struct Pen {
    Pen(Pair& p)
    {
        p.tool(1002);  // the peer's context on board 2 exists once an event arrived
    }
};

}  // namespace

// Press, move, move, release in the rectangle tool: one rectangle, selected, the same frame on
// the peer; one undo takes it away on both boards.
TEST(RectState, DragMakesOneUndoStep)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {150, 130}, {250, 200}, {250, 200}});
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(p.selected(p.localA()), a);
    expectSameFrame(a[0], b[0]);
    EXPECT_NEAR(frameOf(a[0]).x2, 250, 1e-3);
    EXPECT_EQ(currentState(p.a()), "RectState");
    p.tool(1015);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
    p.tool(1016);
    ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_NEAR(frameOf(Pair::shapes(p.a())[0]).x2, 250, 1e-3);
}

// A drag of the rectangle or straight-line tool begun on page 2 stretches nothing once page 1
// is shown: the shape stays as it was at the turn (or goes with page 2 when that is deleted),
// page 1 gets nothing, on both boards, and the next drag there makes one shape.
TEST(CreationTools, ADragHeldAcrossAPageTurnStretchesNothing)
{
    for (int tool : {1004, 1003})
        for (bool deletePage : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "tool " << tool << (deletePage ? ", page deleted" : ""));
            Pair p;
            p.tool(1027, 2);
            p.tool(1029, 2);
            p.tool(tool);
            p.motion(2001, 100, 100);
            p.motion(2002, 150, 150);
            std::vector<Frame> atTheTurn;
            for (BrushView* board : {&p.a(), &p.b()}) {
                Shapes made;
                onRender([&] { made = *board->getPage(2)->getShapes(); });
                ASSERT_EQ(made.size(), 1u);
                atTheTurn.push_back(frameOf(made[0]));
            }
            p.tool(1029, 1);
            if (deletePage) p.tool(1028, 2);
            p.motion(2002, 250, 250);
            p.motion(2003, 250, 250);
            for (size_t i = 0; i < 2; ++i) {
                BrushView& board = i == 0 ? p.a() : p.b();
                EXPECT_TRUE(idsOn(board, 1).empty());
                if (deletePage) continue;
                Shapes kept;
                onRender([&] { kept = *board.getPage(2)->getShapes(); });
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_NEAR(frameOf(kept[0]).x2, atTheTurn[i].x2, 1e-3);
                EXPECT_NEAR(frameOf(kept[0]).y2, atTheTurn[i].y2, 1e-3);
                // The line was ended where it stood, not left open.
                if (tool == 1003) {
                    auto* line = dynamic_cast<LineShape*>(kept[0].get());
                    ASSERT_NE(line, nullptr);
                    bool closed = false;
                    onRender([&] { closed = line->getIsClose(); });
                    EXPECT_TRUE(closed);
                }
            }
            p.tool(tool);
            p.drag({{300, 300}, {350, 330}, {350, 330}});
            EXPECT_EQ(idsOn(p.a(), 1).size(), 1u);
            EXPECT_EQ(idsOn(p.b(), 1), idsOn(p.a(), 1));
        }
}

// A straight line or pen stroke whose release went to another tool (a tool chosen mid-drag) is
// ended where it stood by the next press of its tool, on both boards, and a new one begins.
TEST(CreationTools, ALineCutOffByAToolChangeIsEndedByTheNextPress)
{
    // {drawing tool, tool chosen mid-drag}: straight line, pen.
    for (auto [tool, other] : {std::pair{1003, 1002}, std::pair{1002, 1003}}) {
        SCOPED_TRACE(::testing::Message() << "tool " << tool);
        Pair p;
        p.tool(tool);
        p.motion(2001, 100, 100);
        p.motion(2002, 150, 150);
        const Frame drawn = frameOf(Pair::shapes(p.a()).at(0));
        p.tool(other);
        p.motion(2003, 160, 160);
        p.tool(tool);
        p.drag({{300, 300}, {350, 330}, {350, 330}});
        for (BrushView* board : {&p.a(), &p.b()}) {
            const Shapes made = Pair::shapes(*board);
            ASSERT_EQ(made.size(), 2u);
            std::vector<bool> closed;
            onRender([&] {
                for (const auto& s : made)
                    if (auto* line = dynamic_cast<LineShape*>(s.get())) closed.push_back(line->getIsClose());
            });
            EXPECT_EQ(closed, (std::vector<bool>{true, true}));
            EXPECT_NEAR(frameOf(made[0]).x2, drawn.x2, 1e-3);
            EXPECT_NEAR(frameOf(made[0]).y2, drawn.y2, 1e-3);
        }
    }
}

// A line whose release went to another tool ends as drawn when its tool is left, though the
// tool is never pressed again; a one-shot command in the middle of a drag hands the line back.
TEST(CreationTools, ALineCutOffByAToolChangeEndsWhenItsToolIsLeft)
{
    // {drawing tool, command mid-drag}: the straight line left for the pen or handed back by the
    // selection's colour (which acts once), the pen left for the straight line.
    for (auto [tool, cut] : {std::pair{1003, 1002}, std::pair{1003, 1024}, std::pair{1002, 1003}}) {
        SCOPED_TRACE(::testing::Message() << "tool " << tool << ", cut by " << cut);
        const bool oneShot = cut == 1024;
        Pair p;
        p.tool(tool);
        p.motion(2001, 100, 100);
        p.motion(2002, 150, 150);
        p.tool(cut, oneShot ? 0xFF0000FF : 0);
        if (oneShot) p.motion(2002, 180, 170);
        p.motion(2003, 180, 170);
        for (BrushView* board : {&p.a(), &p.b()}) {
            const Shapes made = Pair::shapes(*board);
            ASSERT_EQ(made.size(), 1u);
            bool closed = false;
            onRender([&] { closed = dynamic_cast<LineShape*>(made[0].get())->getIsClose(); });
            EXPECT_TRUE(closed);
            EXPECT_NEAR(frameOf(made[0]).x2, oneShot ? 180 : 150, 1);  // the bounds hold the width
        }
    }
}

TEST(RectState, EllipseAndCircleMakeNothing)
{
    Pair p;
    for (int code : {1005, 1006}) {
        p.tool(code);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        EXPECT_TRUE(Pair::shapes(p.a()).empty());
        EXPECT_EQ(currentState(p.a()), code == 1005 ? "EllipseState" : "CircleState");
    }
}

// 1040 replaces the set: items without "is_rotate" get a rotation anchor, with false none; an
// item lacking a member is skipped and the others are made; the tool stays as it was.
TEST(DragRectState, JsonSetsReplaceAndRemove)
{
    Pair p;
    p.tool(1004);
    const char* json =
        R"({"count":3,"shapes":[)"
        R"({"id":7,"left":10,"top":10,"right":110,"bottom":60,"degrees":0,"selected":true},)"
        R"({"id":8,"left":200,"top":10,"right":300,"bottom":60,"degrees":0,"selected":false,"is_rotate":false},)"
        R"({"id":9,"left":"x","top":10,"right":300,"bottom":60,"degrees":0,"selected":false}]})";
    p.tool(1040, 0, 0, 0, 0, json);
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 2u);
    onRender([&] {
        EXPECT_TRUE(a[0]->hasAnchor(2));
        EXPECT_FALSE(a[1]->hasAnchor(2));
    });
    EXPECT_EQ(p.selected(p.localA()), Shapes{a[0]});
    EXPECT_EQ(Pair::shapes(p.b()).size(), 2u);
    EXPECT_EQ(Pair::ids(p.b()), Pair::ids(p.a()));  // the host's rectangles go by one id on both boards
    EXPECT_EQ(currentState(p.a()), "RectState");

    p.tool(1040, 0, 0, 0, 0, R"({"count":1,"shapes":[{"id":1,"left":0,"top":0,"right":5,"bottom":5,"degrees":0,"selected":false}]})");
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    p.tool(1040, 0, 0, 0, 0, "not json");
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    p.tool(1040, 0, 0, 0, 0, json);
    p.tool(1057);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
    EXPECT_TRUE(p.selected(p.localA()).empty());
}

// A set removed while its placing is undone stays removed: the redo that follows brings back
// neither the rectangles nor an earlier step, on either board.
TEST(DragRectState, RemovedAfterAnUndoIsNotRedone)
{
    Pair p;
    p.tool(1004);
    p.drag({{400, 100}, {450, 150}, {450, 150}});
    p.tool(1040, 0, 0, 0, 0,
           R"({"count":1,"shapes":[{"id":1,"left":0,"top":0,"right":50,"bottom":50,"degrees":0,"selected":false}]})");
    const std::vector<std::string> rectangle = Pair::ids(p.a());
    ASSERT_EQ(rectangle.size(), 2u);
    p.tool(1015);
    p.tool(1057);
    p.tool(1016);
    for (BrushView* board : {&p.a(), &p.b()}) EXPECT_EQ(Pair::ids(*board), std::vector<std::string>{rectangle[0]});
}

// A set placed on a page that is deleted meanwhile is not taken back through the gone page: the
// next set and its removal touch only the page shown.
TEST(DragRectState, ASetOnADeletedPageIsLeftWithIt)
{
    Pair p;
    p.tool(1004);
    p.tool(1027, 2);
    p.tool(1029, 2);
    const char* one = R"({"count":1,"shapes":[{"id":1,"left":0,"top":0,"right":50,"bottom":50,"degrees":0,"selected":false}]})";
    p.tool(1040, 0, 0, 0, 0, one);
    p.tool(1029, 1);
    p.tool(1028, 2);
    p.drag({{400, 100}, {450, 150}, {450, 150}});
    const std::vector<std::string> drawn = Pair::ids(p.a());
    ASSERT_EQ(drawn.size(), 1u);
    p.tool(1057);
    p.tool(1040, 0, 0, 0, 0, one);
    EXPECT_EQ(Pair::ids(p.a()).size(), 2u);
    p.tool(1057);
    for (BrushView* board : {&p.a(), &p.b()}) EXPECT_EQ(Pair::ids(*board), drawn);
}

// A set placed on a page that is still there is taken back there by the next set or its removal
// on another page, on both boards; the other page's own shapes stay.
TEST(DragRectState, ASetOnAnotherPageIsTakenBackThere)
{
    const char* one = R"({"count":1,"shapes":[{"id":1,"left":0,"top":0,"right":50,"bottom":50,"degrees":0,"selected":false}]})";
    for (int code : {1057, 1040}) {
        SCOPED_TRACE(code);
        Pair p;
        p.tool(1004);
        p.tool(1027, 2);
        p.tool(1029, 2);
        p.tool(1040, 0, 0, 0, 0, one);
        ASSERT_EQ(idsOn(p.b(), 2).size(), 1u);
        p.tool(1029, 1);
        p.drag({{400, 100}, {450, 150}, {450, 150}});
        const std::vector<std::string> drawn = Pair::ids(p.a());
        ASSERT_EQ(drawn.size(), 1u);
        p.tool(code, 0, 0, 0, 0, code == 1040 ? one : "");
        for (BrushView* board : {&p.a(), &p.b()}) {
            EXPECT_TRUE(idsOn(*board, 2).empty());
            const std::vector<std::string> first = idsOn(*board, 1);
            ASSERT_EQ(first.size(), code == 1040 ? 2u : 1u);
            EXPECT_EQ(first[0], drawn[0]);
        }
    }
}

// 1062: the new id goes out in the event and the peer's copy takes it; a copy naming an id
// that is already on the page is refused.
TEST(CopyState, PeersShareTheCopysId)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    const std::string source = Pair::ids(p.a())[0];
    EXPECT_EQ(Pair::ids(p.b()), Pair::ids(p.a()));
    putRectOnBoth(p, 400, 100, 450, 150, "fixed");
    p.tool(1062, 0, 0, 0, 0, source.c_str());
    auto a = Pair::ids(p.a()), b = Pair::ids(p.b());
    ASSERT_EQ(a.size(), 3u);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    auto sel = p.selected(p.localA());
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_NE(sel[0]->getShapeId(), source);
    EXPECT_NEAR(frameOf(sel[0]).x1, 100 + 1000.f / 96, 1e-2);

    p.tool(1062, 0, 0, 0, 0, source.c_str(), "fixed");
    EXPECT_EQ(Pair::shapes(p.a()).size(), 3u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 3u);
    p.tool(1062, 0, 0, 0, 0, "missing");
    EXPECT_EQ(Pair::shapes(p.a()).size(), 3u);
}

// A copy lands at the same place of the page on every board, whatever size each window has.
TEST(CopyState, TheCopyLandsAlikeOnBoardsOfOtherSizes)
{
    Pair p;
    onRender([&] { p.b().updateViewSize(2000, 1000, 1); });
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    const std::string source = Pair::ids(p.a())[0];
    p.tool(1062, 0, 0, 0, 0, source.c_str());
    std::shared_ptr<Shape> onA, onB;
    for (const auto& s : Pair::shapes(p.a()))
        if (s->getShapeId() != source) onA = s;
    for (const auto& s : Pair::shapes(p.b()))
        if (onA && s->getShapeId() == onA->getShapeId()) onB = s;
    ASSERT_TRUE(onA && onB);
    expectSameFrame(onA, onB);
}

// Deletions of one session (1, 2, 3) are one undo step; a deletion without a session is its own.
TEST(DeleteState, SessionIsOneUndoStep)
{
    Pair p;
    Pen pen(p);
    for (const char* id : {"r1", "r2", "r3", "r4"}) putRectOnBoth(p, 10, 10, 50, 50, id);
    p.tool(1058, -1, -1, 0, 0, "r1", "", nullptr, SESSION_BEGIN, 5);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 3u);
    p.tool(1058, -1, -1, 0, 0, "r2", "", nullptr, SESSION_CONTINUE, 5);
    p.tool(1058, -1, -1, 0, 0, "r3", "", nullptr, SESSION_END, 5);
    EXPECT_EQ(Pair::ids(p.a()), std::vector<std::string>{"r4"});
    EXPECT_EQ(Pair::ids(p.b()), std::vector<std::string>{"r4"});
    // After the session closed a continuing deletion finds no group: the shape stays.
    p.tool(1058, -1, -1, 0, 0, "r4", "", nullptr, SESSION_CONTINUE, 5);
    EXPECT_EQ(Pair::ids(p.a()).size(), 1u);
    p.tool(1058, -1, -1, 0, 0, "r4");
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    p.tool(1015);
    EXPECT_EQ(Pair::ids(p.a()), std::vector<std::string>{"r4"});
    p.tool(1015);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 4u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 4u);
}

// 3007 clears and is undone; 3009 leaves no undo step of its own.
TEST(PressKeyState, ClearAndClearSelection)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.key(3009);
    EXPECT_TRUE(p.selected(p.localA()).empty());
    p.key(3007);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
    p.tool(1015);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
}

// The clear command on the page shown plays the wipe once over the view, again on redo; a page
// without clearable shapes plays nothing.
TEST(PressKeyState, ClearPlaysTheWipeOnTheShownPage)
{
    test::CallLog log;  // outlives the board, whose effects log into it as they go
    Pair p;
    onRender([&] { p.a().setGraphicsBuilder(new test::RecordingBuilder(log)); });
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    auto wipes = [&] {
        int n = 0;
        onRender([&] {
            for (const std::string& call : log.take()) n += call == "eraser.clean(1000,500)";
        });
        return n;
    };
    wipes();
    p.key(3007);
    EXPECT_EQ(wipes(), 1);
    p.tool(1015);
    p.tool(1016);
    EXPECT_EQ(wipes(), 1);
    p.key(3007);  // nothing left to clear
    EXPECT_EQ(wipes(), 0);
}

// A clear of a page that is not shown, or one replayed from a file, empties its page without
// the wipe: the effect plays only for a clear the user sees happen.
TEST(PressKeyState, ClearOffThePageShownOrReplayedHasNoWipe)
{
    test::CallLog log;
    Pair p;
    onRender([&] {
        p.a().setGraphicsBuilder(new test::RecordingBuilder(log));
        ASSERT_TRUE(p.a().addPage(2, EVENT_SOURCE_LOCAL));
    });
    struct Case {
        const char* name;
        int page;
        tagEventSource source;
        int wipes;
    };
    const Case cases[] = {
        {"shown, local", 1, EVENT_SOURCE_LOCAL, 1},
        {"shown, replayed", 1, EVENT_SOURCE_RESTORE, 0},
        {"another page", 2, EVENT_SOURCE_LOCAL, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        size_t left = 1;
        int wipes = 0;
        onRender([&] {
            Scene* page = p.a().getPage(k.page);
            ASSERT_TRUE(page);
            ASSERT_NE(page, p.a().getPage(3 - k.page));
            ASSERT_EQ(p.a().getCurScene() == page, k.page == 1);
            BrushContext* context = page->getLocalContext();
            auto pen = std::make_shared<PenLineShape>(context);
            pen->getPoints()->assign({PointF{0.1f, 0.1f, 0}, PointF{0.2f, 0.2f, 0}});
            context->addShape(pen, false);
            log.take();
            KeyEvent clear(EventType(3007));
            clear.setSceneId(page->getSceneId());
            clear.setContextId(context->getContextId().c_str());
            page->handleEvent(&clear, k.source);
            left = page->getShapes()->size();
            for (const std::string& call : log.take()) wipes += call == "eraser.clean(1000,500)";
        });
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(wipes, k.wipes);
    }
}

// 1059 on a text: bold for all runs on both boards; undo gives the first run's value back.
TEST(UpdateShapeState, TextBoldAndUndo)
{
    Pair p;
    Pen pen(p);
    std::vector<std::shared_ptr<TextShape>> texts;
    onRender([&] {
        for (BrushContext* c : {p.localA(), p.peerOnB()}) {
            auto t = std::make_shared<TextShape>(c);
            t->init(Point(10, 10));
            t->setShapeId("t1");
            c->addShape(t, false);
            texts.push_back(t);
        }
    });
    auto bold = [&](size_t i) {
        bool b = false;
        onRender([&] { b = texts[i]->getTextMarkerPtr()->styles.at(0).markup.bold; });
        return b;
    };
    p.tool(1059, 3002, 5, 0, 0, "t1");
    EXPECT_TRUE(bold(0));
    EXPECT_TRUE(bold(1));
    p.tool(1059, 2001, 5, 0, 0, "t1");  // a line colour is for SVG shapes only
    p.tool(1015);
    EXPECT_FALSE(bold(0));
    p.tool(1059, 3001, 0, 0, NAN, "t1");  // a size that is not a number keeps the text as it is
    float size = 0;
    onRender([&] { size = texts[0]->getTextMarkerPtr()->styles.at(0).markup.fontSizeF; });
    EXPECT_GT(size, 0);
}

// 8001 frames apply only when the sender's drag closes (session type 3).
TEST(UpdateShapeFrameState, AppliesOnlyTheClosingFrames)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, 100, 100, 200, 200, "r1");
    auto shape = p.peerOnB()->getScene()->findShape("r1");
    sendFrameToB(p, SESSION_BEGIN);
    EXPECT_NEAR(frameOf(shape).x1, 100, 1e-3);
    sendFrameToB(p, SESSION_END);
    EXPECT_NEAR(frameOf(shape).x1, 300, 1e-3);
    EXPECT_NEAR(frameOf(shape).y2, 200, 1e-3);
}

// A closing frame that comes while its sender still presses a shape on this board is not applied:
// his drag is still under way here, and the frame of its end follows it.
TEST(UpdateShapeFrameState, WaitsWhileTheSenderStillPresses)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, 100, 100, 200, 200, "r1");
    p.tool(1001);
    p.motion(2001, 150, 150);  // A presses the rectangle: B's copy of A presses it too
    auto shape = p.peerOnB()->getScene()->findShape("r1");
    sendFrameToB(p, SESSION_END);
    EXPECT_NEAR(frameOf(shape).x1, 100, 1e-3) << "applied during the press";
    p.motion(2003, 150, 150);
    sendFrameToB(p, SESSION_END);
    EXPECT_NEAR(frameOf(shape).x1, 300, 1e-3);
}

// A closing frame held to the minimum size: a peer's drag is taken as it left (threshold 1),
// the board's own user is held to the shape's own threshold; a frame refused as too small
// moves the shape, at its size, to the frame's start; a turn within 0.0001 is no turn, and a
// frame naming no shape here still brings its child frames.
TEST(UpdateShapeFrameState, ThresholdTurnAndChildFrames)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, 100, 100, 200, 200, "r1");
    struct Case {
        const char* what;
        bool onPeer;      // applied in A's context on board B, else in A's own context on A
        float startX;
        float endX;       // 0.102: two units wide
        float degree;
        bool asChild;     // the frame rides under a frame of a shape that is not there
        float wantX1, wantX2, wantRotate;
    };
    const Case cases[] = {
        {"peer, tiny", true, 0.1f, 0.102f, 0, false, 100, 102, 0},
        {"own, tiny", false, 0.1f, 0.102f, 0, false, 100, 200, 0},
        {"own, tiny, elsewhere", false, 0.3f, 0.302f, 0, false, 300, 400, 0},
        {"peer, below one unit, elsewhere", true, 0.3f, 0.3005f, 0, false, 300, 400, 0},
        {"peer, turn below 0.0001", true, 0.1f, 0.4f, 0.00005f, false, 100, 400, 0},
        {"peer, child of a missing shape", true, 0.1f, 0.4f, 0, true, 100, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrushContext* context = c.onPeer ? p.peerOnB() : p.localA();
        ASSERT_NE(context, nullptr);
        auto shape = context->getScene()->findShape("r1");
        ASSERT_NE(shape, nullptr);
        float rotate = -1;
        onRender([&] {
            auto* s2d = dynamic_cast<Shape2D*>(shape.get());
            s2d->setBounds(Point(100, 100), Point(200, 200));
            s2d->updateAnchors();
            s2d->rebuild();
            ShapeFrame f("r1");
            f.setStartX(c.startX);
            f.setStartY(0.2f);
            f.setEndX(c.endX);
            f.setEndY(0.4f);
            f.setDegree(c.degree);
            BVector<ShapeFrame> frames;
            if (c.asChild) {
                ShapeFrame parent("not-here");
                parent.addShape(f);
                frames.push_back(parent);
            } else {
                frames.push_back(f);
            }
            UpdateShapeFrameState(nullptr).updateFrame(context, frames);
            rotate = s2d->getRotate();
        });
        EXPECT_NEAR(frameOf(shape).x1, c.wantX1, 1e-2);
        EXPECT_NEAR(frameOf(shape).x2, c.wantX2, 1e-2);
        EXPECT_NEAR(rotate, c.wantRotate, 1e-7);
    }
}

// Settings and queries act once and leave the tool current.
TEST(SettingStates, TablesShadowColourAndQueries)
{
    Pair p;
    p.tool(1004);
    p.tool(1034, 300, 16711935);
    Color2 green = BrushConfigNew::getInstance()->getColor(300);
    EXPECT_FLOAT_EQ(green.g, 1);
    EXPECT_FLOAT_EQ(green.r, 0);
    p.tool(1034, 5, 16711935);
    EXPECT_FLOAT_EQ(BrushConfigNew::getInstance()->getColor(5).r, 1);  // the fallback: refused
    p.tool(1035, 301, 0, -1);
    EXPECT_GE(BrushConfigNew::getInstance()->getRegisterSize(301), 0);
    p.tool(1041, 2);
    bool shadow = false;
    onRender([&] { shadow = p.localA()->getGlobalProperty()->enableShape2dShadow; });
    EXPECT_TRUE(shadow);
    p.tool(1041, 0);
    onRender([&] { shadow = p.localA()->getGlobalProperty()->enableShape2dShadow; });
    EXPECT_FALSE(shadow);

    // 1024 recolours the selected shapes (red, high byte first) on both boards; every byte
    // differs, so the order shows.
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1024, 0x11223344, -1, 0);
    unsigned a = 0, b = 0;
    auto onA = Pair::shapes(p.a()), onB = Pair::shapes(p.b());
    ASSERT_EQ(onA.size(), 1u);
    ASSERT_EQ(onB.size(), 1u);
    onRender([&] {
        a = onA[0]->getColor().value;
        b = onB[0]->getColor().value;
    });
    EXPECT_EQ(a, 0x44332211u);  // red in the lowest byte, as the pens keep it
    EXPECT_EQ(b, a);

    std::vector<BrushResult> results;
    auto keep = [&](BrushResult* r) { results.push_back(*r); };
    p.tool(1033, 1001, 0, 0, 0, "", "", keep);
    p.tool(1033, 1007, 0, 0, 0, "", "", keep);
    p.tool(1027, 1, 0, 0, 0, "", "", keep);
    p.tool(1030, 0, 0, 0, 0, "", "", keep);
    ASSERT_EQ(results.size(), 4u);
    p.tool(1028, results[3].intData1, 0, 0, 0, "", "", keep);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].intData1, 0);
    EXPECT_FLOAT_EQ(results[0].floatData1, BrushConfigNew::getInstance()->getRegisterSize(0));
    EXPECT_EQ(results[1].floatData1, 0);
    EXPECT_EQ(results[2].intData1, 1);
    EXPECT_EQ(results[3].intData2, 2);
    EXPECT_EQ(results[4].intData1, 0);  // the page being shown
    EXPECT_EQ(currentState(p.a()), "RectState");
}

// The page data: every free line's points times the view width, answered to the command.
TEST(GetDataState, AnswersThroughTheResultCallback)
{
    Pair p;
    onRender([&] {
        auto pen = std::make_shared<PenLineShape>(p.localA());
        pen->getPoints()->assign({PointF{0.0125f, 0.03f, 0}, PointF{0.013f, 0.0315f, 0}});
        p.localA()->addShape(pen, false);
        EXPECT_EQ(GetDataState::pageData(p.localA()), R"({"data":[[12.5,30.0,13.0,31.5]]})");
    });
    std::string text;
    p.tool(1022, 0, 0, 0, 0, "", "", [&](BrushResult* r) { text = r->text; });
    EXPECT_EQ(text, R"({"data":[[12.5,30.0,13.0,31.5]]})");

    // A host data callback set on the view gets the same text, with or without a result callback.
    struct Data : BrushCallback {
        std::vector<std::pair<int, std::string>> got;
        void onDataResult(int code, const char* t) override { got.emplace_back(code, t); }
    } data;
    p.a().setCallback(&data);
    drain();
    onRender([&] { EXPECT_EQ(p.a().getCurScene()->getCallback(), &data); });
    text.clear();
    p.tool(1022, 0, 0, 0, 0, "", "", [&](BrushResult* r) { text = r->text; });
    p.tool(1022);
    ASSERT_EQ(data.got.size(), 2u);
    EXPECT_EQ(data.got[1], std::make_pair(1022, std::string(R"({"data":[[12.5,30.0,13.0,31.5]]})")));
    EXPECT_EQ(text, data.got[0].second);
    p.a().setCallback(nullptr);
    drain();
}

namespace {

struct Laser : effects::ILaserBase {
    std::vector<std::string>* log;
    explicit Laser(std::vector<std::string>* l) : log(l) {}
    ~Laser() override { log->push_back("delete"); }
    void setStayTimeOut(float) override {}
    void setTouchUpTimeOut(float) override {}
    void touchDown(float x, float, int) override { log->push_back("down" + std::to_string(int(x))); }
    void touchMove(float, float, int) override { log->push_back("move"); }
    void touchUp(float, float, int) override { log->push_back("up"); }
    void resize(float s) override { log->push_back("size" + std::to_string(int(s * 100))); }
};
struct LaserBuilder : test::WorldBuilder {
    using test::WorldBuilder::WorldBuilder;
    std::vector<std::string>* log;
    int made = 0;
    effects::ZOrderManager* levels = nullptr;  // of the last laser made
    effects::ILaserBase* newIceSnow(effects::ZOrderManager* z) override { return ++made, levels = z, new Laser(log); }
    effects::ILaserBase* newRainbow(effects::ZOrderManager* z) override { return ++made, levels = z, new Laser(log); }
};
// A board whose lasers are logged.
struct LaserBoard {
    LaserBoard()
    {
        builder->log = &log;
        p.a().setGraphicsBuilder(builder);
    }
    test::RecordingWorld world;
    std::vector<std::string> log;
    Pair p{false};
    LaserBuilder* builder = new LaserBuilder(&world);
};

}  // namespace

// The laser draws through its effect, stays current and records nothing for undo.
TEST(LaserState, DrawsAndRecordsNothing)
{
    LaserBoard board;
    Pair& p = board.p;
    std::vector<std::string>& log = board.log;
    LaserBuilder* builder = board.builder;
    int before = 0;
    onRender([&] { before = p.localA()->getOperationHistory()->getHistoryCnt(); });
    p.tool(1037);
    p.tool(1038);
    p.tool(1037);
    EXPECT_EQ(builder->made, 2);
    p.drag({{100, 50}, {120, 60}, {120, 60}});
    p.motion(2004, 130, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"size3125", "down100", "move", "up"}));
    EXPECT_EQ(currentState(p.a()), "LaserState");
    int after = -1;
    onRender([&] { after = p.localA()->getOperationHistory()->getHistoryCnt(); });
    EXPECT_EQ(after, before);
}

// The laser follows the page it is used on: its points map through that page's canvas, the
// effects made for another page go, and a deleted page leaves nothing behind.
TEST(LaserState, FollowsThePageAndOutlivesADeletedOne)
{
    LaserBoard board;
    Pair& p = board.p;
    std::vector<std::string>& log = board.log;
    LaserBuilder* builder = board.builder;
    p.tool(1027, 2);
    p.tool(1029, 2);
    p.tool(1037);
    p.drag({{100, 50}, {120, 60}});
    p.tool(1029, 1);
    // Page 2 now shows its canvas at twice the size; page 1 is untouched.
    onRender([&] { p.a().getPage(2)->getCanvas()->postScale(2, 2); });
    log.clear();
    p.drag({{100, 50}, {120, 60}});
    EXPECT_EQ(log, (std::vector<std::string>{"delete", "size3125", "down100", "up"}));
    EXPECT_EQ(builder->made, 2);
    p.tool(1029, 2);
    p.drag({{100, 50}, {120, 60}});
    p.tool(1029, 1);
    p.tool(1028, 2);
    log.clear();
    p.drag({{100, 50}, {120, 60}});
    p.tool(1038);
    p.drag({{110, 50}, {120, 60}});
    EXPECT_EQ(log, (std::vector<std::string>{"delete", "size3125", "down100", "up", "size3125", "down110", "up"}));
    onRender([&] { p.a().setGraphicsBuilder(nullptr); });
}

// A deleted page's context may leave its address to the next page's: the laser made for the
// deleted page, holding its levels, goes all the same and the new page gets its own.
TEST(LaserState, ANewPageAtADeletedPagesAddressGetsItsOwnLaser)
{
    LaserBoard board;
    LaserBuilder* builder = board.builder;
    onRender([&] {
        Scene first("uuid-A", &board.p.a()), second("uuid-A", &board.p.a());
        alignas(BrushContext) unsigned char slot[sizeof(BrushContext)];
        auto* context = new (slot) BrushContext("uuid-A", &first);
        {
            LaserOperation laser(context);
            ToolEvent rainbow(EventType(1038), 0, 0, 0, 0, "", "");
            laser.handleToolEvent(&rainbow);
            ASSERT_EQ(builder->made, 1);
            context->~BrushContext();
            context = new (slot) BrushContext("uuid-A", &second);
            laser.setContext(context);
            laser.handleToolEvent(&rainbow);
            EXPECT_EQ(builder->made, 2);
            EXPECT_EQ(builder->levels, second.getZOrderManager());
        }
        context->~BrushContext();
    });
}

// A peer's lasers go when the peer goes offline, and come again with its next laser.
TEST(LaserState, APeersLasersAreReleasedWhenItGoesOffline)
{
    test::RecordingWorld world;
    std::vector<std::string> log, peerLog;
    Pair p(true);
    auto* mine = new LaserBuilder(&world);
    mine->log = &log;
    auto* theirs = new LaserBuilder(&world);
    theirs->log = &peerLog;
    onRender([&] {
        p.a().setGraphicsBuilder(mine);
        p.b().setGraphicsBuilder(theirs);
    });
    p.tool(1037);
    p.tool(1038);
    p.drag({{100, 50}, {120, 60}});
    ASSERT_EQ(theirs->made, 2);
    const auto deletes = [](const std::vector<std::string>& l) { return std::count(l.begin(), l.end(), "delete"); };
    EXPECT_EQ(deletes(peerLog), 0);
    onRender([&] {
        Brush2::Event offline(Brush2::NET_EVENT_OFFLINE);
        offline.setContextId("uuid-A");
        offline.setBusinessId(p.b().getBusinessId());
        p.b().doNetEvent("client-A", &offline);
    });
    EXPECT_EQ(deletes(peerLog), 2);
    EXPECT_EQ(deletes(log), 0);  // the board's own lasers stay
    p.tool(1037);
    p.drag({{100, 50}, {120, 60}});
    EXPECT_EQ(theirs->made, 3);
    onRender([&] {
        p.a().setGraphicsBuilder(nullptr);
        p.b().setGraphicsBuilder(nullptr);
    });
}

// A screenshot without a render world fails through its callback; one that is not local
// writes nothing and answers nothing; the tool stays.
TEST(ScreenShotState, ReportsFailureAndIgnoresPeers)
{
    Pair p(false);
    p.tool(1004);
    std::vector<int> results;
    auto keep = [&](BrushResult* r) { results.push_back(r->intData1); };
    p.tool(1032, 1, 0, 320.9f, 200.2f, "/tmp/i36-shot.png", "", keep);
    EXPECT_EQ(results, std::vector<int>{0});
    onRender([&] {
        ToolEvent e(EventType(1032), 1, 0, 0, 0, "/tmp/i36-peer.png", "");
        e.setResultCallback(keep);
        e.setContextId("uuid-A");
        e.setSceneId(p.a().getCurScene()->getSceneId());
        p.a().getCurScene()->handleEvent(&e, EVENT_SOURCE_NET);
    });
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(currentState(p.a()), "RectState");
}

namespace {

int savedReleases(BrushView& v)
{
    int n = 0;
    const BrushProto::EventHistory history = v.getEventHistory();
    for (const auto& e : history.events())
        if (e.eventtype() == 2003 && e.versioncode() != 2) ++n;
    return n;
}

}  // namespace

// A drag of a shape in the selection tool: one undo step (the moves and the up), the peer
// follows through the frames the moves carry, the release is recorded once.
TEST(SelectingState, DragIsOneUndoStepAndPeersAgree)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    EXPECT_EQ(Pair::ids(p.a()), Pair::ids(p.b()));  // the peer made the rectangle under its id
    onRender([&] { p.a().getGlobalProperty()->saveEventHistory = true; });
    const int releasesBefore = savedReleases(p.a());
    p.drag({{150, 150}, {170, 160}, {250, 190}, {250, 190}});
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(frameOf(a[0]).x1, 200, 1e-3);
    EXPECT_NEAR(frameOf(a[0]).y1, 140, 1e-3);
    expectSameFrame(a[0], b[0]);
    EXPECT_EQ(p.selected(p.localA()), Shapes{a[0]});
    EXPECT_EQ(p.selected(p.peerOnB()), Shapes{b[0]});
    EXPECT_EQ(savedReleases(p.a()) - releasesBefore, 1);
    p.tool(1015);
    EXPECT_NEAR(frameOf(a[0]).x1, 100, 1e-3);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);  // the move was undone, not the rectangle
    EXPECT_EQ(currentState(p.a()), "SelectingState");
}

// An undo while the drag still runs takes the drag back on both boards; the rest of that drag
// moves nothing, so redo and a second undo leave both boards alike.
TEST(SelectingState, UndoDuringADragEndsItOnBothBoards)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "with the preview" : "without the preview");
        Pair p;
        if (preview) p.tool(1041, 1);
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.tool(1001);
        auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        p.motion(2001, 150, 150);
        p.motion(2002, 170, 160);
        p.tool(1015);
        p.motion(2002, 250, 190);
        p.motion(2003, 250, 190);
        ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);  // no shadow left behind
        ASSERT_EQ(Pair::shapes(p.b()).size(), 1u);
        struct Step {
            const char* name;
            int code;
            float x1;
        };
        for (const Step& s :
             {Step{"released", 0, 100}, Step{"redone", 1016, 120}, Step{"undone again", 1015, 100}}) {
            SCOPED_TRACE(s.name);
            if (s.code) p.tool(s.code);
            EXPECT_NEAR(frameOf(a[0]).x1, s.x1, 1e-3);
            expectSameFrame(a[0], b[0]);
        }
    }
}

// With undo switched off an undo command changes nothing, and it is neither sent nor kept: the
// peer, whose undo is on, keeps the rectangle too.
TEST(SelectingState, RefusedUndoStaysOnItsBoard)
{
    Pair p;
    onRender([&] {
        p.a().getGlobalProperty()->enableUndo = false;
        p.a().getGlobalProperty()->saveEventHistory = true;
    });
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    // Each is looked at on its own: a sent undo followed by a sent redo would end where it began.
    p.tool(1015);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u) << "the refused undo reached the peer";
    p.tool(1016);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
    const BrushProto::EventHistory history = p.a().getEventHistory();
    ASSERT_GT(history.events_size(), 0);
    for (const auto& e : history.events()) EXPECT_TRUE(e.eventtype() != 1015 && e.eventtype() != 1016);
}

// A click on empty canvas clears the selection; leaving for a pen clears it, leaving for a
// copy keeps it.
TEST(SelectingState, ClickOnNothingAndLeavingTheTool)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.drag({{150, 150}, {150, 150}});
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    p.drag({{600, 400}, {600, 400}});
    EXPECT_TRUE(p.selected(p.localA()).empty());
    p.drag({{150, 150}, {150, 150}});
    const std::string id = Pair::ids(p.a())[0];
    p.tool(1062, 0, 0, 0, 0, id.c_str());
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    p.tool(1002);
    EXPECT_TRUE(p.selected(p.localA()).empty());
}

// "Nothing selected" tells the host about its own user's selection: a peer's click on empty
// canvas, lasso of nothing or change of tool empties only that peer's selection, and the host
// keeps the shape its user selected (its Delete acts on it).
TEST(SelectingState, APeersEmptySelectionIsNotThisHostsOwn)
{
    struct Host : BrushShapeCallback {
        int nothing = 0;
        void onShapeCreate(int, const char*) override {}
        void onShapeChanged(BrushShapeChangedInfo*, tagEventSource) override {}
        void onSelectNothing() override { ++nothing; }
    };
    struct Case {
        const char* what;
        int range;
        bool leave;  // leaves the tool with the rectangle selected, rather than clicking beside it
    };
    for (const Case& c : {Case{"click beside", 0, false}, Case{"lasso click beside", 1, false},
                          Case{"tool left", 0, true}}) {
        SCOPED_TRACE(c.what);
        Host local, remote;
        Pair p;
        p.a().setBrushShapeCallback(&local);
        p.b().setBrushShapeCallback(&remote);
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.tool(1001, c.range);
        p.drag({{150, 150}, {150, 150}});
        ASSERT_EQ(p.selected(p.peerOnB()).size(), 1u);
        if (c.leave)
            p.tool(1002);
        else
            p.drag({{600, 400}, {600, 400}});
        EXPECT_TRUE(p.selected(p.peerOnB()).empty());
        EXPECT_GT(local.nothing, 0);
        EXPECT_EQ(remote.nothing, 0);
        p.a().setBrushShapeCallback(nullptr);
        p.b().setBrushShapeCallback(nullptr);
        drain();
    }
}

// On empty canvas only a release within 500 ms of its press clears the selection, moves or not;
// the peer's board, replaying the same times, clears that participant's selection alike.
TEST(PressNothingState, OnlyAQuickReleaseClearsTheSelection)
{
    struct Case {
        const char* what;
        int64_t held;
        bool moves;
        bool clears;
    };
    const Case cases[] = {{"click", 120, false, true},
                          {"held", 800, false, false},
                          {"quick drag", 300, true, true},
                          {"at the limit", 500, false, true},
                          {"just past it", 501, false, false},
                          {"slow drag", 900, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p;
        int64_t now = 10000;
        p.a().setClock([&now] { return now; });
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.tool(1001);
        p.drag({{150, 150}, {150, 150}});
        ASSERT_EQ(p.selected(p.localA()).size(), 1u);
        const size_t peerBefore = p.selected(p.peerOnB()).size();
        p.motion(2001, 600, 400);
        if (c.moves) {
            now += c.held / 2;
            p.motion(2002, 650, 420);
            p.motion(2002, 700, 440);
            now += c.held - c.held / 2;
        } else {
            now += c.held;
        }
        p.motion(2003, c.moves ? 700 : 600, c.moves ? 440 : 400);
        EXPECT_EQ(p.selected(p.localA()).empty(), c.clears);
        if (peerBefore > 0) {
            EXPECT_EQ(p.selected(p.peerOnB()).empty(), c.clears);
        }
        p.a().setClock(nullptr);
        drain();
    }
}

// The host's Select & Move (range selection) picks a pen line with a click; data and property
// queries coming before its Delete (the host reads the page a moment after each change) leave
// the line selected, the host told so, and a drag in progress goes on through them.
TEST(SelectingState, QueriesKeepTheSelectionAndTheGesture)
{
    struct Host : BrushShapeCallback {
        std::string selected;
        int nothing = 0;
        void onShapeCreate(int, const char*) override {}
        void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource source) override
        {
            if (source == EVENT_SOURCE_LOCAL && info->operationType == 3) selected = info->getShapeId();
        }
        void onSelectNothing() override { selected.clear(), ++nothing; }
    } host;
    Pair p;
    p.a().setBrushShapeCallback(&host);
    p.tool(1002);
    p.drag({{100, 150}, {150, 150}, {200, 150}, {250, 150}, {300, 150}, {300, 150}});
    ASSERT_EQ(Pair::ids(p.b()).size(), 1u);
    p.tool(1001, 1);
    p.drag({{200, 150}, {200, 150}});
    const std::string line = Pair::ids(p.a())[0];
    ASSERT_EQ(host.selected, line);
    p.tool(1022, 0, 0, 0, 0, "", "", [](BrushResult*) {});
    p.tool(1033, 1001, 0, 0, 0, "", "", [](BrushResult*) {});
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    EXPECT_EQ(host.selected, line);
    EXPECT_EQ(host.nothing, 0);

    const float before = frameOf(Pair::shapes(p.a())[0]).y1;
    p.motion(2001, 200, 150);
    p.motion(2002, 200, 170);
    p.tool(1022, 0, 0, 0, 0, "", "", [](BrushResult*) {});
    p.motion(2002, 200, 190);
    p.motion(2003, 200, 190);
    EXPECT_NEAR(frameOf(Pair::shapes(p.a())[0]).y1 - before, 40, 1e-2);
    expectSameFrame(Pair::shapes(p.a())[0], Pair::shapes(p.b())[0]);

    p.tool(1058, 0, 0, 0, 0, host.selected.c_str());
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
    p.a().setBrushShapeCallback(nullptr);
    drain();
}

// A lasso around two rectangles makes one combination, selected alone; the peer builds it
// under the same id from the release's frames.
TEST(RangeSelectionState, LassoMakesACombinationPeersShare)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {150, 150}, {150, 150}});
    p.drag({{200, 100}, {250, 150}, {250, 150}});
    p.tool(1001, 1);
    p.drag({{50, 50}, {300, 50}, {300, 200}, {50, 200}, {50, 60}, {50, 60}});
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 3u);
    auto sel = p.selected(p.localA());
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0]->getShapeType(), 1012);
    auto b = Pair::ids(p.b());
    EXPECT_NE(std::find(b.begin(), b.end(), sel[0]->getShapeId()), b.end());
    auto peerSel = p.selected(p.peerOnB());
    ASSERT_EQ(peerSel.size(), 1u);
    EXPECT_EQ(peerSel[0]->getShapeId(), sel[0]->getShapeId());
    // A lasso around empty canvas deselects.
    p.drag({{600, 300}, {700, 300}, {700, 400}, {600, 300}});
    EXPECT_TRUE(p.selected(p.localA()).empty());
}

// A snapshot taken during a lasso resumes it: the restored moves draw no trace, and the release
// that follows the restore takes the shapes the whole lasso went round.
TEST(RangeSelectionState, SnapshotResumesTheLasso)
{
    Pair p(false);
    p.tool(1004);
    p.drag({{100, 100}, {150, 150}, {150, 150}});
    p.drag({{200, 100}, {250, 150}, {250, 150}});
    p.tool(1001, 1);
    for (auto [code, x, y] : {std::tuple{2001, 50.f, 50.f}, {2002, 300.f, 50.f}, {2002, 300.f, 200.f},
                              {2002, 50.f, 200.f}})
        p.motion(code, x, y);
    BrushProto::StateMachine saved;
    onRender([&] { p.a().getStateManager("uuid-A")->serialize(saved); });
    p.tool(1002);
    p.tool(1001, 1);
    ASSERT_EQ(Pair::shapes(p.a()).size(), 2u) << "the trace outlived the tool";
    onRender([&] { p.a().getStateManager("uuid-A")->deserialize(p.localA(), saved); });
    EXPECT_EQ(Pair::shapes(p.a()).size(), 2u) << "a restored lasso drew a trace";
    p.motion(2003, 50, 60);
    auto sel = p.selected(p.localA());
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0]->getShapeType(), 1012);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 3u);
}

// A peer's lasso release that names its combination by an id this page already holds makes
// no second shape under that id.
TEST(RangeSelectionState, PeerCombinationUnderATakenIdIsRefused)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, 100, 100, 150, 150, "r1");
    putRectOnBoth(p, 200, 100, 250, 150, "r2");
    putRectOnBoth(p, 400, 100, 450, 150, "c1");
    onRender([&] {
        Scene* page = p.b().getCurScene();
        auto send = [&](Event& e) {
            e.setContextId("uuid-A");
            e.setSceneId(page->getSceneId());
            page->handleEvent(&e, EVENT_SOURCE_NET);
        };
        ToolEvent range(EventType(1001), 1, 0, 0, 0, nullptr, nullptr);
        send(range);
        MotionEvent press(EventType(2001), 50, 50, 0, 0, 0), move(EventType(2002), 300, 200, 0, 0, 0);
        MotionEvent release(EventType(2003), 50, 60, 0, 0, 0);
        for (const char* id : {"c1", "r1", "r2"}) release.addShape(ShapeFrame(id));
        send(press);
        send(move);
        send(release);
    });
    const auto ids = Pair::ids(p.b());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::string("c1")), 1);
    EXPECT_EQ(ids.size(), 3u);
}

// With the drag preview on, the moves carry the shadow's frame; the peer still ends on the
// shape's final frame, and one undo takes the move back on both boards.
TEST(PressShapeState, DragWithThePreviewEndsAlikeOnBothBoards)
{
    Pair p;
    p.tool(1041, 1);
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.drag({{150, 150}, {170, 160}, {250, 190}, {250, 190}});
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(frameOf(a[0]).x1, 200, 1e-3);
    expectSameFrame(a[0], b[0]);
    p.tool(1015);
    EXPECT_NEAR(frameOf(a[0]).x1, 100, 1e-3);
    expectSameFrame(a[0], b[0]);
}

// The sub-state the selection tool's own machine is in ("SelectingState" when idle).
std::string selectionStep(Pair& p)
{
    std::string name;
    onRender([&] {
        auto* selecting = dynamic_cast<StateMachine*>(
            p.a().getStateManager("uuid-A")->getStatePool()->getState("SelectingState"));
        State* step = selecting ? selecting->getCurrentState() : nullptr;
        name = step ? step->getName() : "";
    });
    return name;
}

// The entry event's options: range mode turns a press on an unselected shape into a lasso, the
// second option hides the outlines of 2-D shapes; a simulated press (version 2) is no press.
TEST(SelectingState, EntryOptionsAndSimulatedPresses)
{
    Pair p(false);
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    struct Case {
        int range, outline;
        int version;
        const char* step;  // taken by a press on the rectangle
        bool outer;
    };
    for (const Case& c : {Case{1, 1, 3, "RangeSelectionState", false}, Case{0, 0, 3, "PressShapeState", true},
                          Case{0, 0, 2, "SelectingState", true}}) {
        SCOPED_TRACE(std::string(c.step) + " v" + std::to_string(c.version));
        p.tool(1001, c.range, c.outline);
        p.tool(3009);  // nothing selected before the press
        p.tool(1001, c.range, c.outline);
        EXPECT_EQ(p.a().getGlobalProperty()->showShapeOuter, c.outer);
        MotionEvent press(EventType(2001), 150, 150, 0, 0, 0);
        press.setVersion(c.version);
        p.a().sendMotionEvent(&press, -1);
        drain();
        EXPECT_EQ(selectionStep(p), c.step);
        p.motion(2003, 150, 150);
        EXPECT_EQ(selectionStep(p), "SelectingState");
    }
}

// The snapshot of a gesture in progress brings it back: a restored press continues into a drag.
TEST(SelectingState, SnapshotRestoresAGestureInProgress)
{
    Pair p(false);
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.motion(2001, 150, 150);
    BrushProto::StateMachine saved;
    onRender([&] { p.a().getStateManager("uuid-A")->serialize(saved); });
    p.motion(2003, 150, 150);
    onRender([&] { p.a().getStateManager("uuid-A")->deserialize(p.localA(), saved); });
    EXPECT_EQ(currentState(p.a()), "SelectingState");
    p.motion(2002, 180, 150);
    p.motion(2003, 180, 150);
    EXPECT_NEAR(frameOf(Pair::shapes(p.a())[0]).x1, 130, 1e-3);
}

namespace {
const char* kSvg = "<svg width=\"10\" height=\"10\"><path d=\"M0 0 L10 10\"/></svg>";
}  // namespace

// A drag of more than 32 view pixels keeps the SVG shape (unselected, one undo step, the same
// id and frame on the peer); a click takes it back without an undo step.
TEST(SvgState, KeepOrRevertAndPeersAgree)
{
    Pair p;
    p.tool(1010, 0, 0, 0, 0, kSvg);
    p.drag({{100, 100}, {130, 130}, {160, 160}, {160, 160}});
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->getShapeId(), b[0]->getShapeId());
    expectSameFrame(a[0], b[0]);
    EXPECT_TRUE(p.selected(p.localA()).empty());
    p.drag({{300, 300}, {310, 310}, {310, 310}});
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
    p.tool(1015);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
}

// 1059 on an SVG shape: the line colour or width of the shape and of every stroke in it, on both
// boards, from a handle's registered value or from the event's own; undo gives the old one back.
TEST(UpdateShapeState, SvgColourAndWidthFromAHandleOrTheirValue)
{
    Pair p;
    p.tool(1010, 0, 0, 0, 0, kSvg);
    p.drag({{100, 100}, {130, 130}, {160, 160}, {160, 160}});
    const Shapes shapes[] = {Pair::shapes(p.a()), Pair::shapes(p.b())};
    ASSERT_EQ(shapes[0].size(), 1u);
    ASSERT_EQ(shapes[1].size(), 1u);
    const std::string id = shapes[0][0]->getShapeId();
    BrushConfigNew* config = BrushConfigNew::getInstance();
    ASSERT_TRUE(config->registerColor(310, Color2(0.2f, 0.4f, 0.6f, 1.0f)));
    ASSERT_TRUE(config->registerSize(311, 0.02f));

    struct Look {
        int colourHandle;
        unsigned colour;
        int widthHandle;
        float width;
        bool strokesColoured, strokesWidened;  // every stroke in it has the shape's colour, width
    };
    auto lookOf = [&](const std::shared_ptr<Shape>& s) {
        Look l{};
        onRender([&] {
            l = {s->getColor().handle, s->getColor().value, s->getWidth().handle, s->getWidth().value, true, true};
            EXPECT_GT(s->getChildCount(), 0);
            for (const auto& child : s->getChildShapes()) {
                l.strokesColoured = l.strokesColoured && child->getColor().handle == l.colourHandle &&
                                    child->getColor().value == l.colour;
                l.strokesWidened = l.strokesWidened && child->getWidth().handle == l.widthHandle &&
                                   child->getWidth().value == l.width;
            }
        });
        return l;
    };
    struct Row {
        const char* name;
        int kind, i2;
        float f1, f2;
        bool colour;  // else the width
        int handle;
        unsigned colourValue;
        float width;
    } rows[] = {
        {"colour of the event", 2001, 0x11223344, -1, 0, true, -1, 0x11223344u, 0},
        {"colour of a handle", 2001, 0x11223344, 310, 0, true, 310, Color2(0.2f, 0.4f, 0.6f, 1.0f).memRGBA(), 0},
        {"width of the event", 1001, 0, -1, 16, false, -1, 0, 0.01f},
        {"width of a handle", 1001, 0, 311.7f, 16, false, 311, 0, 0.02f},
        // -0.5 truncates toward zero: handle 0, not the event's own value.
        {"colour of handle 0 from -0.5", 2001, 0x11223344, -0.5f, 0, true, 0, config->getColor(0).memRGBA(), 0},
        {"width of handle 0 from -0.5", 1001, 0, -0.5f, 16, false, 0, 0, config->getRegisterSize(0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Look before = lookOf(shapes[0][0]);
        p.tool(1059, r.kind, r.i2, r.f1, r.f2, id.c_str());
        for (const Shapes& board : shapes) {
            const Look now = lookOf(board[0]);
            if (r.colour) {
                EXPECT_EQ(now.colourHandle, r.handle);
                EXPECT_EQ(now.colour, r.colourValue);
                EXPECT_TRUE(now.strokesColoured);
                EXPECT_EQ(now.width, before.width);
            } else {
                EXPECT_EQ(now.widthHandle, r.handle);
                EXPECT_FLOAT_EQ(now.width, r.width);
                EXPECT_TRUE(now.strokesWidened);
                EXPECT_EQ(now.colour, before.colour);
            }
        }
        p.tool(1015);
        for (const Shapes& board : shapes) {
            const Look back = lookOf(board[0]);
            EXPECT_EQ(back.colourHandle, before.colourHandle);
            EXPECT_EQ(back.colour, before.colour);
            EXPECT_EQ(back.widthHandle, before.widthHandle);
            EXPECT_FLOAT_EQ(back.width, before.width);
            // The strokes take the shape's old look back, not their own.
            EXPECT_TRUE(r.colour ? back.strokesColoured : back.strokesWidened);
        }
    }
    // A width that is not a number leaves the shape as it was on both boards.
    for (const Shapes& board : shapes) {
        const Look before = lookOf(board[0]);
        p.tool(1059, 1001, 0, -1, NAN, id.c_str());
        EXPECT_FLOAT_EQ(lookOf(board[0]).width, before.width);
    }
}

// Clearing the basic shapes takes the rectangle and spares the SVG shape on both boards, and
// leaves no undo step: the next undo takes back the SVG shape drawn before it.
TEST(PressKeyState, ClearBasicShapesSparesSvgShapesWithoutAnUndoStep)
{
    Pair p;
    p.tool(1004);
    p.drag({{400, 100}, {450, 150}, {450, 150}});
    p.tool(1010, 0, 0, 0, 0, kSvg);
    p.drag({{100, 100}, {130, 130}, {160, 160}, {160, 160}});
    ASSERT_EQ(Pair::shapes(p.a()).size(), 2u);
    p.key(3008);
    for (BrushView* v : {&p.a(), &p.b()}) {
        auto left = Pair::shapes(*v);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->getShapeType(), 1002);
    }
    p.tool(1015);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
}

// The page's root is not a shape a command can name (a late joiner's snapshot gives it the
// saver's id): copying, deleting or selecting it by id changes nothing, and the undo after such
// a command takes back the rectangle as usual.
TEST(EditingStates, CommandsNamingThePageRootChangeNothing)
{
    for (int code : {1062, 1058, 1059}) {
        SCOPED_TRACE(code);
        Pair p;
        p.tool(1004);
        p.drag({{400, 100}, {450, 150}, {450, 150}});
        std::string root;
        onRender([&] { root = p.a().getCurScene()->getRootShape()->getShapeId(); });
        p.tool(code, 3002, 1, 0, 0, root.c_str());
        EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
        EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
        std::shared_ptr<Shape> found;
        onRender([&] { found = p.a().getCurScene()->findShape(root); });
        EXPECT_EQ(found, nullptr);
        p.tool(1015);
        EXPECT_TRUE(Pair::shapes(p.a()).empty());
        EXPECT_TRUE(Pair::shapes(p.b()).empty());
    }
}

// A press that makes no shape (an unreadable description) leaves the tool usable.
TEST(SvgState, PressWithoutShapeDoesNotLockTheTool)
{
    Pair p(false);
    p.tool(1010, 0, 0, 0, 0, "<svg><path");
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    p.tool(1010, 0, 0, 0, 0, kSvg);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
}

namespace {
// An SVG press whose release goes to the pen, chosen mid-drag.
void cutOffSvgPress(Pair& p)
{
    p.tool(1010, 0, 0, 0, 0, kSvg);
    p.motion(2001, 100, 100);
    p.motion(2002, 160, 160);
    p.tool(1002);
    p.motion(2003, 160, 160);
}
}  // namespace

// Never chosen again, the tool ends the cut-off press when it is left: the shape is kept as a
// release keeps it, unselected and no longer being made, on both boards.
TEST(SvgState, PressCutOffByAToolChangeEndsWhenTheToolIsLeft)
{
    Pair p;
    cutOffSvgPress(p);
    EXPECT_TRUE(p.selected(p.localA()).empty());
    for (BrushView* board : {&p.a(), &p.b()}) {
        const Shapes made = Pair::shapes(*board);
        ASSERT_EQ(made.size(), 1u);
        bool creating = true;
        onRender([&] { creating = made[0]->getIsCreating(); });
        EXPECT_FALSE(creating);
    }
}

// A press whose release went to another tool (a second finger chose the pen) is ended by the time
// the SVG tool is chosen again: the shape made so far stays, unselected, on both boards, and the
// next press draws a new shape instead of being ignored.
TEST(SvgState, PressCutOffByAToolChangeDoesNotLockTheTool)
{
    Pair p;
    cutOffSvgPress(p);
    p.tool(1010, 0, 0, 0, 0, kSvg);
    EXPECT_TRUE(p.selected(p.localA()).empty());
    p.drag({{300, 300}, {330, 330}, {360, 360}, {360, 360}});
    EXPECT_EQ(Pair::shapes(p.a()).size(), 2u);
    EXPECT_EQ(Pair::ids(p.b()), Pair::ids(p.a()));
}

// A press begun on page 2 and ended (by its release, or by choosing the tool again) after page 1
// was turned to ends on page 2 while that page is there: a click takes its shape back there for
// good (undo and redo there bring nothing back), a drag keeps it there, unselected. When page 2
// was deleted meanwhile the press just ends (its page, shapes and contexts are gone). Either way
// page 1 is untouched and the next press there draws one shape, on both boards.
TEST(SvgState, APressHeldAcrossAPageTurnEndsOnItsOwnPage)
{
    const struct {
        bool drag, deletePage, chooseAgain;
    } cases[] = {{false, false, false}, {true, false, false}, {true, false, true},
                 {false, true, false},  {true, true, false},  {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.drag ? "drag" : "click") << (c.deletePage ? ", page deleted" : "")
                                          << (c.chooseAgain ? ", ended by choosing the tool" : ""));
        Pair p;
        p.tool(1027, 2);
        p.tool(1029, 2);
        p.tool(1010, 0, 0, 0, 0, kSvg);
        p.motion(2001, 100, 100);
        if (c.drag) p.motion(2002, 160, 160);
        p.tool(1029, 1);
        if (c.deletePage) p.tool(1028, 2);
        const float end = c.drag ? 200 : 100;
        if (c.chooseAgain) {
            p.tool(1010, 0, 0, 0, 0, kSvg);
        } else {
            p.motion(2002, end, end);
            p.motion(2003, end, end);
        }
        for (BrushView* board : {&p.a(), &p.b()}) EXPECT_TRUE(idsOn(*board, 1).empty());
        if (!c.deletePage) {
            p.tool(1029, 2);
            const std::vector<std::string> kept = idsOn(p.a(), 2);
            EXPECT_EQ(kept.size(), c.drag ? 1u : 0u);
            EXPECT_EQ(idsOn(p.b(), 2), kept);
            if (c.drag) {
                EXPECT_TRUE(p.selected(p.localA()).empty());
            }
            p.tool(1015);
            p.tool(1016);
            for (BrushView* board : {&p.a(), &p.b()}) EXPECT_EQ(idsOn(*board, 2), kept);
            p.tool(1029, 1);
        }
        p.drag({{300, 300}, {330, 330}, {360, 360}, {360, 360}});
        EXPECT_EQ(idsOn(p.a(), 1).size(), 1u);
        EXPECT_EQ(idsOn(p.b(), 1), idsOn(p.a(), 1));
    }
}

namespace {
void postPicture(Pair& p, int code, const char* url, const char* path, bool background,
                 std::vector<std::string>* names = nullptr)
{
    Shape2dEvent e(EventType(code), background);
    BVector<Shape2dInfo> infos;
    Shape2dInfo info;
    info.setStartX(100);  // view pixels: the view turns them into canvas fractions
    info.setStartY(100);
    info.setEndX(300);
    info.setEndY(300);
    info.setUrl(url);
    info.setPath(path);
    infos.push_back(info);
    e.setShapes(infos);
    e.setBackground(background);
    p.a().postShape2dEvent(&e, -1);
    drain();
    if (names) names->push_back(e.getShapes()[0].getName());
}
}  // namespace

// A picture from 7101 is one undo step and lands on the peer under its id with corners as
// canvas fractions; the peer never opens the sender's local file; a background is not undone.
TEST(ImageState, PicturesBackgroundsAndAddresses)
{
    Pair p;
    Pen pen(p);
    postPicture(p, 7101, "", "/etc/hostname", false);
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->getShapeId(), b[0]->getShapeId());
    EXPECT_NEAR(frameOf(a[0]).x1, 100, 1e-3);
    EXPECT_NEAR(frameOf(a[0]).y2, 300, 1e-3);
    auto image = [](const std::shared_ptr<Shape>& s) { return std::dynamic_pointer_cast<ImageShape>(s); };
    std::string urlA, urlB;
    onRender([&] {
        urlA = image(a[0])->getUrl();
        urlB = image(b[0])->getUrl();
    });
    EXPECT_EQ(urlA, "file:///etc/hostname");
    EXPECT_EQ(urlB, "");  // waits for the uploaded address
    // The upload's report names the picture; a peer takes only a network address.
    p.tool(1044, 0, 0, 0, 0, "file:///etc/passwd", a[0]->getShapeId().c_str());
    onRender([&] { urlB = image(b[0])->getUrl(); });
    EXPECT_EQ(urlB, "");
    p.tool(1044, 0, 0, 0, 0, "https://example.invalid/p.png?token=1", a[0]->getShapeId().c_str());
    onRender([&] { urlB = image(b[0])->getUrl(); });
    EXPECT_EQ(urlB, "https://example.invalid/p.png?token=1");
    p.tool(1015);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());

    postPicture(p, 7101, "https://example.invalid/bg.png", "", true);
    postPicture(p, 7101, "https://example.invalid/bg2.png", "", true);
    auto bgs = Pair::shapes(p.a());
    ASSERT_EQ(bgs.size(), 1u);
    EXPECT_EQ(bgs[0]->getShapeType(), 1004);
    p.tool(1015);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
}

TEST(ImageState, UrlsInLogLinesLoseQueryAndFragment)
{
    EXPECT_EQ(ImageState::loggable("https://h/p.png?sig=abc#x"), "https://h/p.png");
    EXPECT_EQ(ImageState::loggable("file:///a/b"), "file:///a/b");
    EXPECT_TRUE(ImageState::isNetworkUrl("http://h/x"));
    EXPECT_FALSE(ImageState::isNetworkUrl("file:///etc/passwd"));
    EXPECT_FALSE(ImageState::isNetworkUrl("/etc/passwd"));
}

// A page's mask description replaces the previous set; undo leaves masks alone; a name that
// tries to leave the mask folders resolves to nothing.
TEST(ImageMaskLayerState, DescriptionsReplaceTheSet)
{
    Pair p;
    Pen pen(p);
    auto describe = [&](std::vector<std::string> names) {
        Shape2dEvent e(EventType(7100), false);
        BVector<Shape2dInfo> infos;
        for (const std::string& n : names) {
            Shape2dInfo info;
            info.setEndX(0.5f);
            info.setEndY(0.5f);
            info.setName(n.c_str());
            infos.push_back(info);
        }
        e.setShapes(infos);
        p.a().postShape2dEvent(&e, -1);
        drain();
    };
    describe({"a.png", "b.png"});
    auto masks = Pair::shapes(p.a());
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 2u);
    EXPECT_EQ(masks[1]->getZIndex(), masks[0]->getZIndex() + 1);
    describe({"../../etc/passwd"});
    masks = Pair::shapes(p.a());
    ASSERT_EQ(masks.size(), 1u);
    std::string path = "x";
    onRender([&] { path = std::dynamic_pointer_cast<ImageMaskLayerShape>(masks[0])->getImagePath(); });
    EXPECT_EQ(path, "");
    p.tool(1015);
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    p.tool(6016, 0, 0, 0, 0, "");  // no name: ignored
    describe({});
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
}

// A deleted page's pictures are forgotten: reloading a name touches only the pages still there.
TEST(ImageMaskLayerState, ADeletedPagesPicturesAreLeftAlone)
{
    Pair p(false);
    p.tool(1027, 2);
    p.tool(1029, 2);
    Shape2dEvent e(EventType(7100), false);
    BVector<Shape2dInfo> infos;
    Shape2dInfo info;
    info.setEndX(0.5f);
    info.setEndY(0.5f);
    info.setName("a.png");
    infos.push_back(info);
    e.setShapes(infos);
    p.a().postShape2dEvent(&e, -1);
    drain();
    ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);
    p.tool(1029, 1);
    p.tool(1028, 2);
    test::LogCapture log;
    p.tool(6016, 0, 0, 0, 0, "a.png");
    EXPECT_EQ(log.count("ImageMaskLayerShape::updateImage"), 0);
}

// With word wrap a drag sizes the new text; the peer makes it under the same id. A click
// without moving takes it back on both boards.
TEST(TextState, DragSizesClickRevertsAndPeersFollow)
{
    Pair p;
    p.tool(1056);
    p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
    auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->getShapeType(), 1005);
    EXPECT_EQ(a[0]->getShapeId(), b[0]->getShapeId());
    p.drag({{400, 300}, {402, 340}, {402, 340}});  // moved in one direction only: not a drag
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
    p.tool(1015);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
}

// Without word wrap a click places the text one line up and half a line left of the press.
TEST(TextState, ClickPlacesWithoutWordWrap)
{
    Pair p(false);
    p.tool(1056, 1);
    p.drag({{300, 300}, {300, 300}});
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 1u);
    float size = 0;
    onRender([&] { size = p.localA()->getProperty()->fontSizeF * 1000; });
    EXPECT_NEAR(frameOf(a[0]).x1, 300 - size / 2, 0.5);
    EXPECT_NEAR(frameOf(a[0]).y1, 300 - size, 0.5);
}

// Without word wrap a click beside the text being edited ends it and places none: the next
// click does. The peer's board follows, and gets nothing of the ending click: neither its press
// nor its move nor its release is sent or kept in the history.
TEST(TextState, AClickThatEndsATextPlacesNone)
{
    Pair p;
    onRender([&] { p.a().getGlobalProperty()->saveEventHistory = true; });
    p.tool(1056, 1);
    p.drag({{300, 300}, {300, 300}});
    ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);
    ASSERT_EQ(Pair::shapes(p.b()).size(), 1u);
    auto pointerCodes = [&] {
        std::vector<int> sent, kept;
        for (const auto& s : p.boards.channel->sent()) {
            BrushProto::Event unit;
            unit.ParseFromString(s.bytes);
            if (unit.eventtype() > 2000 && unit.eventtype() < 2999) sent.push_back(unit.eventtype());
        }
        const BrushProto::EventHistory history = p.a().getEventHistory();
        for (const auto& e : history.events())
            if (e.eventtype() > 2000 && e.eventtype() < 2999) kept.push_back(e.eventtype());
        return std::make_pair(sent, kept);
    };
    const auto [sentBefore, keptBefore] = pointerCodes();
    ASSERT_EQ(keptBefore, (std::vector<int>{2001, 2003}));  // the placing click is kept and sent
    ASSERT_EQ(sentBefore, keptBefore);
    p.drag({{600, 500}, {640, 530}, {600, 500}});
    EXPECT_EQ(pointerCodes(), std::make_pair(sentBefore, keptBefore));
    EXPECT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
    p.drag({{600, 500}, {600, 500}});
    EXPECT_EQ(Pair::shapes(p.a()).size(), 2u);
    EXPECT_EQ(Pair::ids(p.b()), Pair::ids(p.a()));
}

// One pointer drives the text tool: a second finger's press, moves and release while the first
// is down neither reach the history nor the peer, and make no text of their own.
TEST(TextState, ASecondPointerIsNeitherSentNorKept)
{
    Pair p;
    onRender([&] { p.a().getGlobalProperty()->saveEventHistory = true; });
    p.tool(1056);
    const struct {
        int code;
        float x, y;
        int pointer;
    } steps[] = {{2001, 100, 100, 0}, {2001, 500, 400, 1}, {2002, 520, 420, 1}, {2002, 150, 140, 0},
                 {2003, 520, 420, 1}, {2002, 200, 180, 0}, {2003, 200, 180, 0}};
    for (const auto& s : steps) p.motion(s.code, s.x, s.y, s.pointer);
    std::vector<std::pair<int, int>> sent, kept;
    for (const auto& s : p.boards.channel->sent()) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        if (unit.eventtype() > 2000 && unit.eventtype() < 2999)
            sent.emplace_back(unit.eventtype(), unit.GetExtension(BrushProto::motionEvent).pointid());
    }
    const BrushProto::EventHistory history = p.a().getEventHistory();
    for (const auto& e : history.events())
        if (e.eventtype() > 2000 && e.eventtype() < 2999)
            kept.emplace_back(e.eventtype(), e.GetExtension(BrushProto::motionEvent).pointid());
    const std::vector<std::pair<int, int>> first{{2001, 0}, {2002, 0}, {2002, 0}, {2003, 0}};
    EXPECT_EQ(sent, first);
    EXPECT_EQ(kept, first);
    ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);
    EXPECT_EQ(Pair::ids(p.b()), Pair::ids(p.a()));
    EXPECT_NEAR(frameOf(Pair::shapes(p.a())[0]).x1, 100, 0.5);
}

// A text press cut off before its release (the release went to another tool, or the local
// editor was closed meanwhile) was never opened in the editor: the empty text goes with its undo
// step on both boards, so the next undo takes back what came after.
TEST(TextState, APressCutOffLeavesNoText)
{
    const struct {
        int wrap;  // the text tool's integer: 1 places by a click, without word wrap
        int moves;
        int cut;  // the command in the middle: the rectangle tool, or closing the local editor
    } rows[] = {{0, 1, 1004}, {1, 0, 1004}, {0, 1, 6033}, {1, 0, 6033}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "no word wrap " << r.wrap << ", cut by " << r.cut);
        Pair p;
        p.tool(1056, r.wrap);
        p.motion(2001, 100, 100);
        for (int i = 0; i < r.moves; ++i) p.motion(2002, 200, 180);
        p.tool(r.cut, -1);
        p.motion(2003, 200, 180);
        if (r.cut == 6033) p.tool(1004);
        EXPECT_TRUE(Pair::shapes(p.a()).empty());
        EXPECT_TRUE(Pair::shapes(p.b()).empty());
        p.drag({{300, 300}, {400, 380}, {400, 380}});
        ASSERT_EQ(Pair::shapes(p.a()).size(), 1u);
        p.tool(1015);
        EXPECT_TRUE(Pair::shapes(p.a()).empty());
        EXPECT_TRUE(Pair::shapes(p.b()).empty());
    }
}

// A text being edited when its board leaves the window gives the window's editor back there
// (closed unsaved: the window may go before its text is read): a window bound afterwards shows
// the next text in its own editor and never takes the first window's into its pool.
TEST(TextState, LeavingTheWindowHandsItsEditorBack)
{
    Pair p(false);
    test::EditWindow first, second;
    p.tool(1056, 1);
    onRender([&] { p.a().bindWindow(&first); });
    p.drag({{300, 300}, {300, 300}});
    ASSERT_EQ(first.editBuilder.edit.calls.size(), 1u);
    const std::string shown = first.editBuilder.edit.calls[0];
    onRender([&] {
        p.a().unbindWindow();
        p.a().bindWindow(&second);
    });
    EXPECT_EQ(first.editBuilder.edit.calls, (std::vector<std::string>{shown, "hide"}));
    p.drag({{600, 400}, {600, 400}});  // a new text, the first one closed already
    p.drag({{100, 100}, {100, 100}});  // a click beside it ends it
    EXPECT_EQ(first.editBuilder.edit.calls.size(), 2u);
    ASSERT_EQ(second.editBuilder.edit.calls.size(), 2u);
    EXPECT_EQ(second.editBuilder.edit.calls[0].rfind("show ", 0), 0u);
    EXPECT_EQ(second.editBuilder.edit.calls[1], "hide save");
    EXPECT_EQ(Pair::shapes(p.a()).size(), 2u);
    onRender([&] { p.a().unbindWindow(); });
}

// With shapes in the background layer a new text goes to layer 0 with a background z-order,
// on the board that made it and on the peer's; otherwise to layer 1 among the strokes.
TEST(TextState, BackgroundLayerSwitchPlacesNewTexts)
{
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background);
        Pair p;
        onRender([&] {
            p.a().getGlobalProperty()->shape2dInBgLayer = background;
            p.b().getGlobalProperty()->shape2dInBgLayer = background;
        });
        p.tool(1056);
        p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
        for (Brush2::BrushView* v : {&p.a(), &p.b()}) {
            auto shapes = Pair::shapes(*v);
            ASSERT_EQ(shapes.size(), 1u);
            int layer = -1, z = -1;
            onRender([&] {
                layer = shapes[0]->getLayerType();
                z = shapes[0]->getZIndex();
            });
            EXPECT_EQ(layer, background ? 0 : 1);
            if (background)
                EXPECT_TRUE(z > effects::LEVEL_BACKGROUND && z < effects::LEVEL_MASK) << z;
            else
                EXPECT_GT(z, effects::LEVEL_BRUSH);
        }
    }
}

namespace {
void sendTextUpdate(Pair& p, const std::string& id, std::vector<TextStyleEvent> styles, bool revert,
                    const std::string& data = "hello", bool visible = true)
{
    onRender([&] {
        TextEvent e(EventType(7001));
        e.shape.setShapeId(id.c_str());
        e.shape.setStartX(0.1f);
        e.shape.setStartY(0.1f);
        e.shape.setEndX(0.3f);
        e.shape.setEndY(0.2f);
        e.shape.setRevert(revert);
        e.shape.setVisible(visible);
        e.textData.data = data;
        e.styles = std::move(styles);
        e.setContextId("uuid-A");
        e.setSceneId(p.b().getCurScene()->getSceneId());
        try {
            p.b().getCurScene()->handleEvent(&e, EVENT_SOURCE_NET);
        } catch (const std::exception& ex) {
            ADD_FAILURE() << "the text update threw: " << ex.what();
        }
    });
}
}  // namespace

// A peer's 7001: runs outside the text or inverted are clamped or dropped, a size under one
// canvas unit comes from fontSizeI, a size that is not a number keeps the context's; a revert
// removes the text for good.
TEST(TextUpdateState, AppliesClampedRunsAndRevert)
{
    Pair p;
    p.tool(1056);
    p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
    const std::string id = Pair::ids(p.b())[0];
    TextStyleEvent wide, inverted, small, broken;
    wide.start = -5, wide.end = 99, wide.markup.fontSizeF = 0.02f;
    inverted.start = 4, inverted.end = 2, inverted.markup.fontSizeF = 0.02f;
    small.start = 1, small.end = 2, small.markup.fontSizeF = 0, small.markup.fontSizeI = 32;
    broken.start = 3, broken.end = 3, broken.markup.fontSizeF = NAN;
    sendTextUpdate(p, id, {wide, inverted, small, broken}, false);
    auto text = std::dynamic_pointer_cast<TextShape>(Pair::shapes(p.b())[0]);
    ASSERT_TRUE(text);
    std::vector<std::tuple<int, int, float>> runs;
    float fallback = 0;
    onRender([&] {
        gfx::StyleVector& s = text->getTextMarkerPtr()->styles;
        for (int i = 0; i < s.size(); ++i)
            runs.emplace_back(s.at(i).start, s.at(i).end, s.at(i).markup.fontSizeF);
        fallback = p.peerOnB()->getProperty()->fontSizeF;
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
    });
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_tuple(1, 5, 0.02f));
    EXPECT_EQ(std::get<0>(runs[1]), 1);
    EXPECT_FLOAT_EQ(std::get<2>(runs[1]), 0.032f);
    EXPECT_FLOAT_EQ(std::get<2>(runs[2]), fallback);
    EXPECT_NEAR(frameOf(text).x1, 100, 1e-2);

    sendTextUpdate(p, id, {}, true);
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
}

// A peer's update of a text that is open in this view's editor changes its text and box but
// leaves it hidden under the editor.
TEST(TextUpdateState, AnOpenTextStaysHiddenUnderTheEditor)
{
    Pair p;
    p.tool(1056);
    p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
    auto text = std::dynamic_pointer_cast<TextShape>(Pair::shapes(p.b())[0]);
    ASSERT_TRUE(text);
    onRender([&] { text->showEditView(p.b().getCurScene()->getLocalContext()->getContextId().c_str()); });
    TextStyleEvent run;
    run.start = 0, run.end = 4, run.markup.fontSizeF = 0.02f;
    sendTextUpdate(p, text->getShapeId(), {run}, false);
    onRender([&] {
        EXPECT_FALSE(text->getVisible());
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
    });
    EXPECT_NEAR(frameOf(text).x1, 100, 1e-2);
}

// A peer's text whose bytes are not all UTF-8: the readable part is shown, each bad byte as
// the replacement character.
TEST(TextUpdateState, MalformedBytesBecomeReplacementCharacters)
{
    Pair p;
    p.tool(1056);
    p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
    auto text = std::dynamic_pointer_cast<TextShape>(Pair::shapes(p.b())[0]);
    ASSERT_TRUE(text);
    sendTextUpdate(p, text->getShapeId(), {}, false, "hi\xff!");
    onRender([&] {
        const gfx::B16String& t = text->getTextMarkerPtr()->text;
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(static_cast<char16_t>(t.data()[0]), u'h');
        EXPECT_EQ(static_cast<char16_t>(t.data()[2]), u'\uFFFD');
        EXPECT_EQ(static_cast<char16_t>(t.data()[3]), u'!');
    });
}

// A peer's event of a command code but of another kind is ignored with a log line, never read
// as the kind the state expects.
TEST(EditingStates, EventsOfAnotherKindAreIgnored)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    const auto before = Pair::ids(p.b());
    for (int code : {1062, 1058, 1059, 1022, 1033, 1034, 1040, 6017, 1010, 7101, 1044, 7001, 8001, 1056, 1037, 1032}) {
        SCOPED_TRACE(code);
        onRender([&] {
            Event e{EventType(code)};
            e.setContextId("uuid-A");
            e.setSceneId(p.b().getCurScene()->getSceneId());
            p.b().getCurScene()->handleEvent(&e, EVENT_SOURCE_NET);
        });
        EXPECT_EQ(Pair::ids(p.b()), before);
    }
}

namespace {
std::vector<int> sessionTypes(test::Channel* channel, int code)
{
    std::vector<int> out;
    for (const auto& s : channel->sentCode(code)) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        out.push_back(unit.sessiontype());
    }
    return out;
}
int simulations(test::Channel* channel)
{
    int n = 0;
    for (const auto& s : channel->sent()) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        if (unit.versioncode() == 2) ++n;
    }
    return n;
}
}  // namespace

// A shape press announces the gesture with 8001 (session 1 at the press, 3 at the release) and
// acts it out with version-2 events, which the peer's selection tool ignores.
TEST(SelectingState, ShapeEventsAndSimulationSequence)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.key(3009);
    p.boards.channel->clear();
    p.drag({{150, 150}, {150, 150}});
    EXPECT_EQ(sessionTypes(p.boards.channel, 8001), (std::vector<int>{1, 3}));
    EXPECT_GT(simulations(p.boards.channel), 0);
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    // The peer selected the shape from the press's frame, not from the simulation.
    EXPECT_EQ(p.selected(p.peerOnB()).size(), 1u);
}

// Dragging a corner handle resizes on both boards, with and without the drag preview; one undo
// takes the resize back.
TEST(PressAnchorState, CornerDragWithAndWithoutPreview)
{
    for (int shadow : {0, 1}) {
        SCOPED_TRACE(shadow);
        Pair p;
        p.tool(1041, shadow);
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.tool(1001);
        p.drag({{150, 150}, {150, 150}});  // select it
        p.drag({{200, 200}, {230, 230}, {260, 260}, {260, 260}});
        auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(frameOf(a[0]).x2, 260, 1);
        expectSameFrame(a[0], b[0]);
        p.tool(1015);
        EXPECT_NEAR(frameOf(a[0]).x2, 200, 1);
        // The peer took back the drag too, not the rectangle: with the preview the shadows
        // carry the frames it keeps its step from.
        EXPECT_EQ(Pair::shapes(p.b()).size(), 1u);
        expectSameFrame(a[0], b[0]);
        p.tool(1016);
        EXPECT_NEAR(frameOf(a[0]).x2, 260, 1);
        expectSameFrame(a[0], b[0]);
    }
}

// A snapshot taken while a handle is held restores the handle press but no gesture: the next
// press, away from every handle, is still a handle press that changes nothing (the selection
// stays); the press after it is dispatched again, and a click beside the shape deselects.
TEST(PressAnchorState, ASnapshotDuringAHandleDragResumesNoGesture)
{
    Pair p(false);
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.drag({{150, 150}, {150, 150}});
    p.motion(2001, 200, 200);
    ASSERT_EQ(selectionStep(p), "PressAnchorState");
    BrushProto::StateMachine saved;
    onRender([&] { p.a().getStateManager("uuid-A")->serialize(saved); });
    p.motion(2003, 200, 200);
    onRender([&] { p.a().getStateManager("uuid-A")->deserialize(p.localA(), saved); });
    EXPECT_EQ(selectionStep(p), "PressAnchorState");
    test::LogCapture log;
    p.drag({{600, 400}, {650, 450}, {650, 450}});
    EXPECT_TRUE(log.has("error triggerEvent hitedAnchor"));
    auto shape = Pair::shapes(p.a())[0];
    EXPECT_NEAR(frameOf(shape).x2, 200, 1e-3);
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    EXPECT_EQ(selectionStep(p), "SelectingState");
    p.drag({{600, 400}, {600, 400}});
    EXPECT_TRUE(p.selected(p.localA()).empty());
}

namespace {
// The last notification of one kind (2 resize, 1 move) the host had of its own changes.
struct ChangeHost : BrushShapeCallback {
    explicit ChangeHost(int kind) : kind(kind) {}
    int kind;
    int changes = 0;
    bool lastIsUp = false;
    void onShapeCreate(int, const char*) override {}
    void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource source) override
    {
        if (source != EVENT_SOURCE_LOCAL || info->operationType != kind) return;
        ++changes;
        lastIsUp = info->isUp;
    }
    void onSelectNothing() override {}
};
}  // namespace

// A handle drag begun on page 2 and let go after page 1 was turned to ends on page 2 while that
// page is there: the rectangle keeps the size it had at the turn, is no longer being changed and
// its preview is gone (the page holds the rectangle alone).
// The host is told the change ended, as by a release on the page. When page 2 was deleted
// meanwhile the drag just ends (its handle went with the page). Either way the next drag on
// page 1 draws one rectangle, on both boards.
TEST(PressAnchorState, AHandleHeldAcrossAPageTurnIsLetGoOnItsOwnPage)
{
    for (int shadow : {0, 1})
        for (bool deletePage : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "preview " << shadow << (deletePage ? ", page deleted" : ""));
            ChangeHost host(2);
            Pair p;
            p.a().setBrushShapeCallback(&host);
            p.tool(1041, shadow);
            p.tool(1027, 2);
            p.tool(1029, 2);
            p.tool(1004);
            p.drag({{100, 100}, {200, 200}, {200, 200}});
            p.tool(1001);
            p.drag({{150, 150}, {150, 150}});  // select it
            p.motion(2001, 200, 200);
            p.motion(2002, 230, 230);
            p.tool(1029, 1);
            if (deletePage) p.tool(1028, 2);
            p.motion(2002, 260, 260);
            p.motion(2003, 260, 260);
            if (!deletePage) {
                Shapes kept;
                onRender([&] { kept = *p.a().getPage(2)->getShapes(); });
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_NEAR(frameOf(kept[0]).x2, 230, 1);
                bool changing = true;
                onRender([&] { changing = kept[0]->getIsChanging(); });
                if (!shadow) {
                    EXPECT_FALSE(changing);
                }
                EXPECT_GT(host.changes, 0);
                EXPECT_TRUE(host.lastIsUp);
            }
            p.tool(1004);
            p.drag({{300, 300}, {350, 330}, {350, 330}});
            EXPECT_EQ(idsOn(p.a(), 1).size(), 1u);
            EXPECT_EQ(idsOn(p.b(), 1), idsOn(p.a(), 1));
            p.a().setBrushShapeCallback(nullptr);
            drain();
        }
}

// A shape dragged on page 2 and let go after page 1 was turned to stops where it was at the turn:
// the rest of the drag moves nothing, there or here; the shape is no longer being changed and
// the host is told the move ended. When page 2 was deleted meanwhile the drag just ends. Either
// way the next drag on page 1 draws one rectangle, on both boards.
TEST(PressShapeState, AShapeDraggedAcrossAPageTurnStopsAtTheTurn)
{
    for (int shadow : {0, 1})
        for (bool deletePage : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "preview " << shadow << (deletePage ? ", page deleted" : ""));
            ChangeHost host(1);
            Pair p;
            p.a().setBrushShapeCallback(&host);
            p.tool(1041, shadow);
            p.tool(1027, 2);
            p.tool(1029, 2);
            p.tool(1004);
            p.drag({{100, 100}, {200, 200}, {200, 200}});
            p.tool(1001);
            p.drag({{150, 150}, {150, 150}});  // select it
            p.motion(2001, 150, 150);
            p.motion(2002, 170, 170);
            p.tool(1029, 1);
            if (deletePage) p.tool(1028, 2);
            p.motion(2002, 190, 190);
            p.motion(2003, 190, 190);
            if (!deletePage) {
                Shapes kept;
                onRender([&] { kept = *p.a().getPage(2)->getShapes(); });
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_NEAR(frameOf(kept[0]).x1, 120, 1);
                bool changing = true;
                onRender([&] { changing = kept[0]->getIsChanging(); });
                EXPECT_FALSE(changing);
                EXPECT_GT(host.changes, 0);
                EXPECT_TRUE(host.lastIsUp);
            }
            p.tool(1004);
            p.drag({{300, 300}, {350, 330}, {350, 330}});
            EXPECT_EQ(idsOn(p.a(), 1).size(), 1u);
            EXPECT_EQ(idsOn(p.b(), 1), idsOn(p.a(), 1));
            p.a().setBrushShapeCallback(nullptr);
            drain();
        }
}

// Letting go of a handle: the release goes out (once) before the gesture's closing shape event,
// and the cursor is the resting handle's, not the drag's.
TEST(PressAnchorState, ReleaseGoesOutFirstAndLeavesTheHandleCursor)
{
    Pair p;
    test::CursorWindow window;
    onRender([&] { p.a().bindWindow(&window); });
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.drag({{150, 150}, {150, 150}});  // select it
    p.boards.channel->clear();
    window.set.clear();
    p.drag({{200, 200}, {230, 230}, {260, 260}, {260, 260}});
    std::vector<std::string> order;
    for (const auto& s : p.boards.channel->sent()) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        if (unit.versioncode() == 2) continue;
        if (unit.eventtype() == 2003) order.push_back("release");
        if (unit.eventtype() == 8001 && unit.sessiontype() == 3) order.push_back("end");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"release", "end"}));
    ASSERT_FALSE(window.set.empty());
    EXPECT_NE(window.set.back(), 5);  // 5 is the handle being dragged
    EXPECT_GE(window.set.back(), 1);
    EXPECT_LE(window.set.back(), 4);

    // A window that keeps its own cursor gets none while a handle is dragged either.
    window.cursors = false;
    window.set.clear();
    p.drag({{260, 260}, {280, 280}, {300, 300}, {300, 300}});
    EXPECT_TRUE(window.set.empty()) << window.set.size() << " cursors, the first " << window.set.front();
    onRender([&] { p.a().unbindWindow(); });
}

// With keep-inside-view on, a drag that would carry the shape out of the view is taken back at
// once and never sent.
TEST(PressShapeState, KeepInsideViewTakesAMoveBack)
{
    Pair p(false);
    p.tool(1004);
    p.drag({{10, 10}, {60, 60}, {60, 60}});
    onRender([&] {
        p.a().getGlobalProperty()->isShapeInsideTheView = true;
        p.a().getGlobalProperty()->moveShapeViewPadding = 4;
    });
    p.tool(1001);
    p.drag({{30, 30}, {-500, 30}, {-900, 30}, {-900, 30}});
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_GE(frameOf(a[0]).x2, 3.5f);
}

// A shape that covers the whole view, its corners all outside it, still counts as in the view:
// with keep-inside-view on it is dragged like any other.
TEST(PressShapeState, AShapeCoveringTheViewIsDragged)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, -100, -100, 1100, 600, "cover");
    onRender([&] {
        p.a().getGlobalProperty()->isShapeInsideTheView = true;
        p.a().getGlobalProperty()->moveShapeViewPadding = 4;
    });
    p.tool(1001);
    p.drag({{500, 250}, {500, 250}});  // select it
    p.drag({{500, 250}, {520, 260}, {520, 260}});
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(frameOf(a[0]).x1, -80, 1e-3);
    EXPECT_NEAR(frameOf(a[0]).y1, -90, 1e-3);
}

// A shape taller than the view, its corners all outside it, cannot be dragged with
// keep-inside-view on: the step taken back is not kept in the history either, so a board that
// joins later does not replay it as a move (its own switch is off) when the drag is cut short.
TEST(PressShapeState, ATakenBackStepIsNotReplayedToALateJoiner)
{
    Pair p(false);
    onRender([&] {
        p.a().setIsServer(true);
        p.a().getGlobalProperty()->saveEventHistory = true;
    });
    p.tool(1004);
    p.drag({{400, -50}, {600, 600}, {600, 600}});
    p.tool(1001);
    p.drag({{500, 250}, {500, 250}});  // select it
    onRender([&] {
        p.a().getGlobalProperty()->isShapeInsideTheView = true;
        p.a().getGlobalProperty()->moveShapeViewPadding = 4;
    });
    p.motion(2001, 500, 250);
    p.motion(2002, 500, 260);
    p.tool(1002);  // the drag ends without its release
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(frameOf(a[0]).y1, -50, 1e-3);
    p.boards.channel->setJoin(true);
    p.b().startNetworkSync(NET_SYNC_FULL);
    drain();
    ASSERT_EQ(p.b().getSyncState(), 2);
    auto b = Pair::shapes(p.b());
    ASSERT_EQ(b.size(), 1u);
    expectSameFrame(a[0], b[0]);
}

// A handle drag step taken back by keep-inside-view leaves no trace in the history either: a
// board that joins later and replays it ends with the shape as board 1 has it, also when the
// drag is cut short by another tool (no release, so no closing frame puts it right).
TEST(PressAnchorState, ATakenBackStepIsNotReplayedToALateJoiner)
{
    Pair p(false);
    onRender([&] {
        p.a().setIsServer(true);
        p.a().getGlobalProperty()->saveEventHistory = true;
    });
    p.tool(1004);
    p.drag({{5, 5}, {60, 60}, {60, 60}});
    p.tool(1001);
    p.drag({{30, 30}, {30, 30}});                  // select it
    p.drag({{30, 30}, {15, 15}, {0, 0}, {0, 0}});  // (-25, -25) to (30, 30): partly out of the view
    onRender([&] {
        p.a().getGlobalProperty()->isShapeInsideTheView = true;
        p.a().getGlobalProperty()->moveShapeViewPadding = 4;
    });
    // The bottom-right handle: one step kept, then one that would leave the shape outside.
    p.motion(2001, 30, 30);
    p.motion(2002, 25, 25);
    p.motion(2002, -10, -10);
    p.tool(1002);  // the drag ends without its release
    auto a = Pair::shapes(p.a());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(frameOf(a[0]).x2, 25, 1e-3);
    p.boards.channel->setJoin(true);
    p.b().startNetworkSync(NET_SYNC_FULL);
    drain();
    ASSERT_EQ(p.b().getSyncState(), 2);
    auto b = Pair::shapes(p.b());
    ASSERT_EQ(b.size(), 1u);
    expectSameFrame(a[0], b[0]);
}

namespace {

// The host's editor, scripted: records show and hide; a commit hands the text it is given back
// to the shape, as the host's editor does.
struct ScriptedEdit : AbsRichEdit {
    std::vector<std::string>* log;
    gfx::TextMarker answer;
    ScriptedEdit(std::vector<std::string>* l) : AbsRichEdit(nullptr, true), log(l) {}
    void onShow(ITextShape* s, int) override { log->push_back("show " + std::string(s->getId().c_str())); }
    void onUpdate(ITextShape*, int) override {}
    void onHide(ITextShape* s, bool commit) override
    {
        log->push_back(commit ? "hide commit" : "hide");
        if (commit && s) s->platformUpdateText(400, 100, 200, 50, answer);
    }
    gfx::TextMarker getTextMarker() override { return answer; }
    void getRect(float& x, float& y, float& w, float& h) override { x = 400, y = 100, w = 200, h = 50; }
};
struct ScriptedEditBuilder : AbsRichEditBuilder {
    ScriptedEdit* edit;
    explicit ScriptedEditBuilder(ScriptedEdit* e) : edit(e) {}
    AbsRichEdit* create(void*, bool) override { return edit; }
    void free(AbsRichEdit*) override {}
    AbsRichEdit* getCurrentAbsRichEdit() override { return edit; }
};
struct EditorWindow : BaseBrushWindow {
    RichEditViewBuilder* builder;
    explicit EditorWindow(RichEditViewBuilder* b) : builder(b) {}
    void* getWindowId() override { return this; }
    int getWidth() override { return 1000; }
    int getHeight() override { return 500; }
    float getHiDpiRatio() override { return 1; }
    bool getVisible() override { return true; }
    void setVisible(bool) override {}
    bool moveWindow(int, int, int, int) override { return false; }
    bool setWindowPos(void*, int, int, int, int, unsigned) override { return false; }
    void setEnableTransparent(bool) override {}
    bool getEnableTransparent() override { return false; }
    void setAbsRichEditBuilder(AbsRichEditBuilder*) override {}
    AbsRichEdit* getAbsRichEdit() override { return nullptr; }
    bool enableCursor() override { return true; }
    void setCursor(tagBRUSH_CURSOR_TYPE) override {}
    void resetCursor() override {}
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    RichEditViewBuilder* getRichEditViewBuilder() override { return builder; }
};
gfx::TextMarker markerOf(const std::u16string& text)
{
    gfx::TextMarker m;
    m.text.setData(reinterpret_cast<const short*>(text.data()), static_cast<int>(text.size()));
    if (!text.empty()) {
        gfx::TextStyleField run;
        run.start = 1;
        run.end = static_cast<int>(text.size());
        run.markup.fontSizeF = 20;  // view pixels, as the editor answers
        m.styles.push_back(run);
    }
    return m;
}

// Two boards; the first in a window with the scripted editor.
struct EditorBoards {
    std::vector<std::string> log;
    ScriptedEdit edit{&log};
    ScriptedEditBuilder editors{&edit};
    RichEditViewBuilder builder{nullptr, &editors};
    EditorWindow window{&builder};
    Pair p;
    EditorBoards() { p.a().bindWindow(&window); }
};

// On the first, a text placed by a click of the text tool is open in the scripted editor.
struct EditedText : EditorBoards {
    EditedText()
    {
        p.tool(1056, 1);
        p.drag({{300, 300}, {300, 300}});
    }
};

}  // namespace

// An undo during a text press takes the new text back: the release opens no editor on it, and
// the step is gone for good on both boards (a redo brings no empty text back).
TEST(TextState, UndoDuringAPressEndsItOnBothBoards)
{
    for (int noWrap : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "no word wrap " << noWrap);
        EditorBoards boards;
        Pair& p = boards.p;
        p.tool(1056, noWrap);
        p.motion(2001, 100, 100);
        p.motion(2002, 150, 140);
        p.tool(1015);
        p.motion(2002, 200, 180);
        p.motion(2003, 200, 180);
        EXPECT_TRUE(boards.log.empty());
        p.tool(1016);
        EXPECT_TRUE(Pair::shapes(p.a()).empty());
        EXPECT_TRUE(Pair::shapes(p.b()).empty());
        p.a().unbindWindow();
    }
}

// The local user's text opens in the host's editor; the commit goes out as a 7001 that the peer
// applies; an emptied text removes itself on both boards; 6033 closes the editor.
TEST(TextState, EditorCommitReachesThePeer)
{
    EditedText t;
    std::vector<std::string>& log = t.log;
    ScriptedEdit& edit = t.edit;
    Pair& p = t.p;
    const std::string id = Pair::ids(p.a())[0];
    EXPECT_EQ(log, std::vector<std::string>{"show " + id});
    edit.answer = markerOf(u"hi");
    p.tool(6033, -1);
    EXPECT_EQ(log.back(), "hide commit");
    auto b = Pair::shapes(p.b());
    ASSERT_EQ(b.size(), 1u);
    int length = 0;
    onRender([&] { length = std::dynamic_pointer_cast<TextShape>(b[0])->getTextMarkerPtr()->text.size(); });
    EXPECT_EQ(length, 2);
    EXPECT_NEAR(frameOf(b[0]).x1, 400, 1);

    // Open it again by a press on it, then commit it empty.
    p.drag({{450, 120}, {450, 120}});
    EXPECT_EQ(log.back(), "show " + id);
    edit.answer = markerOf(u"");
    p.tool(6033, -1);
    EXPECT_TRUE(Pair::shapes(p.a()).empty());
    EXPECT_TRUE(Pair::shapes(p.b()).empty());
    // The text shape sent each commit itself: the text with its length in UTF-16 units, then
    // the emptied text as a revert without text or runs, from the local user's context.
    struct Unit {
        std::string text;
        int size;
        int runs;
        bool revert;
        std::string context;
    };
    std::vector<Unit> units;
    for (const auto& s : p.boards.channel->sentCode(7001)) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        const BrushProto::TextEvent& t = unit.GetExtension(BrushProto::textEvent);
        units.push_back({t.textdata().data(), t.textdata().size(), t.styles_size(), t.shape().revert(),
                         unit.contextid()});
    }
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].text, "hi");
    EXPECT_EQ(units[0].size, 2);
    EXPECT_EQ(units[0].runs, 1);
    EXPECT_FALSE(units[0].revert);
    EXPECT_EQ(units[1].text, "");
    EXPECT_EQ(units[1].runs, 0);
    EXPECT_TRUE(units[1].revert);
    EXPECT_EQ(units[1].context, "uuid-A");
    p.a().unbindWindow();
}

// A size past the int range (a peer's, opened and committed again) goes out with the largest
// whole size in fontSizeI, not a wrapped negative one.
TEST(TextState, FarSizeGoesOutSaturated)
{
    EditedText e;
    Pair& p = e.p;
    e.edit.answer = markerOf(u"hi");
    e.edit.answer.styles[0].markup.fontSizeF = 1e10f;
    p.tool(6033, -1);
    const auto sent = p.boards.channel->sentCode(7001);
    ASSERT_EQ(sent.size(), 1u);
    BrushProto::Event unit;
    unit.ParseFromString(sent[0].bytes);
    const BrushProto::TextEvent& t = unit.GetExtension(BrushProto::textEvent);
    ASSERT_EQ(t.styles_size(), 1);
    EXPECT_EQ(t.styles(0).markup().fontsizei(), 1 << 29);
    p.a().unbindWindow();
}

// A peer's creation that names an id already on the page is refused: one id, one shape.
TEST(EditingStates, PeersCannotCreateUnderAnExistingId)
{
    Pair p;
    Pen pen(p);
    putRectOnBoth(p, 100, 100, 200, 200, "r1");
    auto onB = [&](Event& e) {
        onRender([&] {
            e.setContextId("uuid-A");
            e.setSceneId(p.b().getCurScene()->getSceneId());
            p.b().getCurScene()->handleEvent(&e, EVENT_SOURCE_NET);
        });
    };
    auto pressNaming = [&](int tool, const char* text) {
        ToolEvent t(EventType(tool), 0, 0, 0, 0, text, "");
        onB(t);
        MotionEvent down(EventType(2001), 300, 300, 0, 0, 0);
        down.addShape(ShapeFrame("r1"));
        onB(down);
        MotionEvent up(EventType(2003), 300, 300, 0, 0, 0);
        ShapeFrame f("r1");
        f.setRevert(false);
        up.addShape(f);
        onB(up);
    };
    pressNaming(1004, "");
    pressNaming(1010, kSvg);
    Shape2dEvent image(EventType(7101), false);
    BVector<Shape2dInfo> infos;
    Shape2dInfo info;
    info.setEndX(0.1f);
    info.setEndY(0.1f);
    info.setName("r1");
    info.setUrl("https://example.invalid/x.png");
    infos.push_back(info);
    image.setShapes(infos);
    onB(image);
    ToolEvent drag(EventType(1040), 0, 0, 0, 0,
                   R"({"count":1,"shapes":[{"id":1,"left":0,"top":0,"right":5,"bottom":5,"degrees":0,"selected":false}]})",
                   "r1");
    onB(drag);
    EXPECT_EQ(Pair::ids(p.b()), std::vector<std::string>{"r1"});
}

// The selection tool's hover: the shape under the pointer is marked and gets the open-hand
// cursor; leaving it clears the mark and resets the cursor.
TEST(SelectingState, HoverMarksTheShapeUnderThePointer)
{
    Pair p(false);
    test::CursorWindow window;
    std::shared_ptr<Shape> strip;
    onRender([&] {
        p.a().bindWindow(&window);
        BrushContext* me = p.a().getCurScene()->getLocalContext();
        strip = std::make_shared<test::HitStrip>(me, 0, 300);
        me->addShape(strip, false);
    });
    p.tool(1001);
    window.set.clear();
    p.motion(2004, 100, 100, -1);
    EXPECT_EQ(window.set, std::vector<int>{9});
    bool marked = false;
    onRender([&] { marked = strip->getMouseIn(); });
    EXPECT_TRUE(marked);
    p.motion(2004, 600, 100, -1);
    EXPECT_EQ(window.set, (std::vector<int>{9, 0}));
    onRender([&] { marked = strip->getMouseIn(); });
    EXPECT_FALSE(marked);
    // Dragging the shape shows the closed hand; letting go of it, the open hand again, for a
    // drag as for a click.
    for (const std::vector<std::pair<float, float>>& gesture :
         {std::vector<std::pair<float, float>>{{100, 100}, {120, 100}, {140, 100}}, {{140, 100}, {140, 100}}}) {
        window.set.clear();
        p.drag(gesture);
        ASSERT_GE(window.set.size(), 2u);
        EXPECT_TRUE(std::all_of(window.set.begin(), window.set.end() - 1, [](int c) { return c == 6; }));
        EXPECT_EQ(window.set.back(), 9);
    }
    onRender([&] { p.a().unbindWindow(); });
}

// Leaving the selection tool, whether it keeps the selection or not, leaves no hover cursor
// behind: the open hand over the shape goes back to the arrow.
TEST(SelectingState, LeavingTheToolResetsTheHoverCursor)
{
    for (int leaving : {1002, 1058}) {
        SCOPED_TRACE(leaving);
        Pair p(false);
        test::CursorWindow window;
        onRender([&] {
            p.a().bindWindow(&window);
            BrushContext* me = p.a().getCurScene()->getLocalContext();
            me->addShape(std::make_shared<test::HitStrip>(me, 0, 300), false);
        });
        p.tool(1001);
        p.motion(2004, 100, 100, -1);
        ASSERT_EQ(window.set, std::vector<int>{9});
        p.tool(leaving);
        ASSERT_FALSE(window.set.empty());
        EXPECT_EQ(window.set.back(), 0);
        onRender([&] { p.a().unbindWindow(); });
    }
}

// Clearing the shown page bursts it into particles, once per run (again on redo); clearing an
// empty page does not.
TEST(PressKeyState, ClearBurstsThePageIntoParticles)
{
    test::CallLog log;
    {
        Pair p(false);
        auto* builder = new test::RecordingBuilder(log);
        onRender([&] { p.a().setGraphicsBuilder(builder); });
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.key(3007);
        p.tool(1015);
        p.tool(1016);
        int bursts = 0;
        for (const std::string& call : log.take())
            if (call.rfind("eraser.clean(", 0) == 0) ++bursts;
        EXPECT_EQ(bursts, 2);
        p.key(3007);  // nothing left to clear
        for (const std::string& call : log.take()) EXPECT_NE(call.rfind("eraser.clean(", 0), 0u) << call;
    }
    drain();
}

// A new builder lets the page's effects go: a clear redone after it wipes through the new
// builder's effect, not the one that was let go.
TEST(PressKeyState, ClearRedoneAfterANewBuilderWipesThroughTheNewOne)
{
    test::CallLog first, second;
    {
        Pair p(false);
        onRender([&] { p.a().setGraphicsBuilder(new test::RecordingBuilder(first)); });
        p.tool(1004);
        p.drag({{100, 100}, {200, 200}, {200, 200}});
        p.key(3007);
        p.tool(1015);
        onRender([&] { p.a().setGraphicsBuilder(new test::RecordingBuilder(second)); });
        first.take();
        p.tool(1016);
        auto wipes = [](test::CallLog& log) {
            int n = 0;
            for (const std::string& call : log.take()) n += call.rfind("eraser.clean(", 0) == 0;
            return n;
        };
        EXPECT_EQ(wipes(first), 0);
        EXPECT_EQ(wipes(second), 1);
    }
    drain();
}

// A received page deletion is carried out on the page its unit names; a unit that asks a page to
// delete itself is refused (the page was freed while it still handled the unit), the others are
// done.
TEST(PageState, APeerCannotDeleteThePageItsUnitIsOn)
{
    struct Case {
        const char* what;
        int onPage;  // the page the unit names
        int count;   // pages after it
    } cases[] = {
        {"the page of the unit", 2, 3},
        {"another page", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p(false);
        BrushView& b = p.b();
        int pageId = 0;
        Scene* second = nullptr;
        onRender([&] {
            b.addPage(2, EVENT_SOURCE_LOCAL);
            b.addPage(3, EVENT_SOURCE_LOCAL);
            pageId = b.getPage(c.onPage)->getSceneId();
            second = b.getPage(2);
        });
        BrushProto::Event unit;
        unit.set_eventtype(1028);
        unit.set_businessid(b.getBusinessId());
        unit.set_contextid("peer");
        unit.set_sceneid(pageId);
        unit.MutableExtension(BrushProto::toolEvent)->set_intdata1(2);
        const std::string bytes = unit.SerializeAsString();
        ASSERT_TRUE(SceneManager::getInstance()->recvData("client-x", bytes.data(), int(bytes.size())));
        drain();
        onRender([&] {
            EXPECT_EQ(b.getPageCount(), c.count);
            if (c.count == 3) {
                EXPECT_EQ(b.getPage(2), second);
            }
        });
    }
}

namespace {
// The kinds of the host's own final shape reports, in order.
struct FinalKinds : BrushShapeCallback {
    std::vector<int> kinds;
    void onShapeCreate(int, const char*) override {}
    void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource source) override
    {
        if (source == EVENT_SOURCE_LOCAL && info->isUp) kinds.push_back(info->operationType);
    }
    void onSelectNothing() override {}
};
}  // namespace

// The rotation handle: a click on it reports nothing, a turn reports kind 0 and turns the peer's
// shape alike. A handle of a shape turned past the unturned margin sends no simulated press at
// the press, but one at the release.
TEST(PressAnchorState, TurnReportsAndSimulatedPressOfATurnedShape)
{
    FinalKinds host;
    Pair p;
    p.a().setBrushShapeCallback(&host);
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    p.drag({{150, 150}, {150, 150}});
    const auto a = Pair::shapes(p.a())[0], b = Pair::shapes(p.b())[0];
    auto anchor = [&](int type) {
        Point at;
        onRender([&] { at = std::dynamic_pointer_cast<Shape2D>(a)->getAnchorPoint(type); });
        return at;
    };
    const Point r = anchor(2);
    host.kinds.clear();
    p.drag({{r.x, r.y}, {r.x, r.y}});
    EXPECT_TRUE(host.kinds.empty());
    p.drag({{r.x, r.y}, {r.x + 40, r.y + 10}, {r.x + 40, r.y + 10}});
    EXPECT_EQ(host.kinds, std::vector<int>{0});
    float turnA = 0, turnB = 0;
    onRender([&] { turnA = a->getRotate(), turnB = b->getRotate(); });
    EXPECT_GT(std::fabs(turnA), 1);
    EXPECT_NEAR(turnA, turnB, 1e-3);

    onRender([&] {
        auto s = std::dynamic_pointer_cast<Shape2D>(a);
        s->rotate(0.01f - s->getRotate());
        s->updateAnchors();
    });
    const Point c = anchor(9);
    p.boards.channel->clear();
    p.motion(2001, c.x, c.y);
    EXPECT_EQ(simulations(p.boards.channel), 0);
    p.motion(2003, c.x, c.y);
    EXPECT_GT(simulations(p.boards.channel), 0);
    p.a().setBrushShapeCallback(nullptr);
    drain();
}

// In synergy the lasso's moves stay on this board; its press and release go out.
TEST(RangeSelectionState, SynergyKeepsTheLassosMovesHome)
{
    Pair p;
    p.tool(1001, 1);
    p.boards.channel->clear();
    p.drag({{500, 300}, {520, 320}, {540, 300}, {540, 300}});
    EXPECT_TRUE(p.boards.channel->sentCode(2002).empty());
    EXPECT_EQ(p.boards.channel->sentCode(2001).size(), 1u);
    EXPECT_EQ(p.boards.channel->sentCode(2003).size(), 1u);
}

// In synergy a lasso begun on a shape that takes nothing selects nothing on the peer either (its
// moves never went there, so the release alone looks like a click on the shape); a click on the
// shape selects it on both boards.
TEST(RangeSelectionState, ALassoOfNothingBegunOnAShapeTakesNothingOnThePeer)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001, 1);
    p.tool(3009);
    p.tool(1001, 1);
    p.drag({{150, 150}, {600, 400}, {700, 300}, {650, 250}, {650, 250}});
    EXPECT_TRUE(p.selected(p.localA()).empty());
    EXPECT_TRUE(p.selected(p.peerOnB()).empty());
    p.drag({{150, 150}, {150, 150}});
    EXPECT_EQ(p.selected(p.localA()).size(), 1u);
    EXPECT_EQ(p.selected(p.peerOnB()).size(), 1u);
}

// A delete inside a session that was never opened, or that was closed, deletes nothing; it still
// takes the shape out of the selection.
TEST(DeleteState, ASessionNotOpenDeletesNothing)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.drag({{300, 100}, {400, 200}, {400, 200}});
    p.tool(1001);
    const auto ids = Pair::ids(p.a());
    ASSERT_EQ(ids.size(), 2u);
    p.drag({{150, 150}, {150, 150}});
    ASSERT_EQ(p.selected(p.localA()).size(), 1u);
    p.tool(1058, 0, 0, 0, 0, ids[0].c_str(), "", nullptr, SESSION_CONTINUE, 7);
    EXPECT_EQ(Pair::ids(p.a()), ids);
    EXPECT_TRUE(p.selected(p.localA()).empty());
    p.tool(1058, 0, 0, 0, 0, "", "", nullptr, SESSION_BEGIN, 8);
    p.tool(1058, 0, 0, 0, 0, "", "", nullptr, SESSION_END, 8);
    p.tool(1058, 0, 0, 0, 0, ids[1].c_str(), "", nullptr, SESSION_CONTINUE, 8);
    EXPECT_EQ(Pair::ids(p.a()), ids);
    EXPECT_EQ(Pair::ids(p.b()), ids);
}

// Leaving the text tool for the temporary state keeps the editor open; 6033 with 1 closes it
// without taking its text.
TEST(TextState, TemporaryStateKeepsTheEditorAndACloseMayDiscard)
{
    EditedText t;
    Pair& p = t.p;
    const size_t shown = t.log.size();
    p.tool(6021);
    EXPECT_EQ(t.log.size(), shown);
    t.edit.answer = markerOf(u"hi");
    p.tool(6033, 1);
    EXPECT_EQ(t.log, (std::vector<std::string>{t.log.front(), "hide"}));
    p.a().unbindWindow();
}

// A peer's update that hides a text not open here hides it and reports no change.
TEST(TextUpdateState, AHiddenTextReportsNoChange)
{
    Pair p;
    p.tool(1056);
    p.drag({{100, 100}, {150, 140}, {200, 180}, {200, 180}});
    const auto peers = Pair::shapes(p.b());
    ASSERT_EQ(peers.size(), 1u);
    auto text = std::dynamic_pointer_cast<TextShape>(peers[0]);
    struct Kinds : BrushShapeCallback {
        std::vector<int> kinds;
        void onShapeCreate(int, const char*) override {}
        void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource) override
        {
            kinds.push_back(info->operationType);
        }
        void onSelectNothing() override {}
    } host;
    p.b().setBrushShapeCallback(&host);
    sendTextUpdate(p, text->getShapeId(), {}, false, "hey", false);
    bool visible = true;
    onRender([&] { visible = text->getVisible(); });
    EXPECT_FALSE(visible);
    EXPECT_EQ(std::count(host.kinds.begin(), host.kinds.end(), 6), 0);
    p.b().setBrushShapeCallback(nullptr);
    drain();
}

// A shape another participant holds carries the selected mark too: this user's press still makes
// it this user's, so the drag moves it here and on the peer's board.
TEST(PressShapeState, DragsAShapeAnotherParticipantHolds)
{
    Pair p;
    p.tool(1004);
    p.drag({{100, 100}, {200, 200}, {200, 200}});
    p.tool(1001);
    const auto a = Pair::shapes(p.a()), b = Pair::shapes(p.b());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    p.drag({{600, 400}, {600, 400}});  // a click on nothing lets the new rectangle go
    ASSERT_TRUE(p.selected(p.localA()).empty());
    onRender([&] { p.a().getCurScene()->addContext("uuid-C")->getSelectionManager()->addSelectedShapes({a[0]}); });
    p.drag({{150, 150}, {170, 160}, {250, 190}, {250, 190}});
    EXPECT_NEAR(frameOf(a[0]).x1, 200, 1e-3);
    expectSameFrame(a[0], b[0]);
    EXPECT_EQ(p.selected(p.localA()), Shapes{a[0]});
    EXPECT_EQ(p.selected(p.peerOnB()), Shapes{b[0]});
}
