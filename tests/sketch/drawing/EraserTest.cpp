#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "BrushEvent.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/eraser/EraserOperations.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/sm/DrawingStates.h"
#include "brush2/sm/states/freeline/FreeEraserState.h"
#include "brush2/state/StateManager.h"
#include "icore/BrushLog.h"
#include "../fakes/CursorWindow.h"
#include "../fakes/RecordingGraphics.h"

using namespace Brush2;
using test::drain;
using test::onRender;

namespace {

struct Installed {
    Installed() { installDrawingStates(); }
};

// One board (1000 x 500, canvas 1000 wide) with real machines; strokes drawn by its pen.
struct Board {
    explicit Board(bool join = false) : boards(join, true) {}
    Installed installed;
    test::Boards boards;
    BrushView& v() { return *boards.a; }
    void motion(int code, float x, float y, int pointer = 0)
    {
        MotionEvent e(EventType(code), x, y, pointer, 0, 0);
        v().sendMotionEvent(&e, -1);
        drain();
    }
    void stroke(const std::vector<std::pair<float, float>>& points, int pointer = 0)
    {
        for (size_t i = 0; i < points.size(); ++i)
            motion(i == 0                   ? 2001
                   : i + 1 == points.size() ? 2003
                                            : 2002,
                   points[i].first, points[i].second, pointer);
    }
    void tool(int code, int i1 = 0, int i2 = 0)
    {
        ToolEvent e(EventType(code), i1, i2, 0, 0, "", nullptr);
        v().postToolEvent(&e, -1);
        drain();
    }
    std::vector<std::shared_ptr<LineShape>> lines()
    {
        std::vector<std::shared_ptr<LineShape>> out;
        onRender([&] {
            for (auto& s : *v().getCurScene()->getShapes())
                if (auto line = std::dynamic_pointer_cast<LineShape>(s)) out.push_back(line);
        });
        return out;
    }
    std::vector<PointF> canvasPoints(const std::shared_ptr<LineShape>& line)
    {
        std::vector<PointF> out;
        onRender([&] {
            const Point o = line->getAnchorPoint(0.0f, 0.0f);
            for (const PointF& p : *line->getPoints()) out.push_back(PointF{p.x + o.x, p.y + o.y, 0});
        });
        return out;
    }
    std::set<std::string> ids()
    {
        std::set<std::string> out;
        for (auto& l : lines()) out.insert(l->getShapeId());
        return out;
    }
    // The strokes on the joined peer's board.
    std::set<std::string> peerIds()
    {
        std::set<std::string> out;
        onRender([&] {
            for (auto& s : *boards.b->getCurScene()->getShapes())
                if (std::dynamic_pointer_cast<LineShape>(s)) out.insert(s->getShapeId());
        });
        return out;
    }
};

const std::vector<std::pair<float, float>> kAcross = {
    {100, 200}, {200, 200}, {300, 200}, {400, 200}, {500, 200}};

}  // namespace

// The eraser box (37.5 wide at the default width, 1.45833 times as tall) passing down through
// x = 300 cuts the stroke into the runs left and right of it; undo brings the stroke back.
TEST(Erasers, CuttingEraserSplitsAndUndoes)
{
    Board b;
    b.stroke(kAcross);
    const std::set<std::string> before = b.ids();
    ASSERT_EQ(before.size(), 1u);
    b.tool(1009, 0, 1);
    b.stroke({{300, 100}, {300, 300}, {300, 300}});
    auto remnants = b.lines();
    ASSERT_EQ(remnants.size(), 2u);
    auto left = b.canvasPoints(remnants[0]), right = b.canvasPoints(remnants[1]);
    if (left.front().x > right.front().x) std::swap(left, right);
    EXPECT_NEAR(left.front().x, 100, 1e-3);
    EXPECT_NEAR(left.back().x, 300 - 37.5f / 2, 1e-2);
    EXPECT_NEAR(right.front().x, 300 + 37.5f / 2, 1e-2);
    EXPECT_NEAR(right.back().x, 500, 1e-3);
    for (auto& remnant : remnants) EXPECT_NE(remnant->getShapeId().find("-eraser-"), std::string::npos);
    b.tool(1015);
    EXPECT_EQ(b.ids(), before);
    b.tool(1016);
    EXPECT_EQ(b.lines().size(), 2u);

    // A gesture that cuts nothing leaves no undo step: the next undo takes the cut back.
    b.stroke({{900, 50}, {900, 60}, {900, 60}});
    b.tool(1015);
    EXPECT_EQ(b.ids(), before);
}

