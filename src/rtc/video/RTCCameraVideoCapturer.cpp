/*
 * Runs a camera back end through two serial queues and passes cropped frames to the delegate.
 * Start and stop requests are queued on the session queue, so they take effect one after another
 * and their callers do not wait. The back end's handler moves each accepted frame to the frame
 * queue, where it is cropped, counted and delivered.
 */
#include "RTCCameraVideoCapturer.h"

#include "CameraCrop.h"
#include "VideoLog.h"

namespace zuv::rtc {

RTCCameraVideoCapturer::RTCCameraVideoCapturer(std::weak_ptr<RTCVideoCapturerDelegate> delegate,
                                               std::shared_ptr<CameraBackend> backend)
    : RTCVideoCapturer(std::move(delegate)), m_backend(std::move(backend))
{
}

RTCCameraVideoCapturer::~RTCCameraVideoCapturer()
{
    // The order matters: once the session queue is down no queued start can run after the stop,
    // and the back end is stopped before the queue its handler posts to.
    m_sessionQueue.shutdown();
    if (m_backend && m_isRunning) m_backend->stop();
    m_frameQueue.shutdown();
}

std::vector<CameraDevice> RTCCameraVideoCapturer::captureDevices() { return makePlatformCameraBackend()->devices(); }

std::vector<CameraFormat> RTCCameraVideoCapturer::supportedFormatsForDevice(const CameraDevice& device)
{
    return makePlatformCameraBackend()->formats(device.uniqueId);
}

void RTCCameraVideoCapturer::startCaptureWithDevice(const CameraDevice& device, const CameraFormat& format, int fps,
                                                    std::function<void(bool)> completion)
{
    std::uint64_t request = 0;
    {
        std::lock_guard lock(m_requestMutex);
        request = ++m_requests;
        m_willBeRunning = true;
    }
    // Device and format are captured by value because the task may outlive the caller's arguments.
    // The completion runs on the session queue.
    m_sessionQueue.post([this, request, device, format, fps, completion = std::move(completion)] {
        if (m_isRunning) m_backend->stop();
        bool ok = m_backend && m_backend->start(device.uniqueId, format, fps > 0 ? fps : 1,
                                                [this](const media::VideoFrame& frame) {
                                                    // A slow consumer drops pictures instead of building a backlog.
                                                    if (m_framesQueued > 1) return;
                                                    // The count drops before the frame is handled, so
                                                    // one frame can be in work while two more wait.
                                                    ++m_framesQueued;
                                                    m_frameQueue.post([this, frame] {
                                                        --m_framesQueued;
                                                        captureOutput(frame);
                                                    });
                                                });
        if (!ok) ZUV_RTC_LOG(Error, "camera " << device.uniqueId << " could not start");
        m_isRunning = ok;
        if (!ok) {
            std::lock_guard lock(m_requestMutex);
            // If start 1 fails after start 2 was requested, m_requests is 2 and the flag stays set
            // for the later start.
            if (m_requests == request) m_willBeRunning = false;
        }
        if (completion) completion(ok);
    });
}

void RTCCameraVideoCapturer::stopCapture(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_requestMutex);
        ++m_requests;
        m_willBeRunning = false;
    }
    m_sessionQueue.post([this, completion = std::move(completion)] {
        if (m_isRunning) m_backend->stop();
        m_isRunning = false;
        if (completion) completion();
    });
}

void RTCCameraVideoCapturer::captureOutput(const media::VideoFrame& frame)
{
    // A frame without a picture is neither counted nor delivered.
    if (!frame.buffer) return;
    media::VideoFrame cropped = cropFrame(frame, cameraCropRect(frame.width(), frame.height()));
    if (++m_frameCount % 100 == 0) ZUV_VIDEO_LOG("time for 100 frames for capture:" << this);
    deliver(cropped);
}

}  // namespace zuv::rtc
