/*
 * Runs the screen and window capturers against private Xvfb servers and checks what they deliver:
 * size, colours, pointer, choice of display, number of capture threads and reuse of buffers. A
 * test using the DesktopCapture fixture first calls start(), which brings up the server, an Xlib
 * connection, the log capture and the collector; then it draws windows or adds monitors and starts
 * a capturer. Frames arrive on the capture thread and land in FrameCollector, where the test waits
 * for them by count and reads them under the lock.
 */
#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "XvfbServer.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCWindowVideoCapturer.h"
// Xlib after gtest: its macros (None, Bool) would break gtest's templates.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

using namespace zuv;
using namespace zuv::rtc;
using namespace std::chrono_literals;

namespace {

// `last` keeps a reference to the newest frame's buffer, and `held` to all of them when holdAll is
// set. The two buffer tests at the end depend on when these references are dropped.
struct FrameCollector : RTCVideoCapturerDelegate {
    void didCaptureVideoFrame(RTCVideoCapturer*, const media::VideoFrame& frame) override
    {
        std::lock_guard lock(mutex);
        ++count;
        last = frame;
        if (holdAll) held.push_back(frame);
        cv.notify_all();
    }
    // Waits for `more` frames after the ones seen so far.
    bool waitMore(int more, std::chrono::milliseconds timeout = 60s)
    {
        std::unique_lock lock(mutex);
        // The target is relative to the count at the call, so older frames do not satisfy it. A
        // frame already on its way does, which is why tests wait for two or more when a change has
        // to be visible.
        int target = count + more;
        return cv.wait_for(lock, timeout, [&] { return count >= target; });
    }
    media::VideoFrame lastFrame()
    {
        std::lock_guard lock(mutex);
        return last;
    }
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    bool holdAll = false;
    media::VideoFrame last;
    std::vector<media::VideoFrame> held;
};

struct Yuv {
    int y, u, v;
};
// Chroma has half the resolution both ways, so luma pixel (101, 51) takes its colour from chroma
// sample (50, 25).
Yuv pixelAt(const media::VideoFrame& f, int x, int y)
{
    const auto& b = *f.buffer;
    return {b.dataY()[y * b.strideY() + x], b.dataU()[(y / 2) * b.strideU() + x / 2],
            b.dataV()[(y / 2) * b.strideV() + x / 2]};
}
// The margin of 14 absorbs rounding in colour conversion and blending from downscaling, yet is far
// smaller than the gaps between the three test colours.
void expectColour(const Yuv& got, const Yuv& want, const char* what)
{
    EXPECT_NEAR(got.y, want.y, 14) << what;
    EXPECT_NEAR(got.u, want.u, 14) << what;
    EXPECT_NEAR(got.v, want.v, 14) << what;
}
// Pure red, green and blue in limited-range BT.601, where luma runs from 16 to 235.
constexpr Yuv kRed{82, 90, 240}, kGreen{145, 54, 34}, kBlue{41, 240, 110};

using zuv::rtc::test::threadsNamed;

// One private X server per test, with the capture logs collected.
struct DesktopCapture : ::testing::Test {
    // A failed ASSERT returns from this helper only, not from the test that called it.
    void start(int w, int h)
    {
        xvfb = std::make_unique<zuv::test::XvfbServer>(w, h);
        ASSERT_TRUE(xvfb->ok()) << "Xvfb did not start";
        dpy = XOpenDisplay(xvfb->display().c_str());
        ASSERT_NE(dpy, nullptr);
        log = std::make_unique<zuv::rtc::test::LogCapture>();
        collector = std::make_shared<FrameCollector>();
    }
    // The display connection is closed here while the server still runs; `xvfb` is destroyed later
    // with the fixture. `dpy` is null if the server never came up.
    void TearDown() override
    {
        log.reset();
        if (dpy) XCloseDisplay(dpy);
    }
    // Each new window is mapped on top of the earlier ones. XSync returns once the server has
    // handled the requests, so a capture started afterwards finds the window there.
    Window window(int x, int y, int w, int h, unsigned long rgb)
    {
        Window win =
            XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, unsigned(w), unsigned(h), 0, 0, rgb);
        XMapRaised(dpy, win);
        XSync(dpy, False);
        return win;
    }
    // The monitor added with takeOutput claims the server's output, so the server stops listing
    // one of its own for it. The added monitors then make up the whole list, as the "range:2" in
    // the two-display test shows.
    void addMonitor(const char* name, int x, int y, int w, int h, bool takeOutput)
    {
        Window root = DefaultRootWindow(dpy);
        XRRScreenResources* res = XRRGetScreenResources(dpy, root);
        XRRMonitorInfo* m = XRRAllocateMonitor(dpy, takeOutput ? 1 : 0);
        m->name = XInternAtom(dpy, name, False);
        m->x = x, m->y = y, m->width = w, m->height = h, m->mwidth = 300, m->mheight = 200;
        m->primary = takeOutput;
        if (takeOutput) m->outputs[0] = res->outputs[0];
        XRRSetMonitor(dpy, root, m);
        XSync(dpy, False);
        XFree(m);
        XRRFreeScreenResources(res);
    }
    int countLogs(const std::string& text) { return log ? log->count(text) : 0; }
    std::unique_ptr<RTCScreenVideoCapturer> screenCapturer()
    {
        return std::make_unique<RTCScreenVideoCapturer>(collector, xvfb->display().c_str());
    }

