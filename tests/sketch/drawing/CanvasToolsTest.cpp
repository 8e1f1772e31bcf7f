#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "BrushEvent.pb.h"
#include "LogCapture.h"
#include "RecordingWorld.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/sm/DrawingStates.h"
#include "brush2/state/StateManager.h"

using namespace Brush2;

namespace {

struct Installed {
    Installed() { installDrawingStates(); }
};

// A 1000 x 500 view with a recording world, driven through its page as the view routes events.
struct Canvas {
    Canvas()
    {
        boards.a->setGraphicsBuilder(new test::WorldBuilder(&world));
        test::onRender([&] {
            page = boards.a->getPage(1);
            context = page->getLocalContext();
        });
    }
    void post(Event&& e)
    {
        e.setContextId(context->getContextId().c_str());
        test::onRender([&] { page->handleEvent(&e, EVENT_SOURCE_LOCAL); });
    }
    void tool(int code, int x1, int x2, float f1 = 0, float f2 = 0)
    {
        post(ToolEvent(EventType(code), x1, x2, f1, f2, "", nullptr));
    }
    void motion(int code, float x, float y, int pointer = 0)
    {
        post(MotionEvent(EventType(code), x, y, pointer, 0, 0));
    }
    // Where the canvas origin is shown, in view pixels.
    std::pair<float, float> origin()
    {
        std::pair<float, float> o;
        test::onRender([&] { page->getCanvas()->canvasToView(0, 0, &o.first, &o.second); });
        return o;
    }
    float scale()
    {
        float s = 0;
        test::onRender([&] { s = page->getCanvas()->getScaleX(); });
        return s;
    }
    std::string current()
    {
        std::string name;
        test::onRender(
            [&] { name = boards.a->getStateManager(context->getContextId())->getCurrentState()->getName(); });
        return name;
    }
    Installed installed;
    test::RecordingWorld world;
    test::Boards boards{false};
    Scene* page = nullptr;
    BrushContext* context = nullptr;
};

}  // namespace

// A preview moves only the camera; the final step moves the canvas, resets the camera and is
// not undone; the pen stays the tool throughout.
TEST(CanvasTools, PreviewThenFinalMove)
{
    Canvas c;
    c.tool(1002, 0, 0);
    c.tool(1012, 0, 0);  // settle the page's first refresh
    const auto before = c.origin();
    c.world.camera.calls.clear();
    c.tool(6022, -300, -800);
    EXPECT_EQ(c.origin(), before);
    EXPECT_FLOAT_EQ(c.world.camera.tx, -30);
    EXPECT_FLOAT_EQ(c.world.camera.ty, -40);
    c.tool(1012, -300, -800);
    const auto after = c.origin();
    EXPECT_NEAR(after.first - before.first, -30, 1e-3);
    EXPECT_NEAR(after.second - before.second, -40, 1e-3);
    EXPECT_EQ(c.world.camera.calls.back(), "resetModel");
    EXPECT_EQ(c.current(), "FreeLineState");
    c.tool(1015, 0, 0);  // undo leaves the view alone
    EXPECT_EQ(c.origin(), after);
}

namespace {
// A background picture that keeps the compensations it is given.
class CompShape : public Shape2D {
public:
    using Shape2D::Shape2D;
    void drawInner() override {}
    void moveComp(float dx, float dy) override { calls.push_back(test::fmt("move(%g,%g)", dx, dy)); }
    void scaleComp(float sx, float sy, float, float) override
    {
        calls.push_back(test::fmt("scale(%g,%g)", sx, sy));
    }
    void resetComp() override { calls.push_back("reset"); }
    std::vector<std::string> calls;
};

std::shared_ptr<CompShape> backgroundPicture(Canvas& c)
{
    std::shared_ptr<CompShape> picture;
    test::onRender([&] {
        Scene* background = c.boards.a->getBgPage();
        picture = std::make_shared<CompShape>(background->getLocalContext());
        background->addShape(picture, true);
    });
    return picture;
}
}  // namespace

