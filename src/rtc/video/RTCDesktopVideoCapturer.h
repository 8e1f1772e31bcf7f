#pragma once

#include "RTCDesktopCaptureCallback.h"
#include "RTCVideoCapturer.h"

#include "platform/screen/DesktopCapturer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace zuv::rtc {

// Shared part of the screen and window capturers: one capture thread ticking every 0.1 s.
// start and stop come from the engine's working queue; the ticks run on the capture thread.
class RTCDesktopVideoCapturer : public RTCVideoCapturer {
public:
    static constexpr const char* kThreadName = "zuv.desktopcap";

    ~RTCDesktopVideoCapturer() override;
    void stopCapture();
    bool isRunning() const { return m_startFlag; }

protected:
    RTCDesktopVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate,
                            std::unique_ptr<platform::screen::DesktopCapturer> capturer);
    // Lists or selects under the lock the ticks hold, so a new source lands between captures.
    bool sourceList(std::vector<platform::screen::DesktopSource>& sources);
    bool selectSource(std::uint64_t id);
    bool commonStart();

    std::uint64_t m_fps = 0;

private:
    friend class RTCDesktopCaptureCallback;
    void deliverFrame(const media::VideoFrame& frame) { deliver(frame); }
    void runloopMethod();
    bool actionMethod();

    std::mutex m_capturerMutex;  // held by every capture and every source selection
    std::unique_ptr<platform::screen::DesktopCapturer> m_capturer;
    RTCDesktopCaptureCallback m_callback{*this};
    std::atomic<bool> m_startFlag{false};

    std::mutex m_threadMutex;  // guards the thread object and whether it still ticks
    std::thread m_captureThread;
    bool m_threadTicking = false;
};

}  // namespace zuv::rtc
