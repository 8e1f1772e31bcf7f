/*
 * Adapts the platform's capture layer to the camera interface and runs one capture at a time.
 * Frames travel from the capturer through onFrame() to the handler given to start(). A mutex
 * guards that handler and is held while it runs, so the handler must not call start() or stop()
 * itself.
 */
#include "CameraBackend.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/capture/VideoCapture.h"

namespace zuv::rtc {

namespace {

CameraFormat formatOf(const capture::CaptureCapability& c)
{
    // Without a minimum rate the maximum serves for both: 0 and 30 give 30 and 30, while 15 and 30
    // stay as they are.
    return {c.width, c.height, "I420", double(c.minFps > 0 ? c.minFps : c.maxFps), double(c.maxFps)};
}

class PlatformCameraBackend final : public CameraBackend, media::VideoSinkInterface {
public:
    ~PlatformCameraBackend() override { stop(); }

    std::vector<CameraDevice> devices() override
    {
        std::vector<CameraDevice> out;
        for (const auto& d : capture::listCaptureDevices()) out.push_back({d.uniqueId, d.name});
        return out;
    }

    std::vector<CameraFormat> formats(const std::string& uniqueId) override
    {
        std::vector<CameraFormat> out;
        for (const auto& d : capture::listCaptureDevices())
            if (d.uniqueId == uniqueId)
                for (const auto& c : d.capabilities) out.push_back(formatOf(c));
        return out;
    }

    bool start(const std::string& uniqueId, const CameraFormat& format, int fps,
               FrameHandler handler) override
    {
        if (format.width <= 0 || format.height <= 0 || !handler) return false;
        stop();
        auto capturer = capture::VideoCapturer::open(uniqueId);
        if (!capturer) return false;
        {
            std::lock_guard lock(m_handlerMutex);
            // Installed before the capturer starts, so the first frame already finds it.
            m_handler = std::move(handler);
        }
        if (!capturer->start({format.width, format.height, cameraDeliveryRate(format, fps)}, this))
            return false;
        m_capturer = std::move(capturer);
        return true;
    }

    void stop() override
    {
        // The mutex is not taken yet: if the capturer waits here for a running onFrame(), holding
        // it would deadlock.
        if (m_capturer) m_capturer->stop();
        m_capturer.reset();
        std::lock_guard lock(m_handlerMutex);
        m_handler = nullptr;
    }

private:
    void onFrame(const media::VideoFrame& frame) override
    {
        std::lock_guard lock(m_handlerMutex);
        if (m_handler) m_handler(frame);
    }

    std::unique_ptr<capture::VideoCapturer> m_capturer;
    std::mutex m_handlerMutex;
    FrameHandler m_handler;
};

}  // namespace

int cameraDeliveryRate(const CameraFormat& format, int fps)
{
    const int fastest = int(std::floor(format.maxFps));
    // A maxFps of 29.97 counts as 29, so asking for 15 gives 29 and asking for 30 gives 30. The 1
    // keeps out zero and negative rates.
    return std::max({fastest, fps, 1});
}

std::shared_ptr<CameraBackend> makePlatformCameraBackend()
{
    return std::make_shared<PlatformCameraBackend>();
}

}  // namespace zuv::rtc
