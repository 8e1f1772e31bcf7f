/*
 * Drives a board's view through its calls and checks what comes out: log lines, query answers,
 * queued tasks, camera calls and page flags. Each test builds its own Boards and works on board a,
 * either posting a command and draining before it looks, or running the work through onRender. For
 * the page slide, a builder hands the view a world whose camera writes into one shared list, so
 * clips, shifts and drawn frames are compared in order.
 */
#include <gtest/gtest.h>

#include "../drawing/LogCapture.h"
#include "../fakes/RecordingGraphics.h"
#include "TwoBoards.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/Shape.h"
#include "brush2/property/BrushProperty.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::onRender;

namespace {

// A camera and world that keep every call as text.
struct Calls {
    std::vector<std::string> list;
};

// Rotations, scales and post-transforms leave no entry, so an expected list holds only clips,
// translations and resets.
class TextCamera : public gfx::Camera {
public:
    explicit TextCamera(Calls& c) : calls(c) {}
    void setScissor(float l, float t, float r, float b) override
    {
        // %g prints whole floats without decimals, which is why the expected text reads 300 and
        // not 300.000000.
        calls.list.push_back(test::fmt("scissor(%g,%g,%g,%g)", l, t, r, b));
    }
    void resetScissor() override { calls.list.push_back("resetScissor"); }
    void translate(float x, float y) override { calls.list.push_back(test::fmt("translate(%g,%g)", x, y)); }
    void rotate(float, float, float) override {}
    void scale(float, float, float, float) override {}
    void postTranslate(float, float) override {}
    void postScale(float, float, float, float) override {}
    void resetModel() override { calls.list.push_back("resetModel"); }
    Calls& calls;
};

class TextWorld : public test::TextureWorld {
public:
    TextWorld() : camera(calls) {}
    gfx::Camera* getMainCamera() override { return &camera; }
    void updateFrame() override { calls.list.push_back("frame"); }
    // Declared before the camera, which keeps a reference to it, so it is constructed first and
    // destroyed last.
    Calls calls;
    TextCamera camera;
};

// Borrows the world: the pointer must stay good for as long as the view may ask for it.
class WorldBuilder : public test::NullGraphicsBuilder {
public:
    explicit WorldBuilder(gfx::IWorld* w) : world(w) {}
    gfx::IWorld* getWorld() override { return world; }
    gfx::IWorld* world;
};

}  // namespace

TEST(BrushViewFrame, DevicePpiLine)
{
    Boards boards(false);
    test::LogCapture log;
    boards.a->setDevicePPI(118);
    // 10 px at 118 px per inch is 10 / 118 * 25.4 = 2.152542 mm.
    EXPECT_TRUE(log.has("setDevicePPI 10px=2.152542mm"));
    EXPECT_FLOAT_EQ(boards.a->getDevicePPI(), 118);
}

// The local commands write what they were given, before acting on it.
TEST(BrushViewFrame, LocalCommandsLogWhatTheyReceived)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    test::LogCapture log;
    // The bits of 0x10011 match the three gestures logged as true: 0x10 is the drag, 0x1 the
    // pinch, and 0x10000 is left for drawing. For 6002 a first integer of 1 is logged as isSend =
    // false. The replay opened by 5003 is closed by 5004 in the next row.
    const struct {
        int code, i1;
        const char* text;
        const char* line;
    } cases[] = {
        {6038, 0, "asset://texture/e.png",
         "EventLog BrushView::triggerEvent LOCAL_SET_ERASER_ICON asset://texture/e.png"},
        {6032, 0x10011, "",
         "LOCAL_GESTURE_ENABLE gesture : EnableDraw = true, EnableMultiFinger = false, EnableRotate = false, "
         "EnableTranslate = true, EnableScale = true"},
        {6001, 0, "/no-such-folder/h.zuvi", "EventLog BrushView::triggerEvent saveFile /no-such-folder/h.zuvi"},
        {6002, 1, "/no-such-folder/h.zuvi",
         "EventLog BrushView::triggerEvent openProject /no-such-folder/h.zuvi, isSend = false"},
        {5003, 0, "", "recv NET_EVENT_HISTORY_BEGIN"},
        {5004, 0, "", "recv NET_EVENT_HISTORY_END"},
    };
    for (const auto& c : cases) {
        ToolEvent e(EventType(c.code), c.i1, 0, 0, 0, c.text, nullptr);
        v.postToolEvent(&e, -1);
        drain();
        EXPECT_TRUE(log.has(c.line)) << c.code;
    }
}

