#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "TwoBoards.h"
#include "brush2/gesture/Recognizer.h"
#include "brush2/render/RenderThread.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::Recorder;

namespace {

// Keeps the callbacks it is given, and notices when two threads are inside it at once.
class FakeRecognizer : public Recognizer {
public:
    void addDefaultGesture(Plain, Motion move, Plain) override { defaultMove = move; }
    void addDrawGesture(Plain, Motion move, Plain) override { drawMove = move; }
    void addDragGesture(With<DragGesture::Context>, With<DragGesture::Context> move,
                        With<DragGesture::Context> end, int minimum) override
    {
        if (dragMove) return;  // installed already
        dragMove = move;
        dragEnd = end;
        dragMinimum = minimum;
    }
    void addScaleGesture(With<ScaleGesture::Context>, With<ScaleGesture::Context>,
                         With<ScaleGesture::Context>) override
    {
    }
    void addMultiFingerGesture(With<MultiFingerGesture::Context> b, With<MultiFingerGesture::Context> m,
                               With<MultiFingerGesture::Context> e) override
    {
        palmBegin = b;
        palmMove = m;
        palmEnd = e;
    }
    void removeDrawGesture() override { drawMove = nullptr; }
    void removeDragGesture() override { dragMove = nullptr; }
    void removeScaleGesture() override {}
    void removeRotateGesture() override {}
    void removeMultiFingerGesture() override {}
    void beginNewRecognizer() override { busy(); }
    int addPoint(MotionEvent) override
    {
        busy();
        if (onPoint) onPoint();
        return -2;
    }
    void busy()
    {
        if (inside.fetch_add(1) != 0) overlapped = true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        inside.fetch_sub(1);
    }
    Motion defaultMove, drawMove;
    With<DragGesture::Context> dragMove, dragEnd;
    With<MultiFingerGesture::Context> palmBegin, palmMove, palmEnd;
    std::function<void()> onPoint;  // what the gestures do with a point
    int dragMinimum = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};

FakeRecognizer* g_last = nullptr;

void enable(BrushView& v, int bits)
{
    ToolEvent e(LOCAL_GESTURE_ENABLE, bits, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&e, -1);
    drain();
}

// Board A with a fake recognizer and the drag gesture on.
struct DragBoard {
    struct Maker {
        Maker() { Recognizer::setMaker([](int) { return g_last = new FakeRecognizer(); }); }
        ~Maker() { Recognizer::setMaker({}); }
    } maker;
    Boards boards{false};
    BrushView& v = *boards.a;
    FakeRecognizer& r = (enable(v, 0x10), *g_last);
};

}  // namespace

TEST(Gestures, CallbacksBecomeCanvasAndEraserCommands)
{
    Recognizer::setMaker([](int) { return g_last = new FakeRecognizer(); });
    Boards boards(false, true, 1000, 500);
    BrushView& v = *boards.a;
    enable(v, 0x10 | 0x1 | 0x1000);
    ASSERT_NE(g_last, nullptr);
    FakeRecognizer& r = *g_last;
    EXPECT_EQ(r.dragMinimum, 3);  // with the pinch on, a drag takes three fingers
    MotionEvent m(MOTION_DOWN, 1, 1, 1, 0, 0);
    EXPECT_EQ(v.sendMotionEvent(&m, -1), -2);  // the recognizer's answer; nothing dispatched
    drain();
    EXPECT_TRUE(Recorder::get().of("uuid-A").empty());

    r.dragEnd(DragGesture::Context{100, 50});
    drain();
    auto moves = boards.channel->sentCode(1012);
    ASSERT_EQ(moves.size(), 1u);
    BrushProto::Event unit;
    unit.ParseFromString(moves[0].bytes);
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata1(), 1000);  // 100 px of 1000: 1000/10000
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata2(), 1000);

    Recorder::get().clear();
    const HandleValue<float> before = v.getContextProperty("uuid-A")->eraserWidth;
    r.palmBegin(MultiFingerGesture::Context{500, 250, 20, 1});
    r.palmMove(MultiFingerGesture::Context{520, 250, 50, 1});
    drain();
    EXPECT_FLOAT_EQ(v.getContextProperty("uuid-A")->eraserWidth.value,
                    0.04f);  // the palm's diameter, 40 of 1000
    r.palmEnd(MultiFingerGesture::Context{520, 250, 50, 1});
    drain();
    std::vector<int> codes;
    for (auto& s : Recorder::get().of("uuid-A")) codes.push_back(s.code);
    // eraser, press, move, release, the pen again (1045 goes to the page's settings, not a state)
    EXPECT_EQ(codes, (std::vector<int>{1009, 2001, 2002, 2003, 1002}));
    // the palm's width lasts only as long as the palm: the eraser's own comes back, handle and all
    const HandleValue<float> after = v.getContextProperty("uuid-A")->eraserWidth;
    EXPECT_EQ(after.handle, before.handle);
    EXPECT_FLOAT_EQ(after.value, before.value);
    Recognizer::setMaker({});
}