// While a move or zoom is previewed through the camera, the background page's pictures are
// shifted or scaled back by the same amount, and set back when the final step redraws.
TEST(CanvasTools, PreviewsKeepTheBackgroundInPlace)
{
    Canvas c;
    std::shared_ptr<CompShape> picture = backgroundPicture(c);
    c.tool(1012, 0, 0);
    test::onRender([&] { picture->calls.clear(); });
    c.tool(6022, -300, -800);
    c.tool(1012, -300, -800);
    c.tool(6023, 5000, 5000, 2, 2);
    c.tool(1013, 5000, 5000, 2, 2);
    test::onRender([&] {
        EXPECT_EQ(picture->calls, (std::vector<std::string>{"move(30,40)", "reset", "scale(0.5,0.5)", "reset"}));
    });
}

// The border of the default grid stops a move that would show space beyond it, exactly on it.
TEST(CanvasTools, MoveStopsAtTheBorder)
{
    Canvas c;
    c.tool(1012, 10000 * 5, 0);  // five view widths to the right
    float left = 0, top, right, bottom, a = 0, b;
    test::onRender([&] {
        c.page->getCanvas()->getCanvasBorder(&left, &top, &right, &bottom);
        c.page->getCanvas()->viewToCanvas(0, 0, &a, &b);
    });
    EXPECT_NEAR(a, left, 1e-2);
}

