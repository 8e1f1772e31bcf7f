#include "../fakes/RecordingGraphics.h"
#include "brush2/BrushView.h"
#include <QMouseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>
#include <future>
#include <thread>

#include "BrushShape.pb.h"
#include "SdkFixture.h"
#include "brush2/IBrushView.h"
#include "brush2/Scene.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/shape/Shape.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/render/RenderThread.h"
#include "sdk/BrushV2Window.h"
#include "sdk/DisplayLink.h"

namespace {

class WindowTest : public SdkFixture {
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        view = RecordingView::make(nextBusinessId());
        ASSERT_NE(view, nullptr);
        window = new BrushV2Window(QRect(0, 0, 300, 200), parent.get());
        window->show();
    }
    void TearDown() override
    {
        window->unbindView();
        window->destory();
        EXPECT_TRUE(view->destroy());
        SdkFixture::TearDown();
    }
    std::shared_ptr<RecordingView> view;
    BrushV2Window* window = nullptr;
};

TEST_F(WindowTest, BindsOnceAndOnlyInAWidgetTree)
{
    ASSERT_TRUE(window->bindView(view));
    EXPECT_TRUE(view->isBindWindow());
    EXPECT_EQ(view->getViewWidth(), 300);
    EXPECT_EQ(window->impl()->getWidth(), 600);
    auto other = RecordingView::make(nextBusinessId());
    EXPECT_FALSE(window->bindView(other));
    EXPECT_EQ(window->lastError(), "当前窗口已经绑定 view 对象");
    EXPECT_EQ(window->getBindView(), view);
    EXPECT_FALSE(other->isBindWindow());

    BrushV2Window orphan(QRect(0, 0, 10, 10));
    EXPECT_FALSE(orphan.bindView(other));
    EXPECT_EQ(orphan.lastError(), "当前窗未添加到视图树");
    EXPECT_FALSE(other->isBindWindow());
    EXPECT_TRUE(other->destroy());

    window->unbindView();
    EXPECT_FALSE(view->isBindWindow());
    EXPECT_FALSE(view->nativeView()->isBinding());
    window->unbindView();  // unbound already: nothing happens
}

// The render thread draws one binding: a second window is refused while the first holds it, and
// what that second window does after leaves the first board bound; once the first lets go the
// second binds.
TEST_F(WindowTest, ASecondWindowIsRefusedWhileAnotherHoldsTheBinding)
{
    ASSERT_TRUE(window->bindView(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
    auto other = RecordingView::make(nextBusinessId());
    ASSERT_NE(other, nullptr);
    auto* second = new BrushV2Window(QRect(0, 0, 200, 100), parent.get());
    second->show();
    EXPECT_FALSE(second->bindView(other));
    EXPECT_EQ(second->lastError(), "另一个窗口已经绑定 view 对象");
    EXPECT_FALSE(second->isBindView());
    second->unbindView();
    EXPECT_TRUE(view->nativeView()->isBinding());
    EXPECT_TRUE(window->isBindView());
    EXPECT_NE(Brush2::RenderThread::get()->contextState(), Brush2::RenderContext::STATE_NONE);

    window->unbindView();
    ASSERT_TRUE(second->bindView(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->nativeView()->isBinding(); }, 30000));
    EXPECT_FALSE(window->bindView(view));  // now the second holds it
    second->unbindView();
    EXPECT_FALSE(other->nativeView()->isBinding());
    second->destory();
    delete second;
    EXPECT_TRUE(other->destroy());
}

TEST_F(WindowTest, DestroyWhileBoundKeepsTheView)
{
    ASSERT_TRUE(window->bindView(view));
    EXPECT_FALSE(view->destroy());
    EXPECT_EQ(view->lastError(), "未解除绑定");
    EXPECT_FALSE(view->isDestroyed());
    EXPECT_NE(view->nativeView(), nullptr);
    window->unbindView();
    EXPECT_TRUE(view->destroy());
    // The business id is free again.
    auto again = BrushV2View::create("local-uuid", view->businessId(), true, 1800, 1000);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->destroy());
}

// Closing a top-level destroys the native windows of its widgets at once; a board bound a moment
// before is still having its engine made on that window by the render thread.
TEST_F(WindowTest, ClosingTheTopLevelRightAfterBindingReleasesTheEngineFirst)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto top = std::make_unique<QWidget>();
        top->resize(400, 300);
        auto* board = new BrushV2Window(QRect(0, 0, 300, 200), top.get());
        top->show();
        ASSERT_TRUE(board->bindView(view));
        ASSERT_NE(top->windowHandle(), nullptr);
        top->windowHandle()->close();
        EXPECT_FALSE(board->isBindView());
        EXPECT_FALSE(view->isBindWindow());
        board->unbindView();
        board->destory();
        top.reset();
    }
}