namespace {
// A stroke across the board, cut in two by the cutting eraser, which stays chosen: the stroke's ids.
std::set<std::string> cutAcross(Board& b)
{
    b.stroke(kAcross);
    const std::set<std::string> stroke = b.ids();
    b.tool(1009, 0, 1);
    b.stroke({{300, 100}, {300, 300}, {300, 300}});
    return stroke;
}
}  // namespace

// A cutting gesture whose release went to another tool (the pen chosen mid-drag) is ended by the
// eraser's next press there: having cut nothing, it leaves no undo step, on either board.
TEST(Erasers, ACutOffGestureThatCutNothingLeavesNoUndoStep)
{
    Board b(true);
    const std::set<std::string> stroke = cutAcross(b);
    const std::set<std::string> pieces = b.ids();
    ASSERT_EQ(pieces.size(), 2u);
    const std::vector<std::pair<float, float>> nothing = {{900, 50}, {900, 60}, {900, 60}};
    for (size_t i = 0; i < nothing.size(); ++i) {
        if (i == 2) b.tool(1002);  // the pen takes the release
        b.motion(2001 + int(i), nothing[i].first, nothing[i].second);
    }
    b.tool(1009, 0, 1);
    b.stroke(nothing);
    EXPECT_EQ(b.ids(), pieces);
    b.tool(1015);
    EXPECT_EQ(b.ids(), stroke);
    EXPECT_EQ(b.peerIds(), stroke);
}

// Left for the pen while a cut that cut nothing is down, and never pressed again, the eraser
// still ends that cut: the next undo takes back the real cut before it, on both boards.
TEST(Erasers, ACutOffGestureEndsWhenTheEraserIsLeft)
{
    Board b(true);
    const std::set<std::string> stroke = cutAcross(b);
    ASSERT_EQ(b.ids().size(), 2u);
    b.motion(2001, 900, 50);
    b.motion(2002, 900, 60);
    b.tool(1002);  // the pen takes the release
    b.motion(2003, 900, 60);
    b.tool(1015);
    EXPECT_EQ(b.ids(), stroke);
    EXPECT_EQ(b.peerIds(), stroke);
}

// A peer's stroke that arrives while the eraser is down is cut like the others and comes back
// on undo.
TEST(Erasers, StrokeArrivingMidGestureIsRestored)
{
    Board b(true);
    b.tool(1009, 0, 1);
    b.motion(2001, 300, 100);
    for (size_t i = 0; i < kAcross.size(); ++i) {
        MotionEvent e(EventType(i == 0                    ? 2001
                                : i + 1 == kAcross.size() ? 2003
                                                          : 2002),
                      kAcross[i].first, kAcross[i].second, 0, 0, 0);
        b.boards.b->sendMotionEvent(&e, -1);
        drain();
    }
    const auto peer = b.ids();
    ASSERT_EQ(peer.size(), 1u);
    b.motion(2002, 300, 300);
    b.motion(2003, 300, 300);
    EXPECT_EQ(b.lines().size(), 2u);
    b.tool(1015);
    EXPECT_EQ(b.ids(), peer);
}