    std::unique_ptr<zuv::test::XvfbServer> xvfb;
    Display* dpy = nullptr;
    std::shared_ptr<FrameCollector> collector;
    std::unique_ptr<zuv::rtc::test::LogCapture> log;
};

}  // namespace

TEST(DesktopCaptureSize, NarrowsOnlyPicturesWiderThan1920)
{
    struct Case {
        int w, h, tw, th;
    };
    // 2880x1800 shrinks to 1800 * 1920 / 2880 = 1200 rows. 1921x1000 gives 999.48, cut to 999, so
    // an odd height is possible. Exactly 1920 is left alone.
    for (auto c : {Case{2880, 1800, 1920, 1200},
                   {3840, 2160, 1920, 1080},
                   {1920, 1080, 1920, 1080},
                   {1440, 900, 1440, 900},
                   {1921, 1000, 1920, 999}}) {
        auto [tw, th] = RTCDesktopCaptureCallback::targetSize(c.w, c.h);
        EXPECT_EQ(tw, c.tw) << c.w;
        EXPECT_EQ(th, c.th) << c.w;
    }
}

// Each display size on a server of its own: what reaches the source.
class DisplaySize : public DesktopCapture, public ::testing::WithParamInterface<std::array<int, 4>> {};

TEST_P(DisplaySize, IsDeliveredAtTheNarrowedSize)
{
    auto [w, h, tw, th] = GetParam();
    start(w, h);
    auto capturer = screenCapturer();
    // The second argument selects the source: a display index for the screen capturer, a window id
    // for the window capturer.
    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(1));
    auto frame = collector->lastFrame();
    EXPECT_EQ(frame.width(), tw);
    EXPECT_EQ(frame.height(), th);
    EXPECT_EQ(frame.rotation, 0);
}
INSTANTIATE_TEST_SUITE_P(Xvfb, DisplaySize,
                         ::testing::Values(std::array<int, 4>{2880, 1800, 1920, 1200},
                                           std::array<int, 4>{3840, 2160, 1920, 1080},
                                           std::array<int, 4>{1440, 900, 1440, 900}));

TEST_F(DesktopCapture, WindowAndPointerShowWhereTheyAre)
{
    start(640, 480);
    window(100, 50, 200, 100, 0xff0000);
    // The pointer is placed on the black root, clear of the red window, which spans 100 to 300
    // across and 50 to 150 down.
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 450, 300);
    XSync(dpy, False);
    auto capturer = screenCapturer();
    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(2));
    auto frame = collector->lastFrame();
    expectColour(pixelAt(frame, 200, 100), kRed, "inside the window");
    EXPECT_LT(pixelAt(frame, 20, 20).y, 30) << "black root outside";
    // Counts pixels brighter than 180 in a 25x25 square. On the black root only the pointer can
    // supply them; the second spot, with neither pointer nor window, has to give zero.
    auto brightNear = [&](int cx, int cy) {
        int bright = 0;
        for (int y = cy - 12; y <= cy + 12; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) bright += pixelAt(frame, x, y).y > 180;
        return bright;
    };
    EXPECT_GT(brightNear(450, 300), 5) << "the pointer is drawn in";
    EXPECT_EQ(brightNear(300, 400), 0);
}

TEST_F(DesktopCapture, CoveredWindowShowsItsOwnContentAndAClosedOneIsRefused)
{
    start(640, 480);
    Window blue = window(50, 50, 200, 200, 0x0000ff);
    RTCWindowVideoCapturer capturer(collector, xvfb->display().c_str());
    ASSERT_TRUE(capturer.startCapture(10, blue));
    EXPECT_EQ(capturer.wid(), blue);
    // It spans 40 to 300 both ways and the blue one 50 to 250, so a copy taken from the screen
    // would show only green.
    window(40, 40, 260, 260, 0x00ff00);  // covers it whole
    ASSERT_TRUE(collector->waitMore(3));
    auto frame = collector->lastFrame();
    ASSERT_EQ(frame.width(), 200);
    ASSERT_EQ(frame.height(), 200);
    expectColour(pixelAt(frame, 100, 100), kBlue, "covered window");
    capturer.stopCapture();

    Window gone = window(10, 10, 50, 50, 0xff0000);
    XDestroyWindow(dpy, gone);
    // Ensures the server has destroyed the window before its id is tried.
    XSync(dpy, False);
    RTCWindowVideoCapturer other(collector, xvfb->display().c_str());
    EXPECT_FALSE(other.startCapture(10, gone));
    // Zero is a valid display index but not a valid window id.
    EXPECT_FALSE(other.startCapture(10, 0));
}