// A render thread busy past the unbind's first wait (a large late-join snapshot opening): the
// window and the view stay until the destroy task has run, which reads both.
TEST_F(WindowTest, UnbindingWaitsForABusyRenderThreadToReleaseTheEngine)
{
    auto* board = new BrushV2Window(QRect(0, 0, 300, 200), parent.get());
    board->show();
    ASSERT_TRUE(board->bindView(view));
    // The first binding of a process sets up the driver: seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
    Brush2::RenderThread::get()->post([] { std::this_thread::sleep_for(std::chrono::milliseconds(6500)); });
    board->unbindView();
    EXPECT_FALSE(view->nativeView()->isBinding());
    EXPECT_EQ(Brush2::RenderThread::get()->contextState(), 0);
    board->destory();
    delete board;
}

// Destroying a view while the render thread is busy past the first wait: its detach task holds
// the core view, which must not be freed before the task has run.
TEST_F(WindowTest, DestroyingAViewWaitsForABusyRenderThreadToDetachItsAdapters)
{
    std::shared_ptr<RecordingView> other = RecordingView::make(nextBusinessId());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(window->bindView(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->nativeView()->isBinding(); }, 30000));
    window->unbindView();
    ASSERT_TRUE(Brush2::RenderThread::get()->isRunning());
    auto busyDone = std::make_shared<std::atomic<bool>>(false);
    Brush2::RenderThread::get()->post([busyDone] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10500));
        *busyDone = true;
    });
    EXPECT_TRUE(other->destroy());
    EXPECT_TRUE(*busyDone);
    // Whatever the destroy left queued has run before the test ends.
    EXPECT_TRUE(Brush2::RenderThread::get()->runAndWait([] {}));
}

TEST_F(WindowTest, MaskLayerFolderReachesTheFolderManager)
{
    view->setMaskLayerImageDir("/srv/masks/");
    EXPECT_EQ(Brush2::BrushFileManager::getInstance()->getMaskLayerImageDir(), "/srv/masks/");
}

TEST_F(WindowTest, QueriesWithoutAWindowAnswerZeros)
{
    BrushResultValue result = view->sendEventObtainReslut(BrushToolEvent(1033, 1001));
    EXPECT_EQ(result.intData1, 0);
    EXPECT_FLOAT_EQ(result.floatData1, 0.0f);
    EXPECT_FALSE(result.userData.has_value());
}

