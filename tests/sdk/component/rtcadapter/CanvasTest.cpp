/*
 * Runs the video canvases against a fake engine and checks what they show, down to pixels grabbed
 * back from the screen. A test puts a FakeStream into the engine's map under "user/stream", makes
 * an element through the adapter, subscribes it and waits for the engine queue to finish; frames
 * pushed into the stream then travel through its attached sinks to the canvas's view. Elements
 * made this way are handed back to the adapter before the test ends. Other tests drive the views
 * and sinks directly, some with a second thread sending frames while the window is destroyed. The
 * main function starts them on a private screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <atomic>
#include <cstring>
#include <thread>

#include "FakeEngine.h"
#include "PrivateScreenMain.h"
#include "appsdk/util/BundleInfo.h"
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "rtcadapter/canvas/MainVideoCanvas.h"
#include "rtcadapter/canvas/VideoRenderElement.h"
#include "rtcadapter/canvas/ViewFrameSink.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using namespace zuv::rtc::canvas;
using zuv::rtc::adapter::ZuvrtcEngineAdapter;
using zuv::rtc::adapter::ZUVRTCManager;

namespace {

// Keeps the event loop turning while it waits, so painting and posted calls can make the condition
// true. The predicate is evaluated once more after the loop: a success must hold twice in a row,
// and a timeout returns the state at the end. Predicates that push a frame therefore push again on
// that last call.
template <typename Pred>
bool spinUntil(Pred pred, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// Lets the canvas's steps on "engine.working" and their way back to the main thread run.
void settle()
{
    // Waiting for an empty task means the steps queued before it have run. Their results are
    // posted to this thread, so events are processed only afterwards, twice, to pick up what the
    // first pass may have posted in turn.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    QApplication::processEvents();
    QApplication::processEvents();
}

// Builds a one-colour I420 frame. For 320x180 that is 57600 bytes of Y and 14400 each of U and V,
// as chroma has half the width and height. The values 82, 90, 240 used by the tests are red in
// limited-range BT.601.
zuv::media::VideoFrame solid(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    auto buffer = zuv::media::I420Buffer::create(w, h);
    std::memset(buffer->mutableDataY(), y, size_t(w) * h);
    std::memset(buffer->mutableDataU(), u, size_t(buffer->chromaWidth()) * buffer->chromaHeight());
    std::memset(buffer->mutableDataV(), v, size_t(buffer->chromaWidth()) * buffer->chromaHeight());
    zuv::media::VideoFrame frame;
    frame.buffer = buffer;
    return frame;
}

// A stream that records what the canvases do to it. Attached sinks receive the pushed frames; the
// render view is a separate slot holding one sink, which tells which tile currently owns the
// stream's picture.
class FakeStream : public IRtcStream {
public:
    FakeStream(std::string id, bool screen) : m_id(std::move(id)), m_screen(screen) {}
    std::string streamId() const override { return m_id; }
    bool isScreenCast() const override { return m_screen; }
    bool isVideoMuted() const override { return muted; }
    void attach(std::shared_ptr<zuv::media::VideoSinkInterface> sink) override
    {
        std::lock_guard l(m);
        sinks.push_back(std::move(sink));
    }
    void detach(const std::shared_ptr<zuv::media::VideoSinkInterface>& sink) override
    {
        std::lock_guard l(m);
        // Removes each entry equal to the given sink; one that was not attached changes nothing.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    void setRenderView(std::shared_ptr<zuv::media::VideoSinkInterface> sink) override
    {
        view = std::move(sink);
    }
    std::shared_ptr<zuv::media::VideoSinkInterface> renderView() const override { return view; }
    void push(const zuv::media::VideoFrame& frame)
    {
        std::lock_guard l(m);
        // Frames are delivered with the lock held, so a detach from another thread waits until the
        // current frame is through. For the same reason a sink must not attach or detach on this
        // stream from inside onFrame: the mutex is not recursive and the call would block itself.
        for (auto& s : sinks) s->onFrame(frame);
    }
    size_t sinkCount()
    {
        std::lock_guard l(m);
        return sinks.size();
    }
    // Set directly by the tests to play a muted camera; it does not stop push from delivering.
    bool muted = false;

private:
    std::string m_id;
    bool m_screen;
    std::mutex m;
    std::vector<std::shared_ptr<zuv::media::VideoSinkInterface>> sinks;
    std::shared_ptr<zuv::media::VideoSinkInterface> view;
};

// Sets up a fresh fake engine, the adapter and a visible 320x180 tile for a test. The engine
// manager is a process-wide singleton, so whatever is set on it here is taken back in TearDown,
// while the tile and the adapter still exist.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cls = std::make_shared<FakeEngineClass>();
        ZUVRTCEngineManager::shareInstance()->setMainCanvas(nullptr);
        // The fake class has to be in place before the adapter initializes, as the engine the test
        // works with is read from it right after.
        ZUVRTCEngineManager::shareInstance()->setEngineClass(cls);
        adapter.initialize({});
        engine = cls->last;
        installVideoCanvases();
        tile.resize(320, 180);
        tile.show();
    }
    void TearDown() override
    {
        // Lets steps still queued for the engine finish before the engine is released under them.
        settle();
        ZUVRTCEngineManager::shareInstance()->releaseEngine();
        ZUVRTCEngineManager::shareInstance()->setEngineClass(nullptr);
        zuv::rtc::adapter::setVideoRenderHooks({});
    }
    // Type 1 makes an ordinary tile, type 2 the main one, whose canvas is a ZUVRTCMainVideoCanvas.
    // The pointer starts as null, so a creation that yields nothing comes back as null. The caller
    // passes the result to destroyVideoRender when done.
    VideoRenderElement* make(int type, QWidget* parent)
    {
        ZUVSDK::IVideoRenderElement* element = nullptr;
        adapter.createVideoRender(&element, type, parent);
        return static_cast<VideoRenderElement*>(element);
    }

    std::shared_ptr<FakeEngineClass> cls;
    std::shared_ptr<FakeEngine> engine;
    ZuvrtcEngineAdapter adapter;
    QWidget tile;
};

TEST_F(CanvasTest, ATileShowsTheFramesOfItsStreamOnScreen)
{
    auto stream = std::make_shared<FakeStream>("cam-1", false);
    engine->streams["u-1/cam-1"] = stream;
    auto* element = make(1, &tile);
    element->subscribe(L"u-1", L"cam-1");
    element->showAvatar(false);
    settle();
    ASSERT_EQ(stream->sinkCount(), 1u);
    ASSERT_TRUE(spinUntil([&] {
        // A new frame is pushed on each try, since one sent before the window is painted may not
        // reach the screen in time for the grab.
        stream->push(solid(320, 180, 82, 90, 240));  // red
        QImage shot = tile.screen()->grabWindow(tile.winId()).toImage();
        if (shot.isNull()) return false;
        // The point is taken from the grabbed image's own size, which may differ from the widget's
        // on a scaled screen. For a 320x180 grab it is (160, 60).
        QRgb px = shot.pixel(shot.width() / 2, shot.height() / 3);
        return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
    })) << "the tile on screen shows the stream's colour";
    adapter.destroyVideoRender(element);
}

// A tile taken into a see-through window (the gallery into the float window while one shares)
// shows its stream there too: making its canvas gave it no native window of its own, which keeps
// the look of the window it was made in and shows black in the other; and its pointer tracking
// still reaches it.
TEST_F(CanvasTest, ATileTakenIntoASeeThroughWindowShowsItsFramesAndHearsThePointer)
{
    QWidget main;
    main.resize(400, 300);
    auto* column = new QWidget(&main);
    column->setGeometry(8, 8, 224, 184);
    auto* thumb = new QWidget(column);
    thumb->setGeometry(4, 40, 200, 120);
    main.show();
    auto stream = std::make_shared<FakeStream>("cam-2", false);
    engine->streams["u-2/cam-2"] = stream;
    auto* element = make(1, thumb);
    element->subscribe(L"u-2", L"cam-2");
    element->showAvatar(false);
    settle();
    // internalWinId only reports an existing native window; winId would create one and spoil the
    // very thing being checked.
    for (QWidget* w : {thumb, column}) EXPECT_FALSE(w->internalWinId()) << "a native window for the tile";

    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setStyleSheet(QStringLiteral("background: #f5f5f5;"));
    window.resize(240, 200);
    // Reparenting a widget hides it, hence the show after it. It also moves ownership: window now
    // deletes column and thumb, and main no longer does.
    column->setParent(&window);
    column->show();
    window.show();
    // The window handle is null until the native window exists, and a grab makes sense only once
    // the window is exposed.
    ASSERT_TRUE(spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(spinUntil([&] {
        stream->push(solid(320, 180, 82, 90, 240));  // red
        QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        if (shot.isNull()) return false;
        // Column offset plus thumb offset plus a point inside the thumb: x = 8 + 4 + 100 = 112 is
        // the middle of its 200 width, y = 8 + 40 + 40 = 88 is a third down its 120 height.
        QRgb px = shot.pixel(8 + 4 + 100, 8 + 40 + 40);
        return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
    })) << "the tile in the see-through window shows no picture";

    // The enter and leave marks the tracking posts to the tile.
    struct Heard : QObject {
        QList<int> types;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // 1000 and 65535 are the two ends of Qt's user event range; the tracking uses the
            // first for enter and the second for leave. Returning false lets the events go on to
            // the tile.
            if (e->type() == QEvent::Type(1000) || e->type() == QEvent::Type(65535)) types << int(e->type());
            return false;
        }
    } heard;
    thumb->installEventFilter(&heard);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(thumb, &enter);
    QApplication::sendEvent(thumb, &leave);
    QApplication::processEvents();
    EXPECT_EQ(heard.types, (QList<int>{1000, 65535}));
    adapter.destroyVideoRender(element);
}

// Covers both orders of destruction: the view going before its sink's last user, and the parent
// window going before the view's owner. In both cases the sink must still accept frames.
TEST_F(CanvasTest, TheCameraPreviewFillsTheWindowItIsGivenAndDrawsItsFrames)
{
    auto maker = zuv::rtc::engine::cameraTestViewMaker();
    ASSERT_TRUE(maker);
    EXPECT_FALSE(maker(reinterpret_cast<void*>(quintptr(0x7fffffff))));  // no such window
    auto view = maker(reinterpret_cast<void*>(quintptr(tile.winId())));
    ASSERT_TRUE(view);
    // Resized after the view was made, so the geometry check below shows that the preview follows
    // its window instead of keeping its first size.
    tile.resize(400, 240);
    settle();
    auto* preview = tile.findChild<zuv::rtc::RTCVideoView*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->geometry(), tile.rect());
    ASSERT_TRUE(spinUntil([&] {
        view->sink()->onFrame(solid(320, 180, 82, 90, 240));  // red
        QImage shot = tile.screen()->grabWindow(tile.winId()).toImage();
        if (shot.isNull()) return false;
        QRgb px = shot.pixel(shot.width() / 2, shot.height() / 2);
        return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
    }));
    // The sink outlives the view: late frames go nowhere.
    auto sink = view->sink();
    view.reset();
    // Deferred deletes are not run by a plain processEvents at this loop level, so they are
    // flushed by name before looking for the view.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tile.findChild<zuv::rtc::RTCVideoView*>());
    sink->onFrame(solid(320, 180, 82, 90, 240));

    // The preview window goes first and takes the view along: the sink lets go of it.
    auto* area = new QWidget;
    area->show();
    auto early = maker(reinterpret_cast<void*>(quintptr(area->winId())));
    ASSERT_TRUE(early);
    auto earlySink = std::dynamic_pointer_cast<ViewFrameSink>(early->sink());
    ASSERT_TRUE(earlySink);
    EXPECT_TRUE(earlySink->hasView());
    // Deleting the window deletes its child view, while early still holds its handle until the end
    // of the test. That handle must cope with a view that is already gone.
    delete area;
    EXPECT_FALSE(earlySink->hasView());
    earlySink->onFrame(solid(320, 180, 82, 90, 240));
}

TEST_F(CanvasTest, ThePictureFollowsTheTilesSizeSetAfterTheCanvasWasMade)
{
    auto* element = make(1, &tile);
    zuv::rtc::RTCVideoView* view = element->canvas()->renderView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), tile.rect());
    // The layouts place a tile after its canvas exists.
    for (QSize size : {QSize(1262, 702), QSize(200, 120)}) {
        tile.resize(size);
        // No events are processed between the resize and this check: a visible widget gets its
        // resize event at once, and the view must be laid out within it.
        EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), size)) << size.width() << "x" << size.height();
    }
    adapter.destroyVideoRender(element);
}

TEST_F(CanvasTest, OverlayWidthRewardTextAndMicLevel)
{
    auto* element = make(1, &tile);
    auto* canvas = element->canvas();
    element->setUserName(L"");
    // With an empty name the bar is 48 wide including the host mark and 28 without it, so the mark
    // takes 20.
    EXPECT_EQ(canvas->infoView()->width(), 48);  // the host mark shows at build
    element->setHostIdentify(false);
    EXPECT_EQ(canvas->infoView()->width(), 28);
    // 300 wide letters cannot fit the 320 wide tile, so the bar stops at the tile's width and the
    // name ends in an ellipsis.
    element->setUserName(std::wstring(300, L'W').c_str());
    EXPECT_EQ(canvas->infoView()->width(), 320);  // never wider than the tile
    EXPECT_TRUE(canvas->infoView()->nameLabel()->text().contains(QChar(0x2026)));

    // Counts up to 99 are written out and from 100 on become "99+"; zero is still shown as "0".
    for (auto [count, text] : {std::pair{99, "99"}, {100, "99+"}, {150, "99+"}, {0, "0"}}) {
        element->updateReward(true, count);
        EXPECT_EQ(canvas->rewardLabel()->text(), text);
    }
    element->updateReward(false, 1);
    EXPECT_TRUE(canvas->rewardView()->isHidden());

    element->setMicMute(false);
    element->setAudioVolume(50);
    // The bar's height grows with the volume up to 16 at 100, so 50 gives 8. Muting takes it to 0
    // although the volume set before was 50.
    EXPECT_EQ(canvas->infoView()->micView()->levelBar()->height(), 8);
    element->setMicMute(true);
    EXPECT_EQ(canvas->infoView()->micView()->levelBar()->height(), 0);
    adapter.destroyVideoRender(element);
}

// A name like markup is drawn as typed, on the tile's name and on its share-paused hint, not bold or
// as a picture.
TEST_F(CanvasTest, ANameLikeMarkupIsShownAsTyped)
{
    auto* element = make(1, &tile);
    auto* canvas = element->canvas();
    element->setUserName(L"<b>Bob</b> &amp; <img src=x.png>");
    QLabel* name = canvas->infoView()->nameLabel();
    // The label's text may be shortened to fit, so the complete name is read from the property.
    EXPECT_EQ(name->property("fullText").toString(), "<b>Bob</b> &amp; <img src=x.png>");
    // A QLabel guesses by default whether its text is rich text, so the plain format has to be set
    // explicitly for tags to appear as typed.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    element->updateShareStatus(true);
    auto* hint = canvas->view()->findChild<QLabel*>("labelHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().startsWith("<b>Bob")) << hint->text().toStdString();
    EXPECT_EQ(hint->textFormat(), Qt::PlainText);
    adapter.destroyVideoRender(element);
}

// The steps run on one canvas and build on each other. A spinner starts only when a stuck report
// meets live video without the avatar; once shown, a mute leaves it, while new frames or the
// avatar take it away.
TEST_F(CanvasTest, SpinnerOnlyOverLiveVideoWhoseFramesStopped)
{
    auto stream = std::make_shared<FakeStream>("cam-1", false);
    engine->streams["u-1/cam-1"] = stream;
    auto* element = make(1, &tile);
    auto* canvas = element->canvas();
    element->subscribe(L"u-1", L"cam-1");
    settle();
    struct Step {
        bool avatar, muted, stuck, shown;
    } steps[] = {
        {true, false, true, false},    // the avatar shows: no spinner
        {false, true, true, false},    // muted video: no spinner
        {false, false, true, true},    // frames stopped over live video
        {false, false, true, true},    // a second report keeps the one spinner
        {false, true, true, true},     // shown before the mute: stays
        {false, false, false, false},  // frames again
    };
    for (const auto& s : steps) {
        // Called only when the avatar's state has to change, because showing the avatar removes
        // the spinner by itself and would blur what the stuck report did.
        if (s.avatar != !canvas->avatar()->isHidden()) element->showAvatar(s.avatar);
        stream->muted = s.muted;
        canvas->frameStucked(s.stuck);
        EXPECT_EQ(canvas->spinnerShown(), s.shown) << s.avatar << s.muted << s.stuck;
        // Counting the widgets catches a second spinner stacked on the first, which spinnerShown
        // alone would not reveal.
        EXPECT_EQ(tile.findChildren<Spinner*>().size(), s.shown ? 1 : 0);
    }
    canvas->frameStucked(true);
    element->showAvatar(true);
    EXPECT_FALSE(canvas->spinnerShown());
    adapter.destroyVideoRender(element);
}

TEST_F(CanvasTest, SubscriptionsAttachDetachAndMarkShares)
{
    auto screen = std::make_shared<FakeStream>("scr", true);
    engine->streams["u-1/scr"] = screen;
    auto* first = make(1, &tile);
    first->subscribe(L"u-1", L"");
    settle();
    EXPECT_EQ(first->canvas()->userId(), "u-1");
    EXPECT_EQ(std::wstring(first->getCurrentRenderUserId()), L"u-1");
    // With an empty stream id the tile still remembers the user, here "u-1", but the engine gets
    // no call.
    EXPECT_TRUE(engine->calls().empty());  // no stream id: nothing looked up

    first->subscribe(L"u-1", L"scr");
    settle();
    EXPECT_FALSE(first->canvas()->infoView()->shareImage()->isHidden());
    EXPECT_TRUE(first->canvas()->infoView()->micView()->isHidden());

    // The stream moves on to a second tile; the first one's unsubscribe leaves it there.
    QWidget other;
    auto* second = make(2, &other);
    second->subscribe(L"u-1", L"scr");
    settle();
    EXPECT_TRUE(
        second->canvas()->infoView()->shareImage()->isHidden());  // the main tile shows the microphone
    // By now the stream's render view belongs to the second tile, so the first tile clears its own
    // ids and leaves the stream's sinks and view alone.
    first->unsubscribe(L"scr");
    settle();
    EXPECT_EQ(first->getType(), 0);
    EXPECT_EQ(std::wstring(first->getCurrentRenderStreamId()), L"");
    EXPECT_EQ(first->canvas()->divId(), "");
    // The sink count goes from 1 after the first subscribe to 2 after the second, stays at 2 here,
    // and drops to 1 when the second tile, owner of the render view, unsubscribes and empties that
    // slot.
    EXPECT_EQ(screen->sinkCount(), 2u);
    EXPECT_NE(screen->renderView(), nullptr);
    second->unsubscribe(L"scr");
    settle();
    EXPECT_EQ(screen->sinkCount(), 1u);
    EXPECT_EQ(screen->renderView(), nullptr);
    adapter.destroyVideoRender(first);
    adapter.destroyVideoRender(second);
}

TEST_F(CanvasTest, DestroyingAViewFreesItsElementAndWidgets)
{
    int before = tile.findChildren<QWidget*>().size();
    auto* element = make(1, &tile);
    EXPECT_GT(tile.findChildren<QWidget*>().size(), before);
    EXPECT_EQ(ZUVRTCCanvasManager::shareInstance()->canvasArray().size(), 1u);
    adapter.destroyVideoRender(element);
    // Checked without processing events, so the widgets have to be deleted inside
    // destroyVideoRender and not by a later deleteLater.
    EXPECT_EQ(tile.findChildren<QWidget*>().size(), before);
    EXPECT_TRUE(ZUVRTCCanvasManager::shareInstance()->canvasArray().empty());

    QWidget big;
    auto* main = make(2, &big);
    EXPECT_EQ(engine->canvas, dynamic_cast<ZUVRTCMainVideoCanvas*>(main->canvas()));
    adapter.destroyVideoRender(main);
    // The engine and the manager both point to the main canvas without owning it, so both must be
    // cleared when its element is destroyed.
    EXPECT_EQ(engine->canvas, nullptr);  // no engine keeps a freed canvas
    EXPECT_EQ(ZUVRTCEngineManager::shareInstance()->mainCanvas(), nullptr);
}

// A view asked for without a parent window, or one whose window went first, takes every call and
// draws nothing.
TEST_F(CanvasTest, AViewWithoutItsWindowTakesEveryCall)
{
    auto* gone = new QWidget;
    // The third element starts with a real parent that is deleted right after: its widgets go with
    // the parent while the element lives on, next to two that never had a window.
    std::vector<VideoRenderElement*> elements{make(1, nullptr), make(2, nullptr), make(1, gone)};
    delete gone;
    for (auto* element : elements) {
        ASSERT_TRUE(element);
        element->setUserName(L"Ann");
        element->setMicMute(true);
        element->setAudioVolume(50);
        element->setHostIdentify(false);
        element->updateReward(true, 3);
        element->setIsSharing(true, L"Ann");
        element->updateShareStatus(true);
        element->setHandup(true);
        element->showAvatar(false);
        element->canvas()->frameStucked(true);
        element->canvas()->resetAvatar();
        adapter.destroyVideoRender(element);
    }
}

// As the meeting window goes at the end of a meeting: its deleteLater takes the view along while
// the camera thread still delivers, and whoever owns the view hears nothing of it. The view itself
// takes its sink out of the frame path before its memory goes.
TEST_F(CanvasTest, AViewThatGoesWithItsWindowLeavesTheFramePathWhoeverOwnsIt)
{
    auto* window = new QWidget;
    window->resize(320, 180);
    auto* view = new zuv::rtc::RTCVideoView(window);
    view->setGeometry(window->rect());
    window->show();
    auto sink = std::make_shared<ViewFrameSink>(view);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    // Plays the camera: frames arrive from another thread without pause while the main thread
    // destroys the view, so the sink has to settle between them who still reaches the view.
    std::thread camera([&] {
        while (!stop) {
            sink->onFrame(solid(64, 36, 82, 90, 240));
            ++sent;
        }
    });
    // At least one frame must have reached the view before the window goes, or the test would not
    // touch a view in use. EXPECT carries on after a failure, so the join below is still reached.
    EXPECT_TRUE(spinUntil([&] { return view->hasFrame(); }));
    window->deleteLater();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sink->hasView());
    // Taken after the view is gone; a hundred further deliveries show that onFrame neither blocks
    // nor stops on a sink without a view.
    const int before = sent;
    EXPECT_TRUE(spinUntil([&] { return sent > before + 100; }));  // the camera goes on meanwhile
    // Set before the join, as the thread loops until it sees it. The thread uses locals by
    // reference, so it must end before they do.
    stop = true;
    camera.join();
}

// The tile widget can go before its canvas, taking the picture view with it: the camera thread,
// still sending, must lose the view before it is freed.
TEST_F(CanvasTest, ATileThatGoesFirstTakesItsViewOutOfTheFramePath)
{
    auto stream = std::make_shared<FakeStream>("cam-1", false);
    engine->streams["u-1/cam-1"] = stream;
    auto* gone = new QWidget;
    gone->resize(320, 180);
    gone->show();
    auto* element = make(1, gone);
    element->subscribe(L"u-1", L"cam-1");
    element->showAvatar(false);
    settle();
    ASSERT_EQ(stream->sinkCount(), 1u);
    // The sink is kept here on its own, so it can still be asked about its view after the tile has
    // been deleted.
    auto sink = std::dynamic_pointer_cast<ViewFrameSink>(stream->renderView());
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->hasView());
    std::atomic<bool> stop{false};
    std::thread camera([&] {
        while (!stop) stream->push(solid(64, 36, 82, 90, 240));
    });
    EXPECT_TRUE(spinUntil([&] { return element->canvas()->renderView()->hasFrame(); }));
    // Its frames stopped: the spinner over it goes with the tile, not again with the canvas.
    element->canvas()->frameStucked(true);
    ASSERT_TRUE(element->canvas()->spinnerShown());
    // Takes the view and the spinner along as child widgets. The canvas survives and must forget
    // both pointers, or destroying the element later would delete them a second time.
    delete gone;
    EXPECT_FALSE(element->canvas()->spinnerShown());
    EXPECT_FALSE(sink->hasView());
    EXPECT_EQ(element->canvas()->renderView(), nullptr);
    stop = true;
    camera.join();
    adapter.destroyVideoRender(element);
}

// The content is the video size times the zoom percentage, and the scroll window is the part of
// the tile it is seen through. With zoom 0 the content is fitted to the tile.
TEST_F(CanvasTest, ZoomAndDragOfTheMainTile)
{
    QWidget big;
    big.resize(960, 540);
    auto* element = make(2, &big);
    auto* canvas = static_cast<ZUVRTCMainVideoCanvas*>(element->canvas());
    auto* content = canvas->scrollContentContainer();
    auto* window = canvas->scrollView();

    adapter.zoomSharedVideo(300);  // before any size report: nothing moves
    EXPECT_EQ(content->size(), QSize(960, 540));
    // The 300 percent set earlier applies once the size is known: 1920x1080 becomes 5760x3240,
    // seen through the 960x540 tile.
    canvas->videoViewDidChangeVideoSize(nullptr, QSize(1920, 1080));
    EXPECT_EQ(content->size(), QSize(5760, 3240));
    EXPECT_EQ(window->geometry(), QRect(0, 0, 960, 540));

    struct Drag {
        QPoint start, click, now, expected;
    } drags[] = {
        {{0, 0}, {500, 300}, {-9000, 300}, {4800, 0}},  // far right stops at 5760 - 960
        {{100, 100}, {0, 0}, {500, 500}, {0, 0}},       // below 0 stops at 0
        {{100, 100}, {0, 0}, {-50, -20}, {150, 120}},
        {{0, 0}, {0, 0}, {0, -9000}, {0, 2700}},
    };
    // The target is start + click - now, held between 0 and content minus window. The first case
    // gives x = 0 + 500 + 9000 = 9500, cut to 4800; the third gives 100 + 50 = 150 and 100 + 20 =
    // 120; the last is cut to 3240 - 540 = 2700.
    for (const auto& d : drags)
        EXPECT_EQ(FlippedView::dragTarget(d.start, d.click, d.now, window->size(), content->size()),
                  d.expected);

    content->scrollTo({300, 200});
    canvas->videoViewDidChangeVideoSize(nullptr, QSize(1920, 1080));  // same size: no layout, pan kept
    EXPECT_EQ(content->origin(), QPoint(300, 200));

    // Half of 1920x1080 is exactly the tile's 960x540, so there is no room to pan and the drag
    // below stays at 0.
    adapter.zoomSharedVideo(50);
    EXPECT_EQ(content->origin(), QPoint(0, 0));  // a layout resets the pan
    EXPECT_EQ(window->geometry(), QRect(0, 0, 960, 540));
    EXPECT_EQ(FlippedView::dragTarget({0, 0}, {0, 0}, {-500, -500}, window->size(), content->size()),
              QPoint(0, 0));

    // Half of 640x360 is 320x180, and centring leaves (960 - 320) / 2 = 320 on the left and (540 -
    // 180) / 2 = 180 above.
    canvas->videoViewDidChangeVideoSize(nullptr, QSize(640, 360));
    EXPECT_EQ(window->geometry(), QRect(320, 180, 320, 180));  // smaller than the tile: centred

    adapter.zoomSharedVideo(0);
    EXPECT_EQ(content->size(), QSize(960, 540));
    EXPECT_EQ(FlippedView::dragTarget({0, 0}, {0, 0}, {-500, -500}, window->size(), content->size()),
              QPoint(0, 0));

    // While sharing, asking for the avatar hides the picture but does not bring up the avatar on
    // the main tile.
    element->setIsSharing(true, L"Ann");
    element->showAvatar(true);
    EXPECT_TRUE(canvas->avatar()->isHidden());
    EXPECT_TRUE(window->isHidden());
    adapter.destroyVideoRender(element);
}

// The file name is the part of the user id before its first dash, so "9-8-7" gives "9". Without a
// dash, with nothing before it, or with a part like ".." or "a/b" that could lead elsewhere, the
// path is empty.
TEST_F(CanvasTest, AvatarThumbnailsStayInTheirFolder)
{
    const QString folder = BundleInfo::thumbFolder();
    struct Case {
        const char* user;
        QString path;
    } cases[] = {
        {"12345-ab", folder + "12345"}, {"12345", ""}, {"..-x", ""}, {"a/b-c", ""}, {"-x", ""},
        {"9-8-7", folder + "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZUVRTCVideoCanvas::thumbnailPath(c.user), c.path) << c.user;

    QDir().mkpath(folder);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The format is named because the file has no suffix from which Qt could pick one.
    picture.save(folder + "777", "PNG");
    auto* element = make(1, &tile);
    // The user id leads to the file "777" saved above. No such stream is in the engine, so the
    // avatar must load without one.
    element->subscribe(L"777-x", L"nothing");
    settle();
    EXPECT_FALSE(element->canvas()->avatarIsDefault());
    // Filled and cut to a circle: blue in the middle, nothing in the corners.
    QImage shown = element->canvas()->avatar()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(shown.width() - 2, shown.height() - 2)), 0);
    adapter.destroyVideoRender(element);
}

TEST_F(CanvasTest, TrackingPostsEnterAndLeaveToTheTile)
{
    struct Catcher : QObject {
        std::vector<int> types;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == 1000 || e->type() == 65535) types.push_back(e->type());
            return false;
        }
    } catcher;
    auto* element = make(1, &tile);
    tile.installEventFilter(&catcher);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &enter);
    QApplication::sendEvent(&tile, &leave);
    // sendEvent has already returned here, so marks sent directly would have been caught; they
    // turn up only after the event loop runs.
    EXPECT_TRUE(catcher.types.empty());  // posted, not sent
    QApplication::processEvents();
    EXPECT_EQ(catcher.types, (std::vector<int>{1000, 65535}));
    tile.removeEventFilter(&catcher);
    adapter.destroyVideoRender(element);
}

}  // namespace

// The tests defined below this function run too, since TEST_F registers them during static
// initialization, before main starts.
int main(int argc, char** argv)
{
    // A screen of its own: the tiles are read back from the screen, where other tests' windows
    // shown later would lie over them.
    return zuv::test::runOnPrivateScreen(argc, argv, {"-screen", "0", "1280x720x24"});
}

namespace {
// Left half red, right half blue.
zuv::media::VideoFrame redLeftBlueRight(int w, int h)
{
    auto buffer = zuv::media::I420Buffer::create(w, h);
    auto& b = *buffer;
    std::memset(b.mutableDataY(), 82, size_t(b.strideY()) * h);
    std::memset(b.mutableDataU(), 90, size_t(b.strideU()) * b.chromaHeight());
    std::memset(b.mutableDataV(), 240, size_t(b.strideV()) * b.chromaHeight());
    // Overwrites the right half of each row with blue's luma, stepping by the stride because rows
    // may be padded.
    for (int y = 0; y < h; ++y) std::memset(b.mutableDataY() + y * b.strideY() + w / 2, 41, w / 2);
    for (int y = 0; y < b.chromaHeight(); ++y) {
        // The chroma split must lie under the luma split: at width 320 luma changes at 160 and
        // chroma, 160 wide, at 80. Filling chromaWidth - half bytes also covers an odd chroma
        // width.
        int half = b.chromaWidth() / 2;
        std::memset(b.mutableDataU() + y * b.strideU() + half, 240, b.chromaWidth() - half);
        std::memset(b.mutableDataV() + y * b.strideV() + half, 110, b.chromaWidth() - half);
    }
    zuv::media::VideoFrame frame;
    frame.buffer = buffer;
    return frame;
}
}  // namespace

// Mirroring is decided for a tile, not for a stream: it needs a tile marked as self, a camera
// stream and the switch turned on.
TEST_F(CanvasTest, TheOwnCameraIsShownMirroredWhileTheSwitchIsOn)
{
    auto camera = std::make_shared<FakeStream>("cam-1", false);
    auto screen = std::make_shared<FakeStream>("screen-1", true);
    engine->streams["me/cam-1"] = camera;
    engine->streams["me/screen-1"] = screen;
    auto* self = make(1, &tile);
    self->setIsSelf(true);
    self->subscribe(L"me", L"cam-1");
    self->showAvatar(false);
    settle();
    auto* view = self->canvas()->renderView();
    EXPECT_TRUE(view->isMirrored());  // on by default, as the setting

    auto leftIs = [&](bool blue) {
        return spinUntil([&] {
            camera->push(redLeftBlueRight(320, 180));
            QImage shot = tile.screen()->grabWindow(tile.winId()).toImage();
            if (shot.isNull()) return false;
            // A point well inside the left half, (80, 60) for a 320x180 grab, away from the colour
            // border. Blue there means mirrored, red means drawn as sent.
            QRgb px = shot.pixel(shot.width() / 4, shot.height() / 3);
            return blue ? qBlue(px) > 200 && qRed(px) < 60 : qRed(px) > 200 && qBlue(px) < 60;
        });
    };
    EXPECT_TRUE(leftIs(true)) << "mirrored: the frame's right half is on the left";

    IZuvrtcEngineAdapter::enableVideoMirrorEffect(false);
    // The switch is static and reaches the view later, so the change is waited for before pixels
    // are judged.
    EXPECT_TRUE(spinUntil([&] { return !view->isMirrored(); }));
    EXPECT_TRUE(leftIs(false));

    // Turned back on also because the setting is shared by the process and would otherwise carry
    // over into later tests.
    IZuvrtcEngineAdapter::enableVideoMirrorEffect(true);
    EXPECT_TRUE(spinUntil([&] { return view->isMirrored(); }));

    // Other people's tiles and a shared screen are never mirrored.
    auto* other = make(1, &tile);
    // The same camera stream on a tile not marked as self, and next a shared screen on the one
    // that is: each lacks one of the conditions, so neither view is mirrored.
    other->subscribe(L"me", L"cam-1");
    self->subscribe(L"me", L"screen-1");
    settle();
    EXPECT_FALSE(other->canvas()->renderView()->isMirrored());
    EXPECT_FALSE(view->isMirrored());
    adapter.destroyVideoRender(other);
    adapter.destroyVideoRender(self);
}

TEST_F(CanvasTest, TheOverlayImagesAreDrawnWhenNoneIsShipped)
{
    struct Case {
        const char* name;
        QPointF at;  // a point of the 20-unit square and the colour expected there
        QColor colour;
    };
    const Case cases[] = {
        {"images/Host", {10, 3}, QColor(255, 153, 0)},
        {"images/Share", {3, 5}, QColor(50, 205, 51)},
        {"images/MicOn", {10, 18.6}, QColor(96, 96, 96)},
        {"images/MicOff", {10, 18.6}, QColor(230, 60, 50)},
        {"images/default_avatar", {10, 7}, QColor(225, 228, 232)},
        {"images/rewards_on_video", {10, 10}, QColor(255, 200, 40)},
        {"images/handup", {9, 12}, Qt::white},
    };
    for (const Case& c : cases) {
        QImage image = bundleImage(c.name).toImage();
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.width(), image.height()) << c.name;
        // Scales the point from the 20-unit square to the image's real size: in a 60 pixel image
        // {10, 3} becomes (30, 9).
        QColor px = image.pixelColor((c.at * image.width() / 20).toPoint());
        // QColor::rgb reports an opaque alpha, so this compares the colour only; transparency is
        // checked at the corner below.
        EXPECT_EQ(px.rgb(), c.colour.rgb()) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << c.name << ": a transparent corner";
    }
    EXPECT_TRUE(bundleImage("images/none").isNull());

    auto* element = make(1, &tile);
    auto* canvas = element->canvas();
    EXPECT_FALSE(canvas->avatar()->pixmap().isNull());
    element->setHandup(true);
    EXPECT_FALSE(canvas->handup()->pixmap().isNull());
    element->setMicMute(false);
    EXPECT_FALSE(canvas->infoView()->micView()->findChild<QLabel*>()->pixmap().isNull());
    // The overlay bar shows on a tile that is on screen already.
    EXPECT_TRUE(canvas->infoView()->isVisible());
    // The level bar rises from 8 above the bottom of the microphone, inside its capsule.
    element->setAudioVolume(100);
    // The bottom edge stays at 12 while the top moves: -4 + 16 at full volume, 4 + 8 at half.
    EXPECT_EQ(canvas->infoView()->micView()->levelBar()->geometry(), QRect(7, -4, 6, 16));
    element->setAudioVolume(50);
    EXPECT_EQ(canvas->infoView()->micView()->levelBar()->geometry(), QRect(7, 4, 6, 8));
    adapter.destroyVideoRender(element);
}