// 1033 answers the local user's pen property: handle in intData1, value in floatData1.
TEST(BrushViewFrame, PropertyQuery)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    BrushProperty* p = v.getContextProperty("uuid-A");
    p->normalWidth = {3, 0.25f};
    p->magicWidth = {-1, 0.5f};
    p->eraserWidth = {6, 0.75f};
    p->normalColor = {4, 0xFF0000FFu};
    p->magicParticleColor = {9, 0x00FF00u};
    // Several ids can share one property: 1001 and 3002 both read normalWidth, 1002 and 1003 both
    // read magicWidth. The last four ids match no property set above and must answer zero for both
    // handle and value.
    struct Case {
        int id, handle;
        // Colours travel as floats too, and a float this large moves in steps of 256: 0xFF0000FF
        // (4278190335) becomes 4278190336. The expected value goes through the same cast, so it is
        // rounded alike.
        float value;
    } cases[] = {
        {1001, 3, 0.25f}, {3002, 3, 0.25f}, {1002, -1, 0.5f}, {1003, -1, 0.5f}, {1006, 6, 0.75f},
        {2001, 4, static_cast<float>(0xFF0000FFu)}, {2004, 9, static_cast<float>(0x00FF00u)},
        {1005, 0, 0}, {1000, 0, 0}, {9999, 0, 0}, {-5, 0, 0},
    };
    onRender([&] {
        for (const Case& c : cases) {
            ToolEvent q(EventType(1033), c.id, 0, 0, 0, nullptr, nullptr);
            BrushResult r = v.triggerEventObtainReslut(&q, -1);
            EXPECT_EQ(r.intData1, c.handle) << c.id;
            EXPECT_FLOAT_EQ(r.floatData1, c.value) << c.id;
        }
        // Same code, but a plain Event carries no property id, so the answer keeps a zero handle.
        Event notTool(EventType(1033));
        EXPECT_EQ(v.triggerEventObtainReslut(&notTool, -1).intData1, 0);
    });
}

// The frame queue is drained at the start of every drawn frame, oldest first, but not while a
// history replay is being received.
TEST(BrushViewFrame, FrameQueueDrainsInDrawnFrames)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    std::vector<int> ran;
    // Each task copies its number but refers to ran, which must therefore outlive the queue's last
    // run.
    for (int i = 1; i <= 3; ++i) v.getTaskQueue()->push([&ran, i] { ran.push_back(i); });
    ToolEvent begin(NET_EVENT_HISTORY_BEGIN, 0, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&begin, -1);
    // The begin command has to be handled before the draw, or the draw could still empty the
    // queue.
    drain();
    onRender([&] { v.draw(0); });
    EXPECT_TRUE(ran.empty());
    ToolEvent end(NET_EVENT_HISTORY_END, 0, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&end, -1);
    drain();
    onRender([&] { v.draw(0); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v.getTaskQueue()->size(), 0);
}