// The eraser tests only the strokes whose kept bounds meet its box: a stroke that came into the
// box's way after the page's bounds were taken (moved, its matrix written, taken back and
// redone, put into the list directly) is still cut.
TEST(Erasers, StrokeThatCameIntoThePathIsCut)
{
    struct Case {
        const char* name;
        std::function<void(Scene&, const std::shared_ptr<LineShape>&)> change;
    };
    const std::vector<Case> cases = {
        {"moved", [](Scene&, const std::shared_ptr<LineShape>& l) { l->move(0, 130); }},
        {"matrix values written", [](Scene&, const std::shared_ptr<LineShape>& l) { l->getMatrix()->getMatrix()[5] += 130; }},
        {"matrix replaced",
         [](Scene&, const std::shared_ptr<LineShape>& l) {
             auto m = std::make_shared<Draw2d::Matrix>(*l->getMatrix());
             m->postTranslate(0, 130);
             l->setMatrix(m);
         }},
        {"point added", [](Scene&, const std::shared_ptr<LineShape>& l) { l->addPoint(PointF{300, 150, 0}); }},
        {"listed directly",
         [](Scene& page, const std::shared_ptr<LineShape>& l) {
             auto copy = std::dynamic_pointer_cast<LineShape>(l->clone(l->getContext(), true));
             copy->move(0, 130);
             copy->setShapeId("listed");
             page.getShapes()->push_back(copy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.stroke({{100, 20}, {200, 20}, {300, 20}, {400, 20}});
        b.tool(1009, 0, 1);
        // Passes above the stroke: cuts nothing, the page's bounds are taken.
        b.stroke({{300, 100}, {300, 200}, {300, 200}});
        ASSERT_EQ(b.lines().size(), 1u);
        const auto line = b.lines().front();
        onRender([&] { c.change(*b.v().getCurScene(), line); });
        b.stroke({{300, 100}, {300, 200}, {300, 200}});
        size_t cut = 0;
        for (auto& l : b.lines()) cut += l->getShapeId().find("-eraser-") != std::string::npos;
        EXPECT_GE(cut, 1u);
    }

    // Taken back by undo and redone: listed again, cut again.
    Board b;
    b.stroke(kAcross);
    b.tool(1009, 0, 1);
    b.stroke({{300, 100}, {300, 300}, {300, 300}});
    ASSERT_EQ(b.lines().size(), 2u);
    b.tool(1015);
    b.tool(1015);
    EXPECT_TRUE(b.lines().empty());
    b.tool(1016);
    ASSERT_EQ(b.lines().size(), 1u);
    b.stroke({{300, 100}, {300, 300}, {300, 300}});
    EXPECT_EQ(b.lines().size(), 2u);
}

// A stroke turned or scaled about its centre (300, 200) (a turned selection turns its strokes) is
// cut where it is drawn: the eraser held on that centre leaves two upright pieces on the drawn
// line, one on each side of the box, reaching the drawn ends; undo brings the stroke back.
TEST(Erasers, TurnedOrScaledStrokeIsCutWhereItIsDrawn)
{
    auto aboutCentre = [](float degrees, float scale) {
        return [=](LineShape& l) {
            if (degrees != 0) l.rotate(degrees);
            auto m = std::make_shared<Draw2d::Matrix>(*l.getMatrix());
            m->preTranslate(-300, -200);
            m->preScale(scale, scale);
            m->preTranslate(300, 200);
            l.setMatrix(m);
        };
    };
    const struct {
        const char* name;
        std::function<void(LineShape&)> change;
    } cases[] = {
        {"turned 90", aboutCentre(90, 1)},
        {"turned 45", aboutCentre(45, 1)},
        {"turned 30, half size", aboutCentre(30, 0.5f)},
        {"twice the size", aboutCentre(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.stroke(kAcross);
        const std::set<std::string> before = b.ids();
        const auto line = b.lines().front();
        Point head, tail;
        onRender([&] {
            c.change(*line);
            head = line->getAnchorPoint(0.0f, 0.0f);
            tail = line->getAnchorPoint(400.0f, 0.0f);
        });
        const float len = std::hypot(tail.x - head.x, tail.y - head.y);
        const float ux = (tail.x - head.x) / len, uy = (tail.y - head.y) / len;
        b.tool(1009, 0, 1);
        b.stroke({{300, 200}, {300, 201}, {300, 201}});
        const auto pieces = b.lines();
        ASSERT_EQ(pieces.size(), 2u);
        float nearest = 1e9f, farthest = 0;
        for (const auto& piece : pieces) {
            onRender([&] {
                EXPECT_EQ(piece->getRotate(), 0);
                for (const PointF& p : *piece->getPoints()) {
                    Point q;
                    piece->getMatrix()->mapPoint(p.x, p.y, q.x, q.y);
                    const float dx = q.x - 300, dy = q.y - 200;
                    EXPECT_NEAR(dx * uy - dy * ux, 0, 0.05f) << "off the drawn line at " << q.x << ", " << q.y;
                    nearest = std::min(nearest, std::hypot(dx, dy));
                    farthest = std::max(farthest, std::hypot(dx, dy));
                }
            });
        }
        // The box is 37.5 wide and 54.7 tall around the centre.
        EXPECT_GT(nearest, 18.7f);
        EXPECT_LT(nearest, 33.2f);
        EXPECT_NEAR(farthest, len / 2, 0.05f);
        b.tool(1015);
        EXPECT_EQ(b.ids(), before);
    }

    // Turned by 45 degrees, a square stroke's frame has its diagonal standing straight: its bounds
    // reach out to the side corners, where the eraser still finds it.
    Board b;
    b.stroke({{200, 100}, {400, 100}, {400, 300}});
    const auto square = b.lines().front();
    Point corner;
    onRender([&] {
        square->rotate(45);
        corner = square->getAnchorPoint(200.0f, 0.0f);
    });
    b.tool(1009, 0, 1);
    b.stroke({{corner.x, corner.y}, {corner.x, corner.y + 1}, {corner.x, corner.y + 1}});
    const auto pieces = b.lines();
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) EXPECT_NE(piece->getShapeId().find("-eraser-"), std::string::npos);
}

// Between two stroke points on one spot with different widths the cut takes the first width.
TEST(Erasers, CutWidthBetweenCoincidentPoints)
{
    Board b;
    onRender([&] {
        auto pen = std::make_shared<PenLineShape>(b.v().getCurScene()->getLocalContext());
        pen->getPoints()->assign({PointF{10, 10, 0}, PointF{10, 10, 0}, PointF{20, 10, 0}});
        std::vector<float> widths{1, 3, 5};
        pen->setPointsWidth(widths);
        ASSERT_NE(pen->getPointsWidth(), nullptr);
        const float w = DrawFreeEraserOperation2::getCurPointWidth(*pen, PointF{10, 10, 0}, 0, 1);
        EXPECT_FLOAT_EQ(w, 1);
        EXPECT_FLOAT_EQ(DrawFreeEraserOperation2::getCurPointWidth(*pen, PointF{15, 10, 0}, 1, 2), 4);
    });
}

// The object eraser: one delete event per touched shape in one session (1, 2, 2, then a
// closing 3 with no id); its pointer events stay local; a gesture touching nothing sends none.
TEST(Erasers, ObjectEraserSendsOneSession)
{
    Board b;
    b.stroke({{100, 100}, {200, 100}, {300, 100}});
    b.stroke({{100, 200}, {200, 200}, {300, 200}});
    b.stroke({{100, 300}, {200, 300}, {300, 300}});
    const auto ids = b.ids();
    b.tool(1009, 0, 2);
    const size_t movesBefore = b.boards.channel->sentCode(2002).size();
    b.stroke({{200, 50}, {200, 150}, {200, 250}, {200, 350}, {200, 350}});
    drain();
    auto sent = b.boards.channel->sentCode(1058);
    ASSERT_EQ(sent.size(), 4u);
    std::vector<int> types;
    std::set<std::string> named;
    std::set<int> sessions;
    for (const auto& s : sent) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        types.push_back(unit.sessiontype());
        sessions.insert(unit.sessionid());
        const std::string id = unit.GetExtension(BrushProto::toolEvent).additional();
        if (!id.empty()) named.insert(id);
    }
    EXPECT_EQ(types, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_EQ(named, ids);
    EXPECT_EQ(b.boards.channel->sentCode(2002).size(), movesBefore);
    // Here too the three are gone, and one undo brings all three back.
    EXPECT_TRUE(b.ids().empty());
    b.tool(1015);
    EXPECT_EQ(b.ids(), ids);

    b.stroke({{900, 400}, {900, 450}, {900, 450}});
    EXPECT_EQ(b.boards.channel->sentCode(1058).size(), 4u);
}

// The object eraser left for the pen mid-gesture, and never pressed again, still ends the
// gesture as its release would: it sends its session's closing event, so the peers' delete
// state, like its own, lets the session's group go; a gesture that deleted nothing sends none.
TEST(Erasers, ACutOffDeletingGestureEndsWhenTheEraserIsLeft)
{
    Board b(true);
    b.stroke({{100, 100}, {200, 100}, {300, 100}});
    const std::set<std::string> first = b.ids();
    b.stroke({{100, 300}, {200, 300}, {300, 300}});
    ASSERT_EQ(b.ids().size(), 2u);
    auto sessionOf = [](const test::Sent& s) {
        BrushProto::Event unit;
        unit.ParseFromString(s.bytes);
        return std::make_pair(unit.sessionid(), unit.sessiontype());
    };
    b.tool(1009, 0, 2);
    b.motion(2001, 200, 250);
    b.motion(2002, 200, 350);  // deletes the second stroke
    b.tool(1002);  // the pen takes the release
    b.motion(2003, 200, 350);
    drain();
    auto sent = b.boards.channel->sentCode(1058);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sessionOf(sent.back()), std::make_pair(sessionOf(sent.front()).first, 3));
    EXPECT_EQ(b.ids(), first);
    EXPECT_EQ(b.peerIds(), first);

    b.tool(1009, 0, 2);
    b.motion(2001, 900, 50);
    b.motion(2002, 900, 60);  // deletes nothing
    b.tool(1002);
    b.motion(2003, 900, 60);
    drain();
    EXPECT_EQ(b.boards.channel->sentCode(1058).size(), 2u);
    EXPECT_EQ(b.ids(), first);
}

// Two shapes hit by one move are both deleted here, in the one session the peers replay.
TEST(Erasers, ObjectEraserDeletesEveryShapeOfOneMove)
{
    Board b;
    b.stroke({{100, 100}, {200, 100}, {300, 100}});
    b.stroke({{100, 110}, {200, 110}, {300, 110}});
    const auto ids = b.ids();
    ASSERT_EQ(ids.size(), 2u);
    b.tool(1009, 0, 2);
    b.stroke({{200, 50}, {200, 160}, {200, 160}});
    EXPECT_TRUE(b.ids().empty());
    b.tool(1015);
    EXPECT_EQ(b.ids(), ids);
}

// A drawing is erased where its strokes run, not anywhere in its box.
TEST(Erasers, ObjectEraserTakesADrawingOnlyOnItsStrokes)
{
    Board b;
    std::shared_ptr<SvgShape> drawing;
    onRender([&] {
        const char* text = "<svg width=\"10\" height=\"10\"><path d=\"M0 0 L10 10\"/></svg>";
        drawing = ShapeParser(b.v().getCurScene()->getLocalContext(), text).parseShape(Point(0, 0)).getShape();
        ASSERT_NE(drawing, nullptr);
        drawing->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(400, 400));  // the stroke: (0, 0) to (400, 400)
        b.v().getCurScene()->getLocalContext()->addShape(drawing, false);
        drawing->rebuild();
    });
    auto onPage = [&] {
        bool found = false;
        onRender([&] { found = b.v().getCurScene()->findShape(drawing->getShapeId()) != nullptr; });
        return found;
    };
    ASSERT_TRUE(onPage());
    b.tool(1009, 0, 2);
    b.stroke({{300, 20}, {300, 80}, {300, 80}});  // inside the box, far from the stroke
    EXPECT_TRUE(onPage());
    b.stroke({{200, 150}, {200, 250}, {200, 250}});  // across the stroke at (200, 200)
    EXPECT_FALSE(onPage());
}

namespace {

FreeEraserState* eraserOf(BrushView& v)
{
    FreeEraserState* state = nullptr;
    onRender([&] { state = dynamic_cast<FreeEraserState*>(v.getStateManager("uuid-A")->getCurrentState()); });
    return state;
}

bool hasCursor(BrushView& v, int pointer)
{
    bool has = false;
    onRender([&] {
        auto* state = dynamic_cast<FreeEraserState*>(v.getStateManager("uuid-A")->getCurrentState());
        has = state && state->findCycleShape("uuid-A", pointer) != nullptr;
    });
    return has;
}

}  // namespace

// The model and the effect switch from the command's integers.
TEST(Erasers, ModelAndEffectFromTheCommand)
{
    struct Case {
        int i1, i2, model;
        bool effect;
    } cases[] = {{1, 0, 0, false}, {0, 3, 0, true}, {5, -1, 0, true}, {0, 1, 1, true}, {1, 2, 2, false}};
    Board b;
    for (const Case& c : cases) {
        b.tool(1009, c.i1, c.i2);
        FreeEraserState* state = eraserOf(b.v());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getEraserModel(), c.model) << c.i1 << "," << c.i2;
        EXPECT_EQ(state->getShowEffect(), c.effect) << c.i1 << "," << c.i2;
    }
}

// Model 0 draws an eraser stroke: one undoable line of the eraser kind, its pointer events sent.
TEST(Erasers, EraserStrokeIsOneUndoableLine)
{
    Board b(false);
    b.tool(1009, 1, 0);
    int before = 0;
    onRender([&] { before = b.v().getCurScene()->getLocalContext()->getOperationHistory()->getHistoryCnt(); });
    b.stroke({{100, 100}, {150, 120}, {200, 140}});
    auto lines = b.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->getShapeType(), 2015);
    EXPECT_EQ(b.canvasPoints(lines[0]).size(), 3u);
    int after = 0;
    onRender([&] { after = b.v().getCurScene()->getLocalContext()->getOperationHistory()->getHistoryCnt(); });
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(b.boards.channel->sentCode(2001).size(), 1u);
    b.tool(1015);
    EXPECT_TRUE(b.lines().empty());
}