TEST_F(WindowTest, QueriesCarryTheToolData)
{
    ASSERT_TRUE(window->bindView(view));
    // The first binding of a process sets up the driver: seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
    const std::string path = QDir::temp().filePath("sdk-query-history.bin").toStdString();
    // Saving the history answers through the query path and needs the file name it carries.
    BrushResultValue result = view->sendEventObtainReslut(BrushToolEvent(6001, 0, 0, 0, 0, path));
    EXPECT_EQ(result.intData1, 1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
}

TEST_F(WindowTest, AQueryWhileTheRenderThreadIsStuckAnswersBusyInsteadOfWaiting)
{
    ASSERT_TRUE(window->bindView(view));
    // The first binding of a process sets up the driver: seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
    // A frame that does not end (a peer's curve once drew for minutes).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Brush2::RenderThread::get()->post([released] { released.wait(); });
    const BrushResultValue stuck = view->sendEventObtainReslut(BrushToolEvent(1033, 1001));
    EXPECT_TRUE(stuck.busy);
    release.set_value();
    const BrushResultValue after = view->sendEventObtainReslut(BrushToolEvent(1033, 1001));
    EXPECT_FALSE(after.busy);
}

TEST_F(WindowTest, ACommandResultComesBackWithTheCallersData)
{
    ASSERT_TRUE(window->bindView(view));
    const std::string path = QDir::temp().filePath("sdk-callback-history.bin").toStdString();
    auto got = std::make_shared<std::promise<BrushResultValue>>();
    std::future<BrushResultValue> result = got->get_future();
    view->postToolEvent(BrushToolEvent(6001, 0, 0, 0, 0, path), std::string("caller-7"),
                        [got](const BrushResultValue& value) { got->set_value(value); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    BrushResultValue value = result.get();
    EXPECT_EQ(value.intData1, 1);
    EXPECT_EQ(std::any_cast<std::string>(value.userData), "caller-7");
    EXPECT_TRUE(value.str.empty());
}

// The page data query answers with text: it reaches the host as the result's str.
TEST_F(WindowTest, PageDataComesBackAsTheResultText)
{
    ASSERT_TRUE(window->bindView(view));
    auto got = std::make_shared<std::promise<BrushResultValue>>();
    std::future<BrushResultValue> result = got->get_future();
    view->postToolEvent(BrushToolEvent(1022), std::string("caller-8"),
                        [got](const BrushResultValue& value) { got->set_value(value); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    BrushResultValue value = result.get();
    EXPECT_EQ(value.str, R"({"data":[]})");
    EXPECT_EQ(std::any_cast<std::string>(value.userData), "caller-8");
}

// A view made while the render kit's factory is installed draws through a builder of its own.
TEST_F(WindowTest, NewViewsTakeTheirBuilderFromTheInstalledFactory)
{
    static test::CallLog log;  // the core view may go after this test: its builder logs into it
    std::vector<effects::IBrushGraphicsBuilder*> made;
    SketchSdk::get()->setGraphicsBuilderFactory([&] {
        made.push_back(new test::RecordingBuilder(log));
        return made.back();
    });
    auto drawn = BrushV2View::create("drawn", 71, true, 1800, 1000);
    SketchSdk::get()->setGraphicsBuilderFactory(nullptr);
    auto plain = BrushV2View::create("plain", 72, true, 1800, 1000);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(made.size(), 1u);
    auto* core = dynamic_cast<Brush2::BrushView*>(drawn->nativeView());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->getGraphicsBuilder(), made[0]);
    EXPECT_NE(core->getWorld(), nullptr);
    EXPECT_EQ(dynamic_cast<Brush2::BrushView*>(plain->nativeView())->getGraphicsBuilder(), nullptr);
    EXPECT_TRUE(drawn->destroy());
    EXPECT_TRUE(plain->destroy());
}

TEST_F(WindowTest, ABusinessIdInUseGivesNoView)
{
    EXPECT_EQ(BrushV2View::create("other", view->businessId(), true, 100, 100), nullptr);
    EXPECT_FALSE(view->isDestroyed());
}

TEST_F(WindowTest, ManualTicksRequestFramesAndPollTheCursorEveryThirdTick)
{
    ASSERT_TRUE(window->bindView(view));
    EXPECT_TRUE(window->isRunning());
    window->onPause();  // only manual ticks from here on
    EXPECT_FALSE(window->displayLink()->isRunning());
    const int before = window->frameRequests();
    // Find the start of a three-tick round: the poll that applies a new cursor.
    window->impl()->setCursor(6);
    int ticks = 0;
    while (window->activeCursorType() != 6 && ticks < 3) {
        window->displayLink()->tickNow();
        ++ticks;
        QApplication::processEvents();
    }
    ASSERT_EQ(window->activeCursorType(), 6);
    window->impl()->setCursor(9);
    for (int i = 0; i < 2; ++i) {
        window->displayLink()->tickNow();
        QApplication::processEvents();
        EXPECT_EQ(window->activeCursorType(), 6) << "tick " << i;
    }
    window->displayLink()->tickNow();
    QApplication::processEvents();
    EXPECT_EQ(window->activeCursorType(), 9);
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(window->frameRequests(), before + ticks + 3);
}

TEST_F(WindowTest, CoreCursorTypesMapToTheTable)
{
    const struct {
        int type;
        Qt::CursorShape shape;
    } rows[] = {{1, Qt::PointingHandCursor}, {2, Qt::PointingHandCursor}, {3, Qt::PointingHandCursor},
                {4, Qt::PointingHandCursor}, {5, Qt::CrossCursor}, {6, Qt::ClosedHandCursor},
                {7, Qt::BitmapCursor}, {8, Qt::BitmapCursor}, {9, Qt::OpenHandCursor},
                {10, Qt::ForbiddenCursor}, {11, Qt::BitmapCursor}, {0, Qt::ArrowCursor}};
    for (const auto& row : rows) {
        window->impl()->setCursor(row.type);
        window->updateCursor();
        EXPECT_EQ(window->activeCursorType(), row.type);
        EXPECT_EQ(window->cursor().shape(), row.shape) << row.type;
    }
    EXPECT_EQ(window->cursorFor(11).hotSpot(), QPoint(3, 28));
    for (int ignored : {12, -1}) {
        window->impl()->setCursor(ignored);
        window->updateCursor();
        EXPECT_EQ(window->activeCursorType(), 0);
    }
    window->impl()->resetCursor();
    EXPECT_EQ(window->impl()->getCursorType(), 0);
}

TEST_F(WindowTest, ClicksPostPointerEventsInPixels)
{
    ASSERT_TRUE(window->bindView(view));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 20));
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 6), window->mapToGlobal(QPointF(5, 6)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &hover);
    QMouseEvent drag(QEvent::MouseMove, QPointF(7, 8), window->mapToGlobal(QPointF(7, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drag);
    const struct {
        uint64_t type;
        int pointId;
        float x, y;
    } expected[] = {{2001, 0, 20, 40}, {2003, 0, 20, 40}, {2004, -1, 20, 40}, {2004, -1, 10, 12}, {2002, 0, 14, 16}};
    ASSERT_EQ(view->posted.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(view->posted[i].eventType, expected[i].type) << i;
        EXPECT_EQ(view->posted[i].pointId, expected[i].pointId) << i;
        EXPECT_FLOAT_EQ(view->posted[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(view->posted[i].y, expected[i].y) << i;
        EXPECT_EQ(view->posted[i].dt, 0);
    }
}

class TakesDowns : public BrushV2TouchesDelegate {
public:
    bool mouseDown(QMouseEvent*) override { return ++downs, true; }
    bool mouseUp(QMouseEvent*) override { return ++ups, false; }
    int downs = 0, ups = 0;
};

TEST_F(WindowTest, ATouchesDelegateConsumesADownButIsAskedForTheUp)
{
    ASSERT_TRUE(window->bindView(view));
    auto touches = std::make_shared<TakesDowns>();
    window->setBrushV2TouchesDelegate(touches);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(touches->downs, 1);
    EXPECT_EQ(touches->ups, 1);
    ASSERT_EQ(view->posted.size(), 2u);
    EXPECT_EQ(view->posted[0].eventType, 2003u);
    touches.reset();  // held weakly: a released delegate takes nothing
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(view->posted.size(), 5u);
}

TEST_F(WindowTest, DestoryStopsARunningDisplayLink)
{
    ASSERT_TRUE(window->bindView(view));
    ASSERT_TRUE(window->displayLink()->isRunning());
    window->unbindView();
    EXPECT_TRUE(window->displayLink()->isRunning());  // it keeps ticking after unbinding
    window->destory();
    EXPECT_EQ(window->displayLink(), nullptr);
    EXPECT_EQ(window->impl(), nullptr);
    EXPECT_FALSE(window->isRunning());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, 1));  // a torn-down window ignores input
    window->updateCursor();
}

// The host's application unbinds before destroying; the library's entry must not rely on it.
TEST_F(WindowTest, DestoryingABoundWindowUnbindsItFirst)
{
    ASSERT_TRUE(window->bindView(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 30000));
    window->destory();
    EXPECT_FALSE(window->isBindView());
    EXPECT_FALSE(view->isBindWindow());
    EXPECT_FALSE(view->nativeView()->isBinding());
    EXPECT_EQ(Brush2::RenderThread::get()->contextState(), 0);
    // A resize after it reads no window.
    Brush2::RenderThread::get()->postUpdateSize();
    EXPECT_TRUE(Brush2::RenderThread::get()->runAndWait([] {}));
    EXPECT_TRUE(view->destroy());
}

// The pixel size is made with the window's scale; the ratio the core draws with must be that one,
// not the primary screen's (2 here).
TEST_F(WindowTest, TheHiDpiRatioIsTheScaleTheWindowWasMadeWith)
{
    EXPECT_FLOAT_EQ(window->impl()->getHiDpiRatio(), window->contentScaleFactor());
    for (const float scale : {1.0f, 1.25f, 3.0f}) {
        WindowImpl impl(window, nullptr, scale);
        EXPECT_FLOAT_EQ(impl.getHiDpiRatio(), scale);
    }
}

TEST_F(WindowTest, ResizeEndsAfterAQuietTime)
{
    window->resize(150, 101);
    EXPECT_EQ(window->impl()->getWidth(), 300);
    EXPECT_EQ(window->impl()->getHeight(), 202);
    int ends = 0;
    window->impl()->addSizeChangeListener([&ends](gfx::IWindow*) { ++ends; });
    EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends == 1; }, 30000));
}

}  // namespace

