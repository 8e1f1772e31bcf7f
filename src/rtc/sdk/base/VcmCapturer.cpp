/*
 * Opens a camera, runs it on a dedicated serial queue and passes its frames, shrunk where needed,
 * to a video source. The module delivers into onFrame, which first applies the configured maximum
 * and then the pixel limit the source's sinks ask for. The requested capability and the maximum
 * are shared between callers, the queue and frame delivery, so they are read and written under
 * m_mutex. Opening by index also starts the camera, while opening by id needs a later
 * ResetCaptureCapability. The track source factories at the end tie a capturer's lifetime to the
 * source they return.
 */
#include "VcmCapturer.h"

#include <cmath>

#include "PeerConnectionDependencyFactory.h"
#include "platform/media/I420Buffer.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::base {

std::pair<int, int> CapFrameSize(int width, int height, int maxWidth, int maxHeight)
{
    // Widened before multiplying so that large dimensions do not overflow int.
    const long long pixels = static_cast<long long>(width) * height;
    // The comparison is on area, not on each side. With a maximum of 1920x1080 the limit is 2040 *
    // 1200 = 2448000 pixels, so 1920x1200 (2304000) is kept, while 3840x2160 (8294400) becomes
    // 1920x1080.
    const long long limit = static_cast<long long>(maxWidth + 120) * (maxHeight + 120);
    return pixels <= limit ? std::pair{width, height} : std::pair{maxWidth, maxHeight};
}

std::pair<int, int> AdaptFrameSize(int width, int height, int maxPixelCount)
{
    const long long pixels = static_cast<long long>(width) * height;
    // A limit of zero or less means none, and a frame is never enlarged.
    if (maxPixelCount <= 0 || pixels <= maxPixelCount) return {width, height};
    // The square root turns an area ratio into a side ratio. For 1280x720 and a limit of 500000
    // the scale is about 0.7366, which gives 942x530, or 499260 pixels.
    const double scale = std::sqrt(static_cast<double>(maxPixelCount) / static_cast<double>(pixels));
    // Clearing the lowest bit rounds down to an even side, and the floor of 2 keeps a tiny limit
    // from producing a zero-sized frame.
    const int w = std::max(2, static_cast<int>(width * scale) & ~1);
    const int h = std::max(2, static_cast<int>(height * scale) & ~1);
    return {w, h};
}

VcmCapturer::VcmCapturer(std::shared_ptr<zuv::webrtc::VideoSource> output)
    : m_output(std::move(output)),
      m_captureThread(std::make_unique<zuv::platform::SerialQueue>("vcm_capture"))
{
}

std::unique_ptr<VcmCapturer> VcmCapturer::Create(int width, int height, int targetFps, int deviceIndex,
                                                 std::shared_ptr<zuv::webrtc::VideoSource> output)
{
    // The constructor is private, so std::make_unique could not be used here.
    std::unique_ptr<VcmCapturer> capturer(new VcmCapturer(std::move(output)));
    if (!capturer->Init(width, height, targetFps, deviceIndex)) {
        ZUV_RTC_LOG(Warning, "Create: Failed to create VcmCapturer(w = " << width << ", h = " << height
                                                                         << ", fps = " << targetFps << ")");
        return nullptr;
    }
    return capturer;
}

std::unique_ptr<VcmCapturer> VcmCapturer::Create(int width, int height, int targetFps,
                                                 const std::string& uniqueId,
                                                 std::shared_ptr<zuv::webrtc::VideoSource> output)
{
    std::unique_ptr<VcmCapturer> capturer(new VcmCapturer(std::move(output)));
    // Success means only that the module is open with its capability recorded; no frames arrive
    // until ResetCaptureCapability starts it.
    if (!capturer->InitByUniqueId(width, height, targetFps, uniqueId)) {
        ZUV_RTC_LOG(Warning, "Create: Failed to create VcmCapturer(w = " << width << ", h = " << height
                                                                         << ", fps = " << targetFps << ")");
        return nullptr;
    }
    return capturer;
}