// A drag's pixels are cut toward zero before the view turns them into ten-thousandths of its size,
// and a large palm erases no wider than 96/1600 of the view, whatever its own width was before.
TEST(Gestures, DragCutsTowardZeroAndAPalmWidthIsCapped)
{
    Recognizer::setMaker([](int) { return g_last = new FakeRecognizer(); });
    Boards boards(false, true, 1000, 500);
    BrushView& v = *boards.a;
    enable(v, 0x10 | 0x1000);
    ASSERT_NE(g_last, nullptr);
    FakeRecognizer& r = *g_last;
    EXPECT_EQ(r.dragMinimum, 2);  // without the pinch two fingers drag

    r.dragEnd(DragGesture::Context{123.7f, -40.2f});
    drain();
    auto moves = boards.channel->sentCode(1012);
    ASSERT_EQ(moves.size(), 1u);
    BrushProto::Event unit;
    unit.ParseFromString(moves[0].bytes);
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata1(), 1230);  // 123 of 1000
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata2(), -800);  // -40 of 500

    const HandleValue<float> before = v.getContextProperty("uuid-A")->eraserWidth;
    r.palmBegin(MultiFingerGesture::Context{500, 250, 50, 3});
    drain();
    EXPECT_FLOAT_EQ(v.getContextProperty("uuid-A")->eraserWidth.value, 96.0f / 1600);  // not 160/1600
    r.palmEnd(MultiFingerGesture::Context{500, 250, 50, 3});
    drain();
    EXPECT_EQ(v.getContextProperty("uuid-A")->eraserWidth.handle, before.handle);
    EXPECT_FLOAT_EQ(v.getContextProperty("uuid-A")->eraserWidth.value, before.value);
    Recognizer::setMaker({});
}

// Two fingers panning when the drag is switched off: the pan its previews showed becomes the
// canvas step, sent once, and the rest of the touch moves nothing.
TEST(Gestures, DragSwitchedOffMidWayMakesItsPanFinal)
{
    Recognizer::setMaker([](int ppi) { return new Recognizer(ppi); });
    Boards boards(false, true, 1000, 500);
    BrushView& v = *boards.a;
    enable(v, 0x10);
    auto point = [&](EventType code, float x, int id) {
        MotionEvent m(code, x, 100, id, 0, 0);
        return v.sendMotionEvent(&m, -1);
    };
    point(MOTION_DOWN, 100, 2);
    point(MOTION_DOWN, 200, 3);
    EXPECT_EQ(point(MOTION_MOVE, 110, 2), 1);
    point(MOTION_MOVE, 210, 3);
    point(MOTION_MOVE, 310, 3);
    drain();
    EXPECT_TRUE(boards.channel->sentCode(1012).empty());  // previews only
    enable(v, 0);
    point(MOTION_MOVE, 410, 3);
    point(MOTION_UP, 410, 3);
    point(MOTION_UP, 110, 2);
    drain();
    auto moves = boards.channel->sentCode(1012);
    ASSERT_EQ(moves.size(), 1u);
    BrushProto::Event unit;
    unit.ParseFromString(moves[0].bytes);
    EXPECT_EQ(unit.GetExtension(BrushProto::toolEvent).intdata1(), 550);  // 55 px of 1000
    Recognizer::setMaker({});
}

// The host's thread feeds the recognizer while the render thread rebuilds it.
TEST(Gestures, FeedingAndRebuildingNeverOverlap)
{
    DragBoard board;
    BrushView& v = board.v;
    std::atomic<bool> stop{false};
    std::thread host([&] {
        while (!stop) {
            MotionEvent m(MOTION_MOVE, 1, 1, 1, 0, 0);
            v.sendMotionEvent(&m, -1);
        }
    });
    for (int i = 0; i < 200; ++i) test::onRender([&] { v.initGesture(); });
    stop = true;
    host.join();
    EXPECT_FALSE(board.r.overlapped);
}

// The host's thread reads the gesture switches for every pointer while the switch command sets
// them on the render thread.
TEST(Gestures, SwitchesChangeWhileThePointerFeeds)
{
    DragBoard board;
    BrushView& v = board.v;
    std::atomic<bool> stop{false};
    std::thread host([&] {
        while (!stop) {
            MotionEvent m(MOTION_MOVE, 1, 1, 1, 0, 0);
            v.sendMotionEvent(&m, -1);
        }
    });
    for (int i = 0; i < 100; ++i) enable(v, i % 2 ? 0x10 : 0x10 | 0x1000);
    stop = true;
    host.join();
    EXPECT_FALSE(board.r.overlapped);
}

// A pointer whose gesture posts to a full render queue while a gesture switch waits to run:
// the host's thread must not wait for room holding the recognizer the switch rebuilds.
TEST(Gestures, AFullRenderQueueStopsNeitherTheFeedNorTheSwitch)
{
    DragBoard board;
    BrushView& v = board.v;
    FakeRecognizer& r = board.r;
    RenderThread* rt = RenderThread::get();
    std::promise<void> held, release;
    std::shared_future<void> released = release.get_future().share();
    rt->post([&held, released] {
        held.set_value();
        released.wait();
    });
    held.get_future().wait();
    ToolEvent e(LOCAL_GESTURE_ENABLE, 0x10, 0, 0, 0, nullptr, nullptr);
    v.postToolEvent(&e, -1);  // the switch waits first in the queue
    std::thread filler([rt] {
        while (rt->queueSize() < static_cast<int>(RenderThread::kProducerMark)) rt->post([] {});
    });
    filler.join();
    std::atomic<bool> feeding{false};
    r.onPoint = [&] {
        feeding = true;
        for (int i = 0; i < 8; ++i) r.dragMove(DragGesture::Context{10, 10});
    };
    std::promise<void> fedDone;
    std::future<void> fed = fedDone.get_future();
    std::thread host([&] {
        MotionEvent m(MOTION_MOVE, 1, 1, 1, 0, 0);
        v.sendMotionEvent(&m, -1);
        fedDone.set_value();
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!feeding && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_TRUE(feeding);
    release.set_value();
    const bool finished = fed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished) {
        ADD_FAILURE() << "the host's thread and the render thread wait for each other";
        rt->stop();  // lets the waiting post go, and with it the lock
        rt->start();
    }
    host.join();
    r.onPoint = nullptr;
    drain();
}