// The cursor: a hover cursor for pointer -1 in model 0, replaced by the pressed pointer's cursor,
// which goes at the release; none while hover is off; a new command clears them all.
TEST(Erasers, CursorFollowsEachPointer)
{
    Board b;
    b.tool(1009, 1, 0);
    b.motion(2004, 50, 50, -1);
    EXPECT_TRUE(hasCursor(b.v(), -1));
    b.motion(2001, 60, 60, 0);
    EXPECT_FALSE(hasCursor(b.v(), -1));
    EXPECT_TRUE(hasCursor(b.v(), 0));
    b.motion(2002, 70, 60, 0);
    b.motion(2003, 80, 60, 0);
    EXPECT_FALSE(hasCursor(b.v(), 0));
    b.motion(2004, 50, 50, -1);
    b.tool(1009, 1, 1);  // re-entered: no cursor left on the page
    EXPECT_FALSE(hasCursor(b.v(), -1));
    b.motion(2004, 50, 50, -1);  // model 1: the cursor follows only a pressed pointer
    EXPECT_FALSE(hasCursor(b.v(), -1));
    b.tool(1009, 1, 0);
    b.tool(6035, 0);  // eraser hover off
    b.motion(2004, 50, 50, -1);
    EXPECT_FALSE(hasCursor(b.v(), -1));
}