namespace {

// The box of the one picture on the current page, in view pixels, read on the render thread.
std::vector<float> pictureBoxInPixels(Brush2::BrushView* board)
{
    auto box = std::make_shared<std::promise<std::vector<float>>>();
    std::future<std::vector<float>> got = box->get_future();
    Brush2::RenderThread::get()->post([board, box] {
        std::vector<float> out;
        Brush2::Scene* page = board->getCurScene();
        for (const auto& shape : *page->getShapes()) {
            if (shape->getShapeType() != 1003) continue;
            Brush2::Point a, b;
            shape->getBounds(&a, &b);
            float x0, y0, x1, y1;
            page->getCanvas()->canvasToView(a.x, a.y, &x0, &y0);
            page->getCanvas()->canvasToView(b.x, b.y, &x1, &y1);
            out = {std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)};
        }
        box->set_value(out);
    });
    if (got.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return got.get();
}

}  // namespace

// The host gives a picture's rectangle in window points, as its notifications are; the picture
// covers those points of the board, with or without a window.
TEST_F(WindowTest, APictureCoversTheWindowPointsItWasGiven)
{
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound to a window" : "no window");
        auto board = RecordingView::make(nextBusinessId());
        ASSERT_NE(board, nullptr);
        if (bound) {
            ASSERT_TRUE(window->bindView(board));
            ASSERT_TRUE(QTest::qWaitFor([&] { return board->nativeView()->isBinding(); }, 10000));
        }
        BrushShape2dEvent event(7101);
        event.background = false;
        BrushShape2dInfo info(BrushRect{100, 50, 100, 100},
                              ZUV_SOURCE_DIR "/resources/sketchsdk_runtime/texture/leaf.png");
        info.enableRotate = true;
        event.shapes->push_back(info);
        board->postShape2dEvent(&event);
        auto* core = dynamic_cast<Brush2::BrushView*>(board->nativeView());
        ASSERT_NE(core, nullptr);
        std::vector<float> box;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(box = pictureBoxInPixels(core)).empty(); }, 10000));
        // Backing scale 2: the points (100, 50) to (200, 150) are these pixels.
        const float expected[] = {200, 100, 400, 300};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], expected[i], 0.5f) << i;
        if (bound) window->unbindView();
        EXPECT_TRUE(board->destroy());
    }
}