bool VcmCapturer::Init(int width, int height, int targetFps, int deviceIndex)
{
    ZUV_RTC_LOG(Info, "Init: width:" << width << ", height:" << height << ", target_fps:" << targetFps
                                     << ", captrue_device_index:" << deviceIndex);
    const auto devices = zuv::capture::listCaptureDevices();
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size())) {
        ZUV_RTC_LOG(Error, "Init:  init failed.");
        Destroy();
        return false;
    }
    const auto& device = devices[static_cast<std::size_t>(deviceIndex)];
    // The lambda captures locals by reference and m_module is tested right after, so this relies
    // on postSync returning only once the work has run.
    m_captureThread->postSync([&] { m_module = zuv::capture::VideoCapturer::open(device.uniqueId); });
    if (!m_module) {
        ZUV_RTC_LOG(Error, "Init:  Create vcm_ failed.");
        return false;
    }
    {
        // The lock is confined to this block because StartCaptureOnVcmThread takes m_mutex on the
        // queue through CaptureSettings. Holding it across the postSync below would deadlock.
        std::lock_guard lock(m_mutex);
        m_capability = {width, height, targetFps};
    }
    SetMaxResolution(width, height);
    // Starts out as failure, so the result counts as success only if the queued start really ran
    // and returned 0.
    int rc = -1;
    m_captureThread->postSync([&] { rc = StartCaptureOnVcmThread(); });
    if (rc != 0) {
        Destroy();
        return false;
    }
    return true;
}

bool VcmCapturer::InitByUniqueId(int width, int height, int targetFps, const std::string& uniqueId)
{
    m_captureThread->postSync([&] { m_module = zuv::capture::VideoCapturer::open(uniqueId); });
    if (!m_module) {
        ZUV_RTC_LOG(Error, "Init: Create vcm_ failed.");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_capability = {width, height, targetFps};
    }
    SetMaxResolution(width, height);
    return true;
}

// Runs on the capture queue. The capability is read at this moment, so it must be stored before
// the start is posted.
int VcmCapturer::StartCaptureOnVcmThread()
{
    ZUV_RTC_LOG(Info, "StartCaptureOnVCMThread");
    if (!m_module) return -1;
    // Registers this object as the frame sink, so it has to stay alive until the module is
    // stopped.
    return m_module->start(CaptureSettings(), this) ? 0 : -1;
}

VcmCapturer::~VcmCapturer()
{
    ZUV_RTC_LOG(Info, "~VcmCapturer");
    Destroy();
    m_captureThread->shutdown();  // runs nothing more; pending work is dropped
    if (m_module) m_module->stop();
    m_module.reset();
}

zuv::capture::CaptureCapability VcmCapturer::CaptureSettings() const
{
    std::lock_guard lock(m_mutex);
    ZUV_RTC_LOG(Info, "CaptureSettings: (zuvrtc)capability_.width = "
                          << m_capability.width << ",capability_.height = " << m_capability.height);
    return m_capability;
}

// Restarts the camera at a new size and keeps the stored frame rate. The delivery maximum is not
// touched here; SetMaxResolution changes that.
bool VcmCapturer::ResetCaptureCapability(int width, int height)
{
    ZUV_RTC_LOG(Info, "ResetCaptureCapability");
    if (!m_module) return false;
    {
        std::lock_guard lock(m_mutex);
        m_capability.width = width;
        m_capability.height = height;
    }
    int rc = -1;
    // Stop and start share one queued task, so no other module work can run between them.
    m_captureThread->postSync([&] {
        ZUV_RTC_LOG(Info, "ResetCaptureCapabilityOnVCMThread");
        if (m_module) m_module->stop();
        rc = StartCaptureOnVcmThread();
    });
    return rc == 0;
}

void VcmCapturer::Destroy()
{
    ZUV_RTC_LOG(Info, "Destroy");
    // Makes repeated calls harmless: after the first one the module is gone and nothing is posted.
    if (!m_module) return;
    m_captureThread->postSync([this] {
        ZUV_RTC_LOG(Info, "StopCaptureOnVCMThread");
        if (m_module) m_module->stop();
        ZUV_RTC_LOG(Info, "ReleaseOnVCMThread");
        m_module.reset();
    });
    ZUV_RTC_LOG(Info, "Destroy out");
}