// Each pointer id a peer sends is followed only while it is down (or hovers last): gestures under
// ever new ids leave nothing behind, and ids held down at once are bounded.
TEST(Erasers, PointersAreForgottenAndBounded)
{
    const int ids = static_cast<int>(FreeEraserState::kMaxPointers) + 20;
    for (int model : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "model " << model);
        Board b;
        b.tool(1009, 1, model);
        for (int p = 0; p < ids; ++p) b.motion(2004, 50, 50, 100 + p);
        for (int p = 0; p < ids; ++p) b.stroke({{100, 100}, {150, 120}}, p);
        FreeEraserState* state = eraserOf(b.v());
        ASSERT_NE(state, nullptr);
        size_t followed = 0;
        onRender([&] { followed = state->followedPointers(); });
        EXPECT_LE(followed, 1u);  // the last hover's cursor
        for (int p = 0; p < ids; ++p) b.motion(2001, 100, 100, 1000 + p);
        onRender([&] { followed = state->followedPointers(); });
        EXPECT_LE(followed, 2 * FreeEraserState::kMaxPointers);  // a cursor and a gesture each
    }
}

// A flood of presses under ever new pointer ids past the bound (a stuck device, a hostile peer):
// each is refused, and the log gets a line now and then with the count, not a line each.
TEST(Erasers, AFloodOfRefusedPointersLogsAFewLines)
{
    struct Log : AbsLogOut {
        Log() { BrushLog::setLogOut(this); }
        ~Log() override { BrushLog::setLogOut(nullptr); }
        void print(int, const char* tag, const char*, va_list) override
        {
            if (std::string(tag) == FreeEraserState::NAME) ++lines;
        }
        void setLogLevel(int) override {}
        std::atomic<int> lines{0};
    } log;
    Board b;
    b.tool(1009, 1, 1);
    for (int p = 0; p < 10000; ++p) {
        MotionEvent e(EventType(2001), 100, 100, 1000 + p, 0, 0);
        b.v().sendMotionEvent(&e, -1);
    }
    drain();
    FreeEraserState* state = eraserOf(b.v());
    ASSERT_NE(state, nullptr);
    size_t followed = 0;
    onRender([&] { followed = state->followedPointers(); });
    EXPECT_LE(followed, 2 * FreeEraserState::kMaxPointers);
    EXPECT_GE(log.lines, 1);
    EXPECT_LE(log.lines, 4);
}