// Zoom factors are clamped to the view's limits; a factor of 0 or not finite is refused.
TEST(CanvasTools, ZoomLimitsAndRefusals)
{
    Canvas c;
    struct Case {
        float factor;
        float scale;
    };
    for (const Case& z : std::vector<Case>{{10, 3.0f}, {0.5f, 1.5f}, {0.1f, 0.3334f}}) {
        SCOPED_TRACE(z.factor);
        c.tool(1013, 5000, 5000, z.factor, z.factor);
        EXPECT_NEAR(c.scale(), z.scale, 1e-4);
    }
    test::LogCapture logs;
    for (float bad :
         {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        c.tool(1013, 5000, 5000, bad, bad);
        c.tool(6023, 5000, 5000, bad, bad);
        EXPECT_NEAR(c.scale(), 0.3334f, 1e-4);
        EXPECT_TRUE(std::isfinite(c.world.camera.zoom));
    }
    EXPECT_TRUE(logs.has("CanvasZoomState::triggerEvent refused scale"));
    // A preview changes the camera only.
    c.tool(6023, 5000, 5000, 2, 2);
    EXPECT_NEAR(c.scale(), 0.3334f, 1e-4);
    EXPECT_NEAR(c.world.camera.zoom, 2, 1e-4);
}

// The grid: 3 x 2 with screen 4 shown sets the minimum scale to 1/2; a grid of 0 is refused.
TEST(CanvasTools, GridOfScreens)
{
    Canvas c;
    c.tool(1065, 3, 2, 3.9999f);
    test::onRender([&] {
        BrushCanvas* canvas = c.page->getCanvas();
        EXPECT_EQ(canvas->getRowCount(), 3);
        EXPECT_EQ(canvas->getColumnCount(), 2);
        EXPECT_EQ(canvas->getDefShowIndex(), 4);
    });
    EXPECT_FLOAT_EQ(c.boards.a->getGlobalProperty()->minScale, 0.5f);
    test::LogCapture logs;
    c.tool(1065, 0, 2, 1);
    c.tool(1065, 2, 0, 1);
    EXPECT_TRUE(logs.has("CanvasSetState::triggerEvent refused canvas size = 0 * 2"));
    test::onRender([&] { EXPECT_EQ(c.page->getCanvas()->getColumnCount(), 2); });
    c.tool(1013, 5000, 5000, 0.1f, 0.1f);
    EXPECT_NEAR(c.scale(), 0.5f, 1e-4);
    EXPECT_EQ(c.current(), "FreeLineState");
}

// The hand tool: the allowed moves of 1064, previews while moving, one final step sent at the
// end; two pointers zoom with the damped factor; pointer events are never sent.
TEST(CanvasTools, DragTool)
{
    Canvas c;
    c.tool(1064, 0x2, 0);  // vertical only
    EXPECT_EQ(c.current(), "CanvasDragState");
    const auto before = c.origin();
    c.motion(2001, 100, 100);
    c.motion(2002, 130, 140);
    EXPECT_FLOAT_EQ(c.world.camera.tx, 0);
    EXPECT_FLOAT_EQ(c.world.camera.ty, 40);
    c.motion(2003, 130, 140);
    test::drain();
    const auto after = c.origin();
    EXPECT_NEAR(after.first - before.first, 0, 1e-3);
    EXPECT_NEAR(after.second - before.second, 40, 1e-3);
    auto moves = c.boards.channel->sentCode(1012);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(c.boards.channel->sentCode(6022).empty());
    EXPECT_TRUE(c.boards.channel->sentCode(2002).empty());

    // Two pointers moving apart to twice their distance: zoom 1.6 about their start midpoint.
    c.tool(1064, 0x10103, 0);
    c.motion(2001, 400, 200, 1);
    c.motion(2001, 600, 200, 2);
    c.motion(2002, 700, 200, 2);
    c.motion(2002, 300, 200, 1);
    EXPECT_NEAR(c.world.camera.zoom, 1.6f, 1e-4);
    c.motion(2003, 300, 200, 1);
    c.motion(2003, 700, 200, 2);
    test::drain();
    EXPECT_NEAR(c.scale(), 1.6f, 1e-4);
    EXPECT_EQ(c.boards.channel->sentCode(1013).size(), 1u);
    EXPECT_EQ(c.boards.channel->sentCode(1014).size(), 1u);
}

// On a canvas without the infinite grid the hand tool's steps each carry the whole way since the
// press: the previews only set the camera, and the canvas takes the way once, at the release.
TEST(CanvasTools, FiniteCanvasTakesADragOnce)
{
    struct Case {
        const char* name;
        int flags;
        std::vector<std::tuple<int, float, float, int>> motions;
        float dx, dy, scale;
    };
    const Case cases[] = {
        {"pan", 0x3, {{2001, 100, 100, 0}, {2002, 130, 140, 0}, {2002, 160, 180, 0}, {2003, 160, 180, 0}}, 60, 80, 1},
        {"zoom",
         0x103,
         {{2001, 400, 200, 1}, {2001, 600, 200, 2}, {2002, 700, 200, 2}, {2002, 300, 200, 1}, {2003, 300, 200, 1},
          {2003, 700, 200, 2}},
         -300,
         -120,
         1.6f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        test::onRender([&] { c.page->getCanvas()->setInfScreen(false); });
        c.tool(1064, k.flags, 0);
        const auto before = c.origin();
        for (size_t i = 0; i < k.motions.size(); ++i) {
            const auto& [code, x, y, pointer] = k.motions[i];
            c.motion(code, x, y, pointer);
            if (i + 1 < k.motions.size() && code == 2002) {
                EXPECT_EQ(c.origin(), before);  // a preview leaves the canvas
                EXPECT_NEAR(c.scale(), 1, 1e-5);
            }
        }
        test::drain();
        const auto after = c.origin();
        EXPECT_NEAR(after.first - before.first, k.dx, 1e-2);
        EXPECT_NEAR(after.second - before.second, k.dy, 1e-2);
        EXPECT_NEAR(c.scale(), k.scale, 1e-4);
        EXPECT_EQ(c.world.camera.calls.back(), "resetModel");
    }
}

// The hand tool left while its pointers are down makes the step its previews showed final, as a
// release would: the camera is reset and the canvas takes the step once (so does the hand tool
// chosen again). Another tool gets the rest of the gesture; after a one-shot command the gesture
// goes on from where its pointers are.
TEST(CanvasTools, LeavingTheHandToolEndsItsSteps)
{
    using Motions = std::vector<std::tuple<int, float, float, int>>;
    struct Case {
        const char* name;
        int flags;
        Motions before;
        int leave;
        Motions after;
        int finalCode;
        size_t finals;
        float dx, dy, scale;
    };
    const Case cases[] = {
        {"pan, another tool", 0x3, {{2001, 100, 100, 0}, {2002, 130, 140, 0}}, 1002, {{2003, 160, 180, 0}}, 1012, 1, 30,
         40, 1},
        {"zoom, another tool", 0x103, {{2001, 400, 200, 1}, {2001, 600, 200, 2}, {2002, 700, 200, 2},
         {2002, 300, 200, 1}}, 1002, {{2003, 300, 200, 1}, {2003, 700, 200, 2}}, 1013, 1, -300, -120, 1.6f},
        {"pan, the hand tool again", 0x3, {{2001, 100, 100, 0}, {2002, 130, 140, 0}}, 1064, {{2003, 160, 180, 0}},
         1012, 1, 30, 40, 1},
        // On to the view's (160, 180), which is (130, 140) of the canvas moved by (30, 40).
        {"pan, a one-shot command", 0x3, {{2001, 100, 100, 0}, {2002, 130, 140, 0}}, 1041,
         {{2002, 130, 140, 0}, {2003, 130, 140, 0}}, 1012, 2, 60, 80, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        c.tool(1064, k.flags, 0);
        const auto before = c.origin();
        for (const auto& [code, x, y, pointer] : k.before) c.motion(code, x, y, pointer);
        c.tool(k.leave, 0, 0);
        test::drain();
        EXPECT_EQ(c.world.camera.calls.back(), "resetModel");
        for (const auto& [code, x, y, pointer] : k.after) c.motion(code, x, y, pointer);
        test::drain();
        const auto after = c.origin();
        EXPECT_NEAR(after.first - before.first, k.dx, 1e-2);
        EXPECT_NEAR(after.second - before.second, k.dy, 1e-2);
        EXPECT_NEAR(c.scale(), k.scale, 1e-4);
        EXPECT_EQ(c.boards.channel->sentCode(k.finalCode).size(), k.finals);
    }
}

// A board emptied while a preview shows (a history that begins anew, an opened file) starts from
// its canvas as given: the new tools never make the old preview final, so it goes with the reset.
TEST(CanvasTools, AResetDropsAPreviewInProgress)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, int, float>> tools;
        std::vector<std::tuple<int, float, float, int>> motions;
    };
    const Case cases[] = {
        {"the hand tool mid-pan", {{1064, 0x3, 0, 0}}, {{2001, 100, 100, 0}, {2002, 130, 140, 0}}},
        {"the hand tool mid-zoom", {{1064, 0x103, 0, 0}},
         {{2001, 400, 200, 1}, {2001, 600, 200, 2}, {2002, 700, 200, 2}}},
        {"a turn preview", {{6024, 2500, 5000, 30}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        std::shared_ptr<CompShape> picture = backgroundPicture(c);
        for (const auto& [code, x1, x2, f1] : k.tools) c.tool(code, x1, x2, f1);
        for (const auto& [code, x, y, pointer] : k.motions) c.motion(code, x, y, pointer);
        test::drain();
        ASSERT_NE(c.world.camera.calls.back(), "resetModel");
        test::onRender([&] {
            c.boards.a->reset(EVENT_SOURCE_LOCAL);
            c.page = c.boards.a->getPage(1);
            c.context = c.page->getLocalContext();
        });
        EXPECT_EQ(c.world.camera.calls.back(), "resetModel");
        EXPECT_FLOAT_EQ(c.world.camera.tx, 0);
        EXPECT_FLOAT_EQ(c.world.camera.ty, 0);
        EXPECT_FLOAT_EQ(c.world.camera.zoom, 1);
        EXPECT_FLOAT_EQ(c.world.camera.angle, 0);
        test::onRender([&] { EXPECT_EQ(picture->calls.empty() ? "" : picture->calls.back(), "reset"); });
        EXPECT_EQ(c.current(), "FreeLineState");
    }
}

// A turn's preview turns only the camera, about the anchor in view pixels; the final step turns
// the canvas and resets the camera. Turned and zoomed at once, the camera holds both.
TEST(CanvasTools, RotationPreviewTurnsTheCamera)
{
    Canvas c;
    c.tool(1012, 0, 0);
    const auto before = c.origin();
    c.tool(6024, 2500, 5000, 30);
    EXPECT_EQ(c.origin(), before);
    EXPECT_FLOAT_EQ(c.world.camera.angle, 30);
    EXPECT_FLOAT_EQ(c.world.camera.px, 250);
    EXPECT_FLOAT_EQ(c.world.camera.py, 250);
    c.tool(1014, 2500, 5000, 30);
    EXPECT_EQ(c.world.camera.calls.back(), "resetModel");
    test::onRender([&] { EXPECT_FLOAT_EQ(c.page->getCanvas()->getRotate(), 30); });

    // Two pointers a quarter turn apart from where they went down, at sqrt(2) their distance.
    c.tool(1064, 0x10103, 0);
    c.motion(2001, 400, 200, 1);
    c.motion(2001, 600, 200, 2);
    c.motion(2002, 600, 400, 2);
    EXPECT_NEAR(std::fabs(c.world.camera.angle), 45, 1e-3);
    EXPECT_NEAR(c.world.camera.zoom, (std::sqrt(2.0f) - 1) * 0.6f + 1, 1e-4);

}

// About the centre: only the view's angle turns, and the int data are not read.
TEST(CanvasTools, TurnAboutTheCentre)
{
    Canvas c;
    c.tool(6015, 1234, 5678, 90);
    test::onRender([&] { EXPECT_FLOAT_EQ(c.page->getCanvas()->getRotate(), 90); });
    EXPECT_EQ(c.current(), "FreeLineState");
}

// A saved drag opens where it was left: the file holds the drag's pointer events (kept, not
// sent) and its final canvas step, and only the step moves the canvas again.
TEST(CanvasTools, AnOpenedDragLandsWhereItWasLeft)
{
    Installed installed;
    test::Boards boards{false};
    boards.a->getGlobalProperty()->saveEventHistory = true;
    ToolEvent drag(EventType(1064), 0x3, 0, 0, 0, "", nullptr);
    boards.a->postToolEvent(&drag, -1);
    test::drain();
    for (auto m : {MotionEvent(MOTION_DOWN, 100, 100, 0, 0, 0), MotionEvent(MOTION_MOVE, 130, 140, 0, 0, 0),
                   MotionEvent(MOTION_UP, 130, 140, 0, 0, 0)})
        boards.a->sendMotionEvent(&m, -1);
    test::drain();
    auto origin = [](Brush2::BrushView& v) {
        std::pair<float, float> o;
        test::onRender([&] { v.getCurScene()->getCanvas()->canvasToView(0, 0, &o.first, &o.second); });
        return o;
    };
    const auto moved = origin(*boards.a);
    EXPECT_NEAR(moved.second, 40, 1e-3);
    const std::string path = "opened-drag.zuvi";
    int r = 0;
    test::onRender([&] { r = boards.a->saveFile(path); });
    ASSERT_EQ(r, 1);
    test::onRender([&] { r = boards.b->openProject(path, false); });
    test::drain();
    std::remove(path.c_str());
    const auto opened = origin(*boards.b);
    EXPECT_NEAR(opened.first, moved.first, 1e-3);
    EXPECT_NEAR(opened.second, moved.second, 1e-3);
}

// The gesture switches of 6032 install exactly the gestures they name in the view's real
// recognizer: with rotate alone only the default gesture is there and takes the first down;
// with translate the drag gesture keeps the sequence undecided.
TEST(CanvasTools, GestureSwitchesInstallTheirGestures)
{
    Canvas c;
    auto switches = [&](int bits) {
        ToolEvent e(EventType(6032), bits, 0, 0, 0, nullptr, nullptr);
        c.boards.a->postToolEvent(&e, -1);
        test::drain();
    };
    auto press = [&](int code, float x) {
        MotionEvent e(EventType(code), x, 100, 0, 0, 0);
        return c.boards.a->sendMotionEvent(&e, -1);
    };
    switches(0x100);
    EXPECT_EQ(press(2001, 100), 5);
    EXPECT_EQ(press(2003, 100), 5);
    switches(0x10);
    EXPECT_EQ(press(2001, 100), -2);
    EXPECT_EQ(press(2002, 110), 5);  // one finger moving: the drag fails, the default takes over
    press(2003, 110);
    test::drain();
}