void VcmCapturer::SetMaxResolution(int width, int height)
{
    // Anything narrower than 160 or lower than 120 is ignored and the previous maximum stays, so
    // Init with 100x100 still caps at the 1920x1080 default.
    if (width < 160 || height < 120) return;
    std::lock_guard lock(m_mutex);
    m_maxWidth = width;
    m_maxHeight = height;
}

std::pair<int, int> VcmCapturer::MaxResolution() const
{
    std::lock_guard lock(m_mutex);
    return {m_maxWidth, m_maxHeight};
}

void VcmCapturer::onFrame(const zuv::media::VideoFrame& frame)
{
    if (!frame.buffer || !m_output) return;
    zuv::media::VideoFrame out = frame;
    // Taken as one pair under the lock, so a concurrent SetMaxResolution cannot mix an old width
    // with a new height.
    const auto [maxW, maxH] = MaxResolution();
    const auto [cw, ch] = CapFrameSize(frame.width(), frame.height(), maxW, maxH);
    if (cw != frame.width() || ch != frame.height()) {
        out.buffer = frame.buffer->scaled(cw, ch);
        out.rotation = 0;
    }
    // Works on the already capped size, so the sinks' limit can only shrink the frame further.
    // wants() is asked again for each frame, so a changed limit applies from the next one.
    const auto [aw, ah] = AdaptFrameSize(out.width(), out.height(), m_output->wants().maxPixelCount);
    if (aw != out.width() || ah != out.height()) {
        out.buffer = out.buffer->scaled(aw, ah);
        out.rotation = 0;
    }
    m_output->pushFrame(out);
}

namespace {

std::shared_ptr<zuv::webrtc::VideoSource> wrap(std::shared_ptr<zuv::webrtc::VideoSource> source,
                                               std::unique_ptr<VcmCapturer> capturer)
{
    struct Holder {
        std::shared_ptr<zuv::webrtc::VideoSource> source;
        std::unique_ptr<VcmCapturer> capturer;
        ~Holder() { capturer.reset(); }  // the camera stops before the source goes
    };
    auto holder = std::make_shared<Holder>();
    holder->source = std::move(source);
    holder->capturer = std::move(capturer);
    // The aliasing constructor of shared_ptr: the result points at the source but owns the Holder,
    // so the last release destroys the capturer too. The capturer holds the plain source rather
    // than this pointer, so no ownership cycle arises.
    return {holder, holder->source.get()};
}

}  // namespace

std::shared_ptr<zuv::webrtc::VideoSource> CameraTrackSource::Create(int width, int height, int fps,
                                                                    int deviceIndex)
{
    ZUV_RTC_LOG(Info, "Create: width = " << width << ", height = " << height << ", fps = " << fps
                                         << ", capture_device_idx = " << deviceIndex);
    const int n = static_cast<int>(zuv::capture::listCaptureDevices().size());
    // Checked before a source is made, so a machine without a camera gets null at once.
    if (n < 1) {
        ZUV_RTC_LOG(Info, "Create:  create capturer failed!!!");
        return nullptr;
    }
    auto source = PeerConnectionDependencyFactory::GetInstance()->CreateVideoSource(false);
    for (int attempt = 0; attempt < n; ++attempt) {
        if (auto capturer = VcmCapturer::Create(width, height, fps, deviceIndex, source))
            return wrap(source, std::move(capturer));
    }
    ZUV_RTC_LOG(Info, "Create:  create capturer failed!!!");
    return nullptr;
}

std::shared_ptr<zuv::webrtc::VideoSource> CameraTrackSource::Create(int width, int height, int fps,
                                                                    const std::string& uniqueId)
{
    auto source = PeerConnectionDependencyFactory::GetInstance()->CreateVideoSource(false);
    auto capturer = VcmCapturer::Create(width, height, fps, uniqueId, source);
    // Opening by id leaves the camera stopped; a track source is there to deliver frames.
    if (!capturer || !capturer->ResetCaptureCapability(width, height)) return nullptr;
    return wrap(source, std::move(capturer));
}

}  // namespace zuv::rtc::base