// The page slide on an 800 x 600 view: what the main camera is told, frame by frame.
TEST(BrushViewFrame, PageSlide)
{
    TextWorld world;  // outlives the view, which the fixture ends
    Boards boards(false);
    BrushView& v = *boards.a;
    using ms = std::chrono::milliseconds;
    // A slide lasts 200 ms over the view's 600 px. From 1 to 2 at 100 ms the shift is 600 * 100 /
    // 200 = 300, so the two pages meet at 300. From 3 to 2 at 50 ms it is 150: the page being left
    // sits at 150 and the arriving one at 150 - 600 = -450, clipped to the 150 px it covers.
    struct Case {
        int from, to, at;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 2, 100, {"scissor(0,0,800,300)", "translate(0,-300)", "frame", "scissor(0,300,800,600)",
                     "translate(0,300)", "frame"}},
        {3, 2, 50, {"resetScissor", "translate(0,150)", "frame", "scissor(0,0,800,150)", "translate(0,-450)",
                    "frame"}},
    };
    onRender([&] {
        v.setGraphicsBuilder(new WorldBuilder(&world));
        v.updateViewSize(800, 600, 1);
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.addPage(3, EVENT_SOURCE_LOCAL);
        for (const Case& c : cases) {
            // The first jump is made without a slide and only sets the starting page; the second
            // starts the slide under test.
            v.gotoPage(c.from, false, EVENT_SOURCE_LOCAL);
            v.gotoPage(c.to, true, EVENT_SOURCE_LOCAL);
            // Drops whatever the page changes logged, leaving just the calls of one animation
            // step.
            world.calls.list.clear();
            // The time is passed in, counted from the slide's own start, so the result doesn't
            // depend on how fast the test runs.
            EXPECT_TRUE(v.doPageAnimation(v.getPageAnimStart() + ms(c.at)));
            EXPECT_EQ(world.calls.list, c.calls) << c.from << "->" << c.to;
            EXPECT_TRUE(v.getPage(c.to)->getVisible());
            EXPECT_FALSE(v.getPage(c.from)->getVisible());
        }
        // At 200 ms or later the slide ends and the frame is drawn normally.
        world.calls.list.clear();
        EXPECT_FALSE(v.doPageAnimation(v.getPageAnimStart() + ms(201)));
        EXPECT_FALSE(v.isPageAnimating());
        // No "frame" entry here: the last step only undoes the clip and the shift and leaves the
        // drawing to the caller.
        EXPECT_EQ(world.calls.list, (std::vector<std::string>{"resetScissor", "resetModel"}));
        EXPECT_FALSE(v.getPage(3)->getVisible());
        EXPECT_TRUE(v.getPage(2)->getVisible());
    });
}

// Without a world the slide draws nothing of its own.
TEST(BrushViewFrame, PageSlideWithoutAWorld)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    onRender([&] {
        v.addPage(2, EVENT_SOURCE_LOCAL);
        v.gotoPage(2, true, EVENT_SOURCE_LOCAL);
        EXPECT_FALSE(v.doPageAnimation(v.getPageAnimStart() + std::chrono::milliseconds(10)));
        // Here false means that nothing was drawn, not that the slide is over.
        EXPECT_TRUE(v.isPageAnimating());
    });
}

// The page flags follow every add and remove, also after the list was changed directly.
TEST(BrushViewFrame, PageFlagsFollowAddsAndRemoves)
{
    Boards boards(false);
    onRender([&] {
        Scene* page = boards.a->getCurScene();
        BrushContext* me = page->getLocalContext();
        auto background = std::make_shared<Shape>(me);
        background->setShapeType(1004);
        background->setEnableClean(false);
        auto stroke = std::make_shared<Shape>(me);
        // The flags are expected after each step. The background alone leaves both off and a
        // stroke turns both on. The stroke is added twice but removed once, and that single
        // removal must already turn them off.
        struct Step {
            std::shared_ptr<Shape> shape;
            bool add;
            bool clean, erase;
        } steps[] = {
            {background, true, false, false}, {stroke, true, true, true}, {stroke, true, true, true},
            {stroke, false, false, false},    {background, false, false, false}, {stroke, true, true, true},
        };
        for (const Step& s : steps) {
            if (s.add)
                page->addShape(s.shape, false);
            else
                page->removeShape(s.shape);
            // s refers to the array element itself, so the subtraction gives the index of the
            // failing step.
            EXPECT_EQ(page->getEnableClean(), s.clean) << (&s - steps);
            EXPECT_EQ(page->getEnableEraser(), s.erase) << (&s - steps);
        }
        // The stroke leaves without removeShape while both flags are still on. Adding the
        // background must work them out from the present list, since a running count would still
        // include the stroke.
        page->getShapes()->clear();  // changed behind the page's back
        page->addShape(background, false);
        EXPECT_FALSE(page->getEnableClean());
        EXPECT_FALSE(page->getEnableEraser());
    });
}
