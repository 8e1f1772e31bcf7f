/*
 * Drives RTCVideoView and VideoRenderManager through real Qt events and checks what the delegate
 * hears, which picture the view keeps and which pixels it paints. Frames are plain or two-coloured
 * I420 buffers, so a test can recognise a frame by colour, size or timestamp. Pictures and reports
 * arrive later than the call that causes them, so the tests run the event loop until a condition
 * holds. The views share one conversion worker, and one test blocks it from inside to fix the
 * order of a conversion, a clear and a new frame.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "../VideoTestSupport.h"
#include "PrivateScreenMain.h"
#include "rtc/video/view/RTCVideoView.h"
#include "rtc/video/view/VideoRenderManager.h"

using namespace zuv;
using namespace zuv::rtc;

namespace {

// Keeps calls in arrival order, so a test can compare the whole sequence and notice a repeated
// report. There is no lock: it relies on the calls being delivered on the thread that reads the
// vectors.
struct RecordingDelegate : RTCVideoViewDelegate {
    void videoViewDidChangeVideoSize(RTCVideoView*, QSize size) override { sizes.push_back(size); }
    void frameStucked(bool stuck) override { reports.push_back(stuck); }
    std::vector<QSize> sizes;
    std::vector<bool> reports;
};

// Polls by delivering pending events in slices of at most 20 ms. The result comes from one more
// call of pred after the loop, so a condition that turns true in the last slice still counts. pred
// therefore runs at least twice and must not change anything.
template <typename Pred>
bool spinUntil(Pred pred, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// For checks that something does not happen: there is no condition to wait for, so the whole time
// goes into delivering events.
void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Each memset runs over a plane in one go, which relies on the stride being equal to the plane's
// width. redBlue steps row by row with the stride instead.
media::VideoFrame solid(int w, int h, std::uint8_t y, std::uint8_t u, std::uint8_t v)
{
    auto buffer = media::I420Buffer::create(w, h);
    std::memset(buffer->mutableDataY(), y, std::size_t(w) * h);
    std::memset(buffer->mutableDataU(), u, std::size_t(buffer->chromaWidth()) * buffer->chromaHeight());
    std::memset(buffer->mutableDataV(), v, std::size_t(buffer->chromaWidth()) * buffer->chromaHeight());
    media::VideoFrame frame;
    frame.buffer = buffer;
    return frame;
}
// The tests accept red above 200 and blue below 60 instead of exact values, which leaves room for
// rounding in the conversion.
const auto kRedFrame = [](int w, int h) { return solid(w, h, 82, 90, 240); };

// Red on the left half, blue on the right.
media::VideoFrame redBlue(int w, int h)
{
    media::VideoFrame frame = kRedFrame(w, h);
    // The cast writes into a buffer the frame hands out as const. That relies on the frame being
    // new, with no other holder of the buffer yet.
    auto& b = const_cast<media::I420Buffer&>(*frame.buffer);
    // An odd column goes to the blue side: at a width of 641, 320 luma pixels stay red and 321
    // turn blue.
    for (int y = 0; y < h; ++y) std::memset(b.mutableDataY() + std::size_t(y) * b.strideY() + w / 2, 41, w - w / 2);
    for (int y = 0; y < b.chromaHeight(); ++y) {
        // Chroma is split at half its own width. For a 640 wide frame that is chroma column 160,
        // which covers luma column 320, so the colour edge is the same in all three planes.
        const int from = b.chromaWidth() / 2, n = b.chromaWidth() - from;
        std::memset(b.mutableDataU() + std::size_t(y) * b.strideU() + from, 240, n);
        std::memset(b.mutableDataV() + std::size_t(y) * b.strideV() + from, 110, n);
    }
    return frame;
}

using zuv::rtc::test::threadsNamed;

}  // namespace

// Ticks are made by hand through monitorFired. A report is due for each tick even when its value
// repeats: the second script must give false, false, false, true, true.
TEST(VideoView, ReportsEveryTickWhetherFramesArrived)
{
    struct Step {
        bool frameBefore;
        bool stuck;
    };
    // No frames at all: NO first (the flag starts set), then YES.
    // Frames between ticks: NO; once they stop the tick right after the last frame says NO, then YES.
    const std::vector<std::vector<Step>> scripts = {
        {{false, false}, {false, true}, {false, true}},
        {{true, false}, {true, false}, {true, false}, {false, true}, {false, true}},
    };
    for (const auto& script : scripts) {
        RecordingDelegate delegate;
        RTCVideoView view;
        view.setDelegate(&delegate);
        std::vector<bool> expected;
        for (const auto& step : script) {
            if (step.frameBefore) view.renderFrame(kRedFrame(64, 36));
            view.monitorFired();
            expected.push_back(step.stuck);
            // The report comes through the event loop, so it is awaited before the next tick.
            // Stopping here on a missing one keeps later steps from being compared with the wrong
            // report.
            ASSERT_TRUE(spinUntil([&] { return delegate.reports.size() == expected.size(); }));
        }
        EXPECT_EQ(delegate.reports, expected);
    }
}

TEST(VideoView, TheMonitorTimerReportsOnItsOwnAndOnlyWithADelegate)
{
    RecordingDelegate delegate;
    RTCVideoView view;
    view.setMonitorInterval(50);
    // Long enough for several ticks of 50 ms without a delegate. Had one of them used up the flag,
    // the first report after setDelegate would be true instead of false.
    spinFor(200);
    EXPECT_TRUE(view.isReceivingFrame()) << "no delegate: the flag keeps its value";
    view.setDelegate(&delegate);
    ASSERT_TRUE(spinUntil([&] { return delegate.reports.size() >= 3; }));
    EXPECT_EQ(delegate.reports[0], false);
    EXPECT_EQ(delegate.reports[1], true);
    EXPECT_EQ(delegate.reports[2], true);
}

TEST(VideoView, AReportQueuedForAViewThatIsGoneIsDropped)
{
    RecordingDelegate delegate;
    // On the heap, so that the view can be destroyed between the tick and the delivery of its
    // report. No events may run between monitorFired and delete, or the report would arrive in the
    // normal way.
    auto* view = new RTCVideoView;
    view->setDelegate(&delegate);
    view->monitorFired();
    delete view;
    // Gives a surviving report time to arrive. The delegate outlives the view, so it would be
    // recorded and fail the check below.
    spinFor(100);
    EXPECT_TRUE(delegate.reports.empty());
}

TEST(VideoView, FollowsTheFrameSizeAndClearsToAnEmptyPicture)
{
    RecordingDelegate delegate;
    RTCVideoView view;
    view.setDelegate(&delegate);
    view.clear();  // nothing to clear
    EXPECT_FALSE(view.hasFrame());

    view.renderFrame(kRedFrame(1280, 720));
    ASSERT_TRUE(spinUntil([&] { return view.drawableSize() == QSize(1280, 720); }));
    view.renderFrame(kRedFrame(640, 360));
    ASSERT_TRUE(spinUntil([&] { return view.drawableSize() == QSize(640, 360); }));
    // Same size as the frame before, so it must not cause another size report: three frames, but
    // two entries in the list.
    auto stamped = kRedFrame(640, 360);
    stamped.timestampUs = 1111;
    view.renderFrame(stamped);
    ASSERT_TRUE(spinUntil([&] { return view.currentImage().size() == QSize(640, 360); }));
    EXPECT_EQ(delegate.sizes, (std::vector<QSize>{{1280, 720}, {640, 360}}));
    // The size cannot tell this picture from the previous frame's, as both are 640x360. The
    // timestamp can.
    ASSERT_TRUE(spinUntil([&] { return view.pictureTimestampUs() == 1111; })) << "the picture names its frame";

    view.clear();
    EXPECT_FALSE(view.hasFrame());
    EXPECT_TRUE(view.currentImage().isNull());
    EXPECT_EQ(view.pictureTimestampUs(), 0);
    // clear drops the picture and its timestamp, but the last frame's size stays until a frame of
    // another size is drawn.
    EXPECT_EQ(view.drawableSize(), QSize(640, 360));
    // Both size and colour differ from the earlier frames, so the checks cannot pass on a picture
    // left from before the clear.
    auto green = solid(320, 180, 145, 54, 34);
    green.timestampUs = 2222;
    view.renderFrame(green);
    ASSERT_TRUE(spinUntil([&] { return view.currentImage().size() == QSize(320, 180); }));
    EXPECT_EQ(view.pictureTimestampUs(), 2222);
    ASSERT_TRUE(spinUntil([&] { return view.drawableSize() == QSize(320, 180); }));
    QRgb px = view.currentImage().pixel(10, 10);
    EXPECT_GT(qGreen(px), 200);
    EXPECT_LT(qRed(px), 60);
}

// Holds the shared conversion worker inside a conversion of its own until let go.
struct WorkerHold {
    // entered tells the constructor that the worker has reached the callback, and release lets the
    // worker go on. Destroying the hold frees the worker too, because an abandoned promise makes
    // its future ready.
    std::promise<void> entered, release;
    WorkerHold()
    {
        auto go = release.get_future().share();
        // The callback runs on the worker, so waiting in it blocks every conversion queued behind.
        // It uses this only while the constructor is still waiting; after that it needs just its
        // own copy of the future.
        VideoRenderManager::shareInstance().convert(kRedFrame(16, 16), {}, {}, [this, go](QImage) {
            entered.set_value();
            go.wait();
        });
        entered.get_future().wait();
    }
};

// Counts the redraw ticks of views: once one is counted and delivered, that view has drawn.
struct RedrawTicks : QObject {
    int count = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* timer = qobject_cast<QTimer*>(object);
        // A filter runs before the event is delivered, but spinUntil looks at the count only after
        // processEvents returns, when the tick has been handled. Timers are matched by interval
        // alone, so another QTimer with the same interval would count as well.
        if (event->type() == QEvent::Timer && timer && timer->interval() == RTCVideoView::kRedrawIntervalMs) ++count;
        return false;
    }
};

TEST(VideoView, APictureMadeBeforeAClearNeverShowsEvenWhenANewFrameFollows)
{
    RTCVideoView view;
    RedrawTicks ticks;
    qApp->installEventFilter(&ticks);
    // Must be in place before the old frame is drawn, or its conversion could finish before the
    // clear.
    auto first = std::make_unique<WorkerHold>();
    auto old = kRedFrame(64, 36);
    old.timestampUs = 1111;
    view.renderFrame(old);
    ASSERT_TRUE(spinUntil([&] { return ticks.count > 0; }));  // its conversion waits behind the hold
    qApp->removeEventFilter(&ticks);

    view.clear();  // the tile turns to the avatar, then the video comes back
    auto next = solid(64, 36, 145, 54, 34);
    next.timestampUs = 2222;
    view.renderFrame(next);
    first->release.set_value();
    // This constructor returns only once the worker has finished the old conversion and entered
    // the second hold, so the old answer has been posted by then. The new frame has no conversion
    // queued yet, because no redraw tick has run since it was handed over.
    WorkerHold second;  // the old conversion's answer is on its way to the view now
    // Delivers the posted answer without running timers, so the new frame cannot be drawn here and
    // hide a stale picture.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.pictureTimestampUs(), 0) << "the picture from before the clear came back";
    EXPECT_TRUE(view.currentImage().isNull());

    second.release.set_value();
    ASSERT_TRUE(spinUntil([&] { return view.pictureTimestampUs() == 2222; }));
}

TEST(VideoView, TwoViewsShareOneConversionPoolAndTheScreenShowsThePicture)
{
    RTCVideoView first, second;
    first.resize(320, 180);
    first.move(0, 0);
    first.show();
    second.resize(160, 90);
    second.move(400, 0);
    second.show();
    first.renderFrame(kRedFrame(320, 180));
    second.renderFrame(kRedFrame(160, 90));
    ASSERT_TRUE(spinUntil([&] { return !first.currentImage().isNull() && !second.currentImage().isNull(); }));
    // Counted after both views have a picture, so a worker of their own would have been started by
    // now.
    EXPECT_EQ(threadsNamed("zuv.videorender"), 1);

    // A converted picture does not prove that the window has been painted, so the screen is polled
    // separately. An empty grab counts as not there yet.
    ASSERT_TRUE(spinUntil([&] {
        QImage shot = first.screen()->grabWindow(first.winId()).toImage();
        if (shot.isNull()) return false;
        QRgb px = shot.pixel(shot.width() / 2, shot.height() / 2);
        return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
    })) << "the view on screen shows the frame's colour";
}

TEST(VideoRenderManager, FillsAnUnsharedImageOfTheFramesSizeAndNeverOneSomeoneHolds)
{
    struct Case {
        const char* name;
        QSize reuseSize;
        bool held;
        bool sameMemory;
    };
    const Case cases[] = {
        {"unshared, same size", {64, 36}, false, true},
        {"held by someone", {64, 36}, true, false},
        {"other size", {32, 18}, false, false},
        {"none", {}, false, false},
    };
    for (const Case& c : cases) {
        QImage reuse;
        // A default QSize is invalid, so the last case passes a null image. Its constBits is null
        // and cannot equal the memory of the result.
        if (c.reuseSize.isValid()) {
            reuse = QImage(c.reuseSize, QImage::Format_RGB32);
            reuse.fill(Qt::blue);
        }
        // Copying a QImage shares its pixels, so the holder makes the image count as shared
        // without a second buffer.
        const QImage holder = c.held ? reuse : QImage();
        // constBits does not detach. bits would give a held image its own copy and spoil the
        // comparison.
        const uchar* memory = reuse.constBits();
        const QImage out = VideoRenderManager::toImage(kRedFrame(64, 36), std::move(reuse));
        ASSERT_EQ(out.size(), QSize(64, 36)) << c.name;
        EXPECT_EQ(out.constBits() == memory, c.sameMemory) << c.name;
        // Two opposite corners and the middle: blue left at one of them would mean the reused
        // image was not fully overwritten.
        for (const QPoint p : {QPoint(0, 0), QPoint(63, 35), QPoint(31, 17)}) {
            const QRgb px = out.pixel(p);
            EXPECT_TRUE(qRed(px) > 200 && qBlue(px) < 60) << c.name << " whole picture written";
        }
        if (c.held) {
            EXPECT_EQ(holder.pixel(10, 10), QColor(Qt::blue).rgb()) << "a held picture is left alone";
        }
    }
}

// A gallery tile smaller than its frames keeps pictures of its own size, not the frame's.
TEST(VideoView, AFrameLargerThanItsViewIsConvertedAtTheSizeItIsShown)
{
    // The picture keeps the frame's shape inside the drawn size. 640x360 in 400x400 is limited by
    // width, and 400 * 360 / 640 gives 225. 641x361 in 100x300 gives 56.3, so 56. In 1x1 the
    // height would be 0.56, yet one row must remain. An empty drawn size means no scaling.
    const struct {
        QSize frame, drawn, image;
    } cases[] = {
        {{640, 360}, {320, 180}, {320, 180}},
        {{640, 360}, {400, 400}, {400, 225}},
        {{640, 360}, {1280, 720}, {640, 360}},  // never up
        {{640, 360}, {}, {640, 360}},
        {{641, 361}, {100, 300}, {100, 56}},
        {{1920, 1080}, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1x%2 in %3x%4").arg(c.frame.width()).arg(c.frame.height()).arg(c.drawn.width())
                         .arg(c.drawn.height()).toStdString());
        const QImage out = VideoRenderManager::toImage(redBlue(c.frame.width(), c.frame.height()), {}, c.drawn);
        ASSERT_EQ(out.size(), c.image);
        // A single pixel cannot show two halves, so only its size is checked.
        if (c.image.width() < 4) continue;
        // Samples lie at a quarter and three quarters of the width, away from the middle where
        // scaling blends the colours. A cropped picture would show red at both.
        const QRgb left = out.pixel(c.image.width() / 4, c.image.height() / 2);
        const QRgb right = out.pixel(c.image.width() * 3 / 4, c.image.height() / 2);
        EXPECT_TRUE(qRed(left) > 200 && qBlue(left) < 60) << "the whole picture, scaled";
        EXPECT_TRUE(qBlue(right) > 200 && qRed(right) < 60) << "the whole picture, scaled";
    }

    RTCVideoView view;
    view.resize(320, 180);
    view.show();
    view.renderFrame(redBlue(640, 360));
    // The picture is made in device pixels: 320x180 at a ratio of 1, but 640x360 at a ratio of 2.
    const QSize shown = (QSizeF(320, 180) * view.devicePixelRatioF()).toSize();
    ASSERT_TRUE(spinUntil([&] { return view.currentImage().size() == shown; })) << "the view keeps the frame's size";
    EXPECT_EQ(view.drawableSize(), QSize(640, 360)) << "the frame's own size is still told";
}

TEST(VideoView, EveryPaintShowsOneWholeFrameWhileFramesOfChangingSizeStream)
{
    RTCVideoView view;
    view.resize(320, 180);
    view.show();
    std::atomic<bool> stop{false};
    // Red and blue frames in two sizes of one shape, so each fills the view; large ones, so a
    // conversion takes long enough to meet a paint.
    std::thread feeder([&] {
        for (int i = 0; !stop; ++i) {
            // The size changes every three frames and the colour every frame: frames 0 to 2 are
            // 1280x720, frames 3 to 5 are 1920x1080, and odd ones are red.
            const QSize size = (i / 3) % 2 ? QSize(1920, 1080) : QSize(1280, 720);
            view.renderFrame(i % 2 ? kRedFrame(size.width(), size.height())
                                   : solid(size.width(), size.height(), 41, 240, 110));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    int red = 0, blue = 0, torn = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage shot = view.grab().toImage();
        if (view.currentImage().isNull()) continue;
        auto isRed = [](QRgb px) { return qRed(px) > 200 && qBlue(px) < 60; };
        auto isBlue = [](QRgb px) { return qBlue(px) > 200 && qRed(px) < 60; };
        int reds = 0, blues = 0;
        // Walks down the middle column in steps of 8. At 180 rows that is 23 samples from row 2 to
        // row 178, and finding both colours among them means two frames in one paint.
        for (int y = 2; y < shot.height(); y += 8) {
            const QRgb px = shot.pixel(shot.width() / 2, y);
            reds += isRed(px);
            blues += isBlue(px);
        }
        if (reds && blues) ++torn;
        else if (reds) ++red;
        else if (blues) ++blue;
    }
    stop = true;
    // The feeder uses the view, so it must end before the view is destroyed. Leaving the test
    // between its start and this join, as a failed ASSERT would, destroys a running std::thread
    // and terminates the process.
    feeder.join();
    EXPECT_EQ(torn, 0) << "a paint showed two frames at once";
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_FALSE(view.currentImage().isNull());
}

// The view paints black bars beside the picture and the picture itself, nothing under it: every
// pixel must come out as painting the whole view black first and the picture over it would.
TEST(VideoView, APaintIsThePictureOnBlackBarsWhateverTheShapes)
{
    struct Case {
        QSize view, frame;
        bool mirrored;
    };
    // 640x360 in 333x180 is fitted to 320x180, with bars of 6 pixels left and 7 right; mirroring
    // swaps them. 160x90 in 320x301 grows to 320x180, with 60 rows above and 61 below.
    const Case cases[] = {
        {{320, 180}, {640, 360}, false},  // the same shape: no bars
        {{333, 180}, {640, 360}, false},  // bars left and right, an odd pixel between them
        {{333, 180}, {640, 360}, true},   // mirrored: the odd pixel on the other side
        {{320, 301}, {160, 90}, false},   // a small frame drawn larger, bars above and below
        {{321, 301}, {160, 90}, true},
    };
    for (const Case& c : cases) {
        RTCVideoView view;
        view.resize(c.view);
        view.setMirrored(c.mirrored);
        view.renderFrame(redBlue(c.frame.width(), c.frame.height()));
        ASSERT_TRUE(spinUntil([&] { return !view.currentImage().isNull(); }));
        QImage painted(c.view, QImage::Format_RGB32);
        painted.fill(Qt::magenta);  // whatever the paint leaves shows
        // Empty flags keep Qt from drawing the window background first, which would cover a gap
        // the view's own paint left.
        view.render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage expected(c.view, QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter p(&expected);
            // The reference is built from the view's own picture, so the comparison covers
            // placement, bars and scaling but not the colour conversion.
            const QImage image = view.currentImage();
            const QSize fitted = image.size().scaled(c.view, Qt::KeepAspectRatio);
            const QRect target(QPoint((c.view.width() - fitted.width()) / 2, (c.view.height() - fitted.height()) / 2),
                               fitted);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (c.mirrored) {
                // Maps x to width - x: a picture from 6 to 326 in a view of 333 lands on 7 to 327.
                p.translate(c.view.width(), 0);
                p.scale(-1, 1);
            }
            p.drawImage(target, image);
        }
        EXPECT_TRUE(painted == expected) << c.view.width() << "x" << c.view.height() << " mirrored " << c.mirrored;
    }
}

int main(int argc, char** argv)
{
    // A screen of its own: a test reads the view back from the screen, where other tests' windows
    // shown later would lie over it.
    return zuv::test::runOnPrivateScreen(argc, argv, {"-screen", "0", "1280x720x24"});
}