// Local pen events show the pen cursor, eraser events reset it, leaving the pen resets it.
TEST(Erasers, PenAndEraserCursorFeedback)
{
    Board b;
    test::CursorWindow window;
    onRender([&] { b.v().bindWindow(&window); });
    b.tool(1002);
    window.set.clear();
    b.motion(2001, 10, 10);
    b.motion(2003, 20, 10);
    EXPECT_EQ(window.set, (std::vector<int>{11, 11}));
    window.set.clear();
    b.tool(1009, 0, 1);  // leaving the pen resets the cursor
    EXPECT_FALSE(window.set.empty());
    EXPECT_EQ(window.set.front(), 0);
    window.set.clear();
    b.motion(2001, 10, 10);
    EXPECT_EQ(window.set, std::vector<int>{0});
    onRender([&] { b.v().unbindWindow(); });
}

// An eraser stroke with its effect on hands each new point's square to the page's particles.
TEST(Erasers, EraserStrokeFeedsTheParticles)
{
    test::CallLog log;
    {
        Board b;
        auto* builder = new test::RecordingBuilder(log);
        onRender([&] { b.v().setGraphicsBuilder(builder); });
        b.tool(1009, 0, 0);
        b.stroke({{100, 100}, {150, 120}, {200, 140}});
        onRender([&] { b.v().draw(0); });
        int particles = 0;
        for (const std::string& call : log.take()) {
            if (call.rfind("eraser.erase(", 0) == 0) ++particles;
        }
        EXPECT_EQ(particles, 3);
    }
    drain();
}