namespace {

// The base size (width, height) of each mask layer on the current page, as the page saves it.
std::vector<std::pair<float, float>> maskLayerBases(Brush2::BrushView* board)
{
    auto out = std::make_shared<std::promise<std::vector<std::pair<float, float>>>>();
    std::future<std::vector<std::pair<float, float>>> got = out->get_future();
    Brush2::RenderThread::get()->post([board, out] {
        std::vector<std::pair<float, float>> bases;
        for (const auto& shape : *board->getCurScene()->getShapes()) {
            if (shape->getShapeType() != 1010) continue;
            BrushProto::Shape record;
            shape->serialize(record);
            const BrushProto::ImageMaskLayerShape& mask = record.GetExtension(BrushProto::imageMaskLayerShape);
            bases.emplace_back(mask.basewidth(), mask.baseheight());
        }
        out->set_value(bases);
    });
    if (got.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return got.get();
}

}  // namespace

// A repeating mask layer tiles its image over the base size the host gives; without it the layer
// shows one flat texel.
TEST_F(WindowTest, AMaskLayerKeepsTheBaseSizeItWasGiven)
{
    auto board = RecordingView::make(nextBusinessId());
    ASSERT_NE(board, nullptr);
    BrushShape2dEvent event(7100);
    event.background = false;
    BrushShape2dInfo info(BrushRect{100, 50, 100, 100}, "");
    info.name = "leaf.png";
    info.imageAlignType = 1;
    info.baseWidth = 640;
    info.baseHeight = 360;
    event.shapes->push_back(info);
    board->postShape2dEvent(&event);
    auto* core = dynamic_cast<Brush2::BrushView*>(board->nativeView());
    ASSERT_NE(core, nullptr);
    std::vector<std::pair<float, float>> bases;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(bases = maskLayerBases(core)).empty(); }, 10000));
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_FLOAT_EQ(bases[0].first, 640);
    EXPECT_FLOAT_EQ(bases[0].second, 360);
    EXPECT_TRUE(board->destroy());
}