TEST_F(DesktopCapture, TwoDisplaysInOrderAndAnIndexPastThemIsRefused)
{
    // Wide enough for both monitors side by side: 1440 + 2880 = 4320.
    start(4320, 1800);
    addMonitor("LEFT", 0, 0, 1440, 900, true);
    addMonitor("RIGHT", 1440, 0, 2880, 1800, false);
    // Placed in root coordinates; on the second display its left edge is at 100.
    window(1440 + 100, 100, 300, 300, 0x00ff00);
    auto capturer = screenCapturer();
    EXPECT_FALSE(capturer->startCapture(10, 2));
    EXPECT_EQ(countLogs("[screen sharing] The capture screen index 2 is out of screen source range:2"), 1);

    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(2));
    EXPECT_EQ(collector->lastFrame().width(), 1440);
    EXPECT_EQ(countLogs("Allocate new memory for frame buffer."), 1);

    // A start while running switches the display from the next tick on.
    EXPECT_FALSE(capturer->startCapture(10, 1));
    EXPECT_EQ(countLogs("Capture already been running..."), 1);
    // The switch takes effect on a later tick, so frames of the old width may still arrive. The
    // loop is bounded at 50 waits.
    for (int i = 0; i < 50 && collector->lastFrame().width() != 1920; ++i) collector->waitMore(1);
    ASSERT_TRUE(collector->waitMore(2));
    auto frame = collector->lastFrame();
    ASSERT_EQ(frame.width(), 1920);
    EXPECT_EQ(frame.height(), 1200);
    // The second display is scaled by 1920 / 2880, so source point 200 lands at 133, inside the
    // window that now covers about 66 to 266.
    expectColour(pixelAt(frame, 200 * 1920 / 2880, 200 * 1920 / 2880), kGreen,
                 "window on the second display");
    // The new picture size needs a buffer of its own, hence one allocation more than for the first
    // display.
    EXPECT_EQ(countLogs("Allocate new memory for frame buffer."), 2);
}

TEST_F(DesktopCapture, StopThenStartAtOnceLeavesOneCaptureThread)
{
    start(320, 240);
    auto capturer = screenCapturer();
    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(1));
    // Restarts at once, without waiting for the stopped thread to end, to provoke two capture
    // threads living side by side.
    for (int i = 0; i < 5; ++i) {
        capturer->stopCapture();
        ASSERT_TRUE(capturer->startCapture(10, 0));
    }
    // The stopped threads end as they find their stop: one stays.
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         threadsNamed(RTCDesktopVideoCapturer::kThreadName) != 1 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(threadsNamed(RTCDesktopVideoCapturer::kThreadName), 1);
    // The thread that remains must also be one that still delivers.
    ASSERT_TRUE(collector->waitMore(2));

    capturer->stopCapture();
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         threadsNamed(RTCDesktopVideoCapturer::kThreadName) > 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(threadsNamed(RTCDesktopVideoCapturer::kThreadName), 0);
    // A tick that falls between a stop and its start (a loaded machine) ends that thread and the
    // start makes the next one: more than one exit then, but never two threads at once.
    EXPECT_GE(countLogs("[screen sharing] exit capture"), 1);
}

TEST_F(DesktopCapture, AFrameStillHeldDownstreamIsNeverRefilled)
{
    start(320, 240);
    // Set before the capture starts, so no frame is missed and the flag is not changed while the
    // capture thread reads it.
    collector->holdAll = true;
    auto capturer = screenCapturer();
    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(3));
    capturer->stopCapture();
    // Lets a frame still under way at the stop arrive before the list is examined.
    std::this_thread::sleep_for(250ms);
    std::lock_guard lock(collector->mutex);
    // Every held frame keeps its buffer alive, so an address cannot be freed and handed out again;
    // two equal neighbours could only mean a buffer refilled while in use.
    for (std::size_t i = 1; i < collector->held.size(); ++i)
        EXPECT_NE(collector->held[i].buffer, collector->held[i - 1].buffer);
}

TEST_F(DesktopCapture, ABufferNobodyHoldsIsReused)
{
    start(320, 240);
    auto capturer = screenCapturer();
    ASSERT_TRUE(capturer->startCapture(10, 0));
    ASSERT_TRUE(collector->waitMore(1));
    // The returned copy dies at the end of this statement, leaving `last` as the collector's only
    // reference. The raw pointer is only compared, not dereferenced.
    const void* first = collector->lastFrame().buffer.get();
    {
        std::lock_guard lock(collector->mutex);
        // Drops that last reference, which frees the buffer for the next frame.
        collector->last = {};
    }
    ASSERT_TRUE(collector->waitMore(1));
    EXPECT_EQ(collector->lastFrame().buffer.get(), first);
}