// An undo while the cutting eraser is still down brings the stroke back and ends the cut: the
// rest of the gesture cuts nothing, and redo lays down the first pieces only (cutting the
// restored stroke again had left two sets of pieces over one another), on both boards.
TEST(Erasers, UndoWhileErasingEndsTheCut)
{
    Board b(true);
    b.stroke(kAcross);
    const std::set<std::string> stroke = b.ids();
    b.tool(1009, 0, 1);
    b.motion(2001, 300, 100);
    b.motion(2002, 300, 300);
    const std::set<std::string> pieces = b.ids();
    ASSERT_EQ(pieces.size(), 2u);
    b.tool(1015);
    b.motion(2002, 300, 100);
    b.motion(2003, 300, 100);
    EXPECT_EQ(b.ids(), stroke);
    EXPECT_EQ(b.peerIds(), stroke);
    b.tool(1016);
    EXPECT_EQ(b.ids(), pieces);
    EXPECT_EQ(b.peerIds(), pieces);
    b.tool(1015);
    EXPECT_EQ(b.ids(), stroke);
    EXPECT_EQ(b.peerIds(), stroke);
}

// An eraser pressed on one page and moved on after the page was turned erases nothing there: the
// strokes the rest of the gesture passes over are another page's, and the page it began on may be
// deleted meanwhile (its operation would then reach a freed page).
TEST(Erasers, AGestureHeldAcrossAPageTurnErasesNothingOnEitherPage)
{
    const struct {
        int model;
        bool deleteFirstPage;
    } cases[] = {{1, false}, {2, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << (c.deleteFirstPage ? ", page deleted" : ""));
        Board b;
        b.tool(1027, 2);
        b.tool(1029, 2);
        b.stroke(kAcross);  // on page 2
        const std::set<std::string> onTwo = b.ids();
        ASSERT_EQ(onTwo.size(), 1u);
        b.tool(1029, 1);
        b.stroke(kAcross);  // on page 1, where the gesture will begin
        const std::set<std::string> onOne = b.ids();
        b.tool(1009, 0, c.model);
        b.motion(2001, 300, 150);
        b.tool(1029, 2);
        if (c.deleteFirstPage) b.tool(1028, 1);
        b.motion(2002, 300, 200);
        b.motion(2002, 300, 250);
        b.motion(2003, 300, 250);
        EXPECT_EQ(b.ids(), onTwo) << "the page shown had a stroke erased by a gesture of another page";
        if (!c.deleteFirstPage) {
            b.tool(1029, 1);
            EXPECT_EQ(b.ids(), onOne);
        }
    }
}

