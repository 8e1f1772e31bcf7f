#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTest>
#include <QTouchEvent>
#include <chrono>
#include <cmath>
#include <future>

#include "SdkFixture.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/gesture/Recognizer.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/LineShape.h"
#include "sdk/BrushV2Window.h"

// Touch input reaches the whiteboard through the real window and view under X: the window is
// 300 x 200 points at a backing scale of 2, so the view sees 600 x 400 pixels.

namespace {

QPointingDevice* touchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// The real recognizer, noting what its pinch reports before the view's callbacks get it.
class NotingRecognizer : public Brush2::Recognizer {
public:
    explicit NotingRecognizer(int ppi) : Recognizer(ppi) {}
    void addScaleGesture(With<Brush2::ScaleGesture::Context> begin, With<Brush2::ScaleGesture::Context> move,
                         With<Brush2::ScaleGesture::Context> end) override
    {
        auto note = [](With<Brush2::ScaleGesture::Context> next) {
            return [next](Brush2::ScaleGesture::Context c) {
                pinch.push_back(c);
                if (next) next(c);
            };
        };
        Recognizer::addScaleGesture(note(begin), note(move), note(end));
    }
    static inline std::vector<Brush2::ScaleGesture::Context> pinch;
};

class TouchTest : public SdkFixture {
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        NotingRecognizer::pinch.clear();
        Brush2::Recognizer::setMaker([](int ppi) { return new NotingRecognizer(ppi); });
        view = RecordingView::make(nextBusinessId());
        ASSERT_NE(view, nullptr);
        window = new BrushV2Window(QRect(0, 0, 300, 200), parent.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(window->bindView(view));
        // The first binding of a process sets up the driver: seconds on a loaded machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
        board = dynamic_cast<Brush2::BrushView*>(view->nativeView());
        ASSERT_NE(board, nullptr);
        // The pen, and the gestures a touch board runs with: drawing and the pinch.
        view->postToolEvent(BrushToolEvent(1002));
        view->postToolEvent(BrushToolEvent(6032, 0x10000 | 0x1));
        settle();
        view->posted.clear();
    }
    void TearDown() override
    {
        window->unbindView();
        window->destory();
        EXPECT_TRUE(view->destroy());
        Brush2::Recognizer::setMaker({});
        SdkFixture::TearDown();
    }
    // Everything posted so far has run on the render thread.
    static void settle()
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        Brush2::RenderThread::get()->post([done] { done->set_value(); });
        ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    std::vector<std::shared_ptr<Brush2::Shape>> shapes() { return *board->getCurScene()->getShapes(); }
    Brush2::LineShape* stroke(size_t i) { return dynamic_cast<Brush2::LineShape*>(shapes().at(i).get()); }
    void draw(QPoint from, int steps)
    {
        QTest::touchEvent(window, touchScreen()).press(5, from);
        for (int i = 1; i <= steps; ++i) QTest::touchEvent(window, touchScreen()).move(5, from + QPoint(10 * i, 5 * i));
    }

