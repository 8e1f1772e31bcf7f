/*
 * Runs the capture thread shared by screen and window capture. A start sets the flag and makes a
 * thread if none is ticking; each tick captures and delivers one picture, then checks the flag.
 * Stopping only clears the flag, so one more picture may still be delivered afterwards. One mutex
 * covers the capturer during captures and source changes, the other the thread's start and exit.
 */
#include "RTCDesktopVideoCapturer.h"

#include "VideoLog.h"

#include <chrono>
#include <pthread.h>

namespace zuv::rtc {

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);
}

RTCDesktopVideoCapturer::RTCDesktopVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate,
                                                 std::unique_ptr<platform::screen::DesktopCapturer> capturer)
    : RTCVideoCapturer(std::move(delegate)), m_capturer(std::move(capturer))
{
}

RTCDesktopVideoCapturer::~RTCDesktopVideoCapturer()
{
    stopCapture();
    std::thread thread;
    {
        std::lock_guard lock(m_threadMutex);
        // The thread is joined outside the lock because it needs this same mutex to leave its
        // loop.
        thread = std::move(m_captureThread);
    }
    // Its next tick sees the cleared flag and ends the thread.
    if (thread.joinable()) thread.join();
}

bool RTCDesktopVideoCapturer::sourceList(std::vector<platform::screen::DesktopSource>& sources)
{
    std::lock_guard lock(m_capturerMutex);
    return m_capturer->getSourceList(sources);
}

bool RTCDesktopVideoCapturer::selectSource(std::uint64_t id)
{
    std::lock_guard lock(m_capturerMutex);
    return m_capturer->selectSource(id);
}

bool RTCDesktopVideoCapturer::commonStart()
{
    if (m_startFlag) {
        ZUV_VIDEO_LOG("[screen sharing] Capture already been running...");
        return false;
    }
    // The exit check takes this lock too, so a stopping thread either sees the new flag and goes
    // on, or has already cleared m_threadTicking and is replaced here.
    std::unique_lock lock(m_threadMutex);
    m_startFlag = true;
    if (m_threadTicking) return true;  // a stopping thread that has not left yet simply goes on
    if (m_captureThread.joinable()) m_captureThread.join();  // it has left its loop already
    m_threadTicking = true;
    m_captureThread = std::thread([this] { runloopMethod(); });
    return true;
}

void RTCDesktopVideoCapturer::stopCapture()
{
    ZUV_VIDEO_LOG("[screen sharing] stopCapture in ");
    m_startFlag = false;
}

void RTCDesktopVideoCapturer::runloopMethod()
{
    pthread_setname_np(pthread_self(), kThreadName);
    auto next = std::chrono::steady_clock::now() + kTick;
    for (;;) {
        std::this_thread::sleep_until(next);
        next += kTick;
        const auto now = std::chrono::steady_clock::now();
        // A capture running from 300 to 750 ms makes the sleep until 400 return at once; next
        // becomes 500, already past, so it moves to 850.
        if (next < now) next = now + kTick;  // a long stall does not make a burst of ticks
        if (!actionMethod()) return;
    }
}

bool RTCDesktopVideoCapturer::actionMethod()
{
    {
        // Held through the callback as well, but released before the thread lock is taken, so the
        // two are not nested here.
        std::lock_guard lock(m_capturerMutex);
        platform::screen::DesktopFrame frame;
        auto result = m_capturer->captureFrame(frame);
        m_callback.OnCaptureResult(result, frame);
    }
    std::lock_guard lock(m_threadMutex);
    if (m_startFlag) return true;
    ZUV_VIDEO_LOG("[screen sharing] exit capture");
    m_threadTicking = false;
    return false;
}

}  // namespace zuv::rtc