// The object eraser on boxed shapes: a corner inside the eraser, the eraser inside the box, or
// an edge across it hits; a box the eraser passes by, a background picture or a combination is
// never reported.
TEST(Erasers, ObjectEraserHitsABoxedShapeByItsBox)
{
    struct Case {
        const char* name;
        int kind;  // 0 rectangle, 1 background picture, 2 combination
        Point from, to;
        PointF a, b;
        bool hit;
    };
    const Case cases[] = {
        {"eraser inside a large box", 0, {100, 100}, {600, 450}, {300, 250, 0}, {320, 260, 0}, true},
        {"box wholly inside the eraser", 0, {300, 300}, {304, 304}, {290, 302, 0}, {310, 302, 0}, true},
        {"eraser across one edge", 0, {100, 100}, {400, 400}, {250, 60, 0}, {250, 140, 0}, true},
        {"eraser past the box", 0, {100, 100}, {200, 200}, {500, 300, 0}, {520, 300, 0}, false},
        {"background picture", 1, {100, 100}, {600, 450}, {300, 250, 0}, {320, 260, 0}, false},
        {"combination", 2, {100, 100}, {600, 450}, {300, 250, 0}, {320, 260, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        bool hit = false;
        onRender([&] {
            BrushContext* ctx = b.v().getCurScene()->getLocalContext();
            std::shared_ptr<RectShape> shape;
            if (c.kind == 1) {
                auto picture = std::make_shared<BackgroundImageShape>(ctx);
                picture->init(c.from, c.to, 0, 0, "", false, false);
                shape = picture;
            } else if (c.kind == 2) {
                auto member = std::make_shared<RectShape>(ctx);
                member->init(c.from, c.to);
                std::vector<std::shared_ptr<Shape>> members{member};
                auto combination = std::make_shared<ShapeCombination>(ctx);
                combination->init(members);
                shape = combination;
            } else {
                shape = std::make_shared<RectShape>(ctx);
                shape->init(c.from, c.to);
            }
            shape->initAnchors();
            ctx->addShape(shape, false);
            DrawFreeEraserOperation3 eraser(ctx, c.a);
            MotionEvent move(EventType(2002), c.b.x, c.b.y, 0, 0, 0);
            for (const auto& s : eraser.addPoint(&move)) hit = hit || s == shape;
            EXPECT_EQ(eraser.hasEraserShape(), hit);
        });
        EXPECT_EQ(hit, c.hit);
    }
}