    std::shared_ptr<RecordingView> view;
    BrushV2Window* window = nullptr;
    Brush2::BrushView* board = nullptr;
};

// Each contact keeps one small pointer id while it is down (1 is never handed out); positions
// are window pixels; a contact that does not move posts nothing.
TEST_F(TouchTest, ContactsBecomePointerEventsWithTheirOwnIds)
{
    QTest::touchEvent(window, touchScreen()).press(70, QPoint(10, 20));
    QTest::touchEvent(window, touchScreen()).stationary(70).press(71, QPoint(30, 40));
    QTest::touchEvent(window, touchScreen()).move(70, QPoint(11, 21)).move(71, QPoint(31, 41));
    QTest::touchEvent(window, touchScreen()).release(70, QPoint(12, 22)).stationary(71);
    QTest::touchEvent(window, touchScreen()).press(72, QPoint(50, 60)).stationary(71);
    QTest::touchEvent(window, touchScreen()).release(72, QPoint(50, 60)).release(71, QPoint(31, 41));
    const struct {
        uint64_t type;
        int pointId;
        float x, y;
    } expected[] = {{2001, 0, 20, 40},  {2001, 2, 60, 80},  {2002, 0, 22, 42}, {2002, 2, 62, 82},
                    {2003, 0, 24, 44},  {2001, 0, 100, 120}, {2003, 2, 62, 82}, {2003, 0, 100, 120}};
    ASSERT_EQ(view->posted.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->posted[i].eventType, expected[i].type);
        EXPECT_EQ(view->posted[i].pointId, expected[i].pointId);
        EXPECT_FLOAT_EQ(view->posted[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(view->posted[i].y, expected[i].y);
    }
    EXPECT_EQ(window->touchCount(), 0);
    // The system's mouse copy of a touch is not taken twice.
    QMouseEvent copy(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, Qt::MouseEventSynthesizedBySystem,
                     touchScreen());
    QApplication::sendEvent(window, &copy);
    EXPECT_EQ(view->posted.size(), std::size(expected));
}

// Two fingers spreading are a pinch about their start midpoint, and the canvas zooms there.
TEST_F(TouchTest, TwoFingersSpreadingZoomAboutTheirMidpoint)
{
    Brush2::BrushCanvas* canvas = board->getCurScene()->getCanvas();
    float cx = 0, cy = 0;
    ASSERT_TRUE(canvas->viewToCanvas(300, 200, &cx, &cy));
    // 200 pixels are 100 points: far less than the 100 mm at which two fingers count as two
    // hands drawing, once the millimetres are measured in the pixels the events carry.
    const QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_GT(s->physicalSize().width(), 0);
    EXPECT_FLOAT_EQ(board->getDevicePPI(),
                    static_cast<float>(s->size().width() / s->physicalSize().width() * 25.4f * 2));
    const float scaleBefore = canvas->getScaleX();

    QTest::touchEvent(window, touchScreen()).press(1, QPoint(100, 100)).press(2, QPoint(200, 100));
    QTest::touchEvent(window, touchScreen()).move(1, QPoint(98, 100)).move(2, QPoint(202, 100));
    QTest::touchEvent(window, touchScreen()).move(1, QPoint(50, 100)).move(2, QPoint(250, 100));
    QTest::touchEvent(window, touchScreen()).release(1, QPoint(50, 100)).release(2, QPoint(250, 100));
    settle();

    auto& seen = NotingRecognizer::pinch;
    ASSERT_GE(seen.size(), 3u);  // start, at least one update, end
    EXPECT_FLOAT_EQ(seen.front().anchorX, 300);
    EXPECT_FLOAT_EQ(seen.front().anchorY, 200);
    EXPECT_FLOAT_EQ(seen.front().startDistance, 208);  // the pixels apart when the pinch began
    const float factor = (400.0f / 208 - 1) * 0.6f + 1;
    EXPECT_NEAR(seen.back().scale, factor, 1e-4);
    EXPECT_TRUE(shapes().empty());  // no finger drew

    EXPECT_NEAR(canvas->getScaleX() / scaleBefore, factor, 1e-3);
    float vx = 0, vy = 0;
    ASSERT_TRUE(canvas->canvasToView(cx, cy, &vx, &vy));
    EXPECT_NEAR(vx, 300, 1.5);
    EXPECT_NEAR(vy, 200, 1.5);
}

TEST_F(TouchTest, OneFingerDrawsAStroke)
{
    draw(QPoint(50, 50), 4);
    QTest::touchEvent(window, touchScreen()).release(5, QPoint(90, 70));
    settle();
    ASSERT_EQ(shapes().size(), 1u);
    ASSERT_NE(stroke(0), nullptr);
    EXPECT_TRUE(stroke(0)->getIsClose());
    EXPECT_GE(stroke(0)->getPoints()->size(), 5u);
    EXPECT_TRUE(NotingRecognizer::pinch.empty());
}

// A sequence the system takes away ends where the finger was last seen: the stroke is closed,
// and the next touch starts a stroke of its own instead of going on with it.
TEST_F(TouchTest, ACancelLeavesNoStrokeOpen)
{
    draw(QPoint(50, 50), 4);
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
    QApplication::sendEvent(window, &cancel);
    EXPECT_EQ(window->touchCount(), 0);
    ASSERT_FALSE(view->posted.empty());
    EXPECT_EQ(view->posted.back().eventType, 2003u);
    EXPECT_FLOAT_EQ(view->posted.back().x, 180);  // the last move, (90, 70) in points
    EXPECT_FLOAT_EQ(view->posted.back().y, 140);
    settle();
    ASSERT_EQ(shapes().size(), 1u);
    ASSERT_NE(stroke(0), nullptr);
    EXPECT_TRUE(stroke(0)->getIsClose());
    const size_t kept = stroke(0)->getPoints()->size();

    draw(QPoint(50, 150), 4);
    QTest::touchEvent(window, touchScreen()).release(5, QPoint(90, 170));
    settle();
    ASSERT_EQ(shapes().size(), 2u);
    EXPECT_EQ(stroke(0)->getPoints()->size(), kept);
    ASSERT_NE(stroke(1), nullptr);
    EXPECT_TRUE(stroke(1)->getIsClose());
}

}  // namespace
