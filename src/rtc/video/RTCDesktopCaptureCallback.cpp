/*
 * Converts captured ARGB desktop pictures to I420 and delivers them through the owning capturer. A
 * picture passes the result and size checks, is scaled down if it is too wide, and is then
 * converted into a buffer that is reused between frames when nobody else holds it. The buffer and
 * the scaling memory are unlocked state, so calls must not overlap.
 */
#include "RTCDesktopCaptureCallback.h"

#include "RTCDesktopVideoCapturer.h"
#include "VideoLog.h"

#include <libyuv/convert.h>
#include <libyuv/scale_argb.h>

#include <chrono>

namespace zuv::rtc {

std::pair<int, int> RTCDesktopCaptureCallback::targetSize(int w, int h)
{
    if (w <= kMaxWidth) return {w, h};
    // The 64-bit product cannot overflow: 2560x1440 gives 1440 * 1920 / 2560 = 1080. Height alone
    // is not limited, so 1200x4000 passes unchanged.
    return {kMaxWidth, int(std::int64_t(h) * kMaxWidth / w)};
}

std::shared_ptr<media::I420Buffer> RTCDesktopCaptureCallback::writableBuffer(int width, int height)
{
    if (!m_frameBuffer || width != m_width || height != m_height) {
        ZUV_VIDEO_LOG("[screen sharing] Allocate new memory for frame buffer.");
        m_width = width;
        m_height = height;
        m_frameBuffer = media::I420Buffer::create(width, height);
    } else if (m_frameBuffer.use_count() > 1) {
        // An earlier frame on this buffer is still on its way down the pipeline.
        m_frameBuffer = media::I420Buffer::create(width, height);
    }
    return m_frameBuffer;
}

void RTCDesktopCaptureCallback::OnCaptureResult(platform::screen::CaptureResult result,
                                                const platform::screen::DesktopFrame& frame)
{
    if (result != platform::screen::CaptureResult::Success) {
        ZUV_VIDEO_LOG("[screen sharing] Capture frame faiiled, result: " << int(result));
        return;
    }
    const int w = frame.width;
    const int h = frame.height;
    if (w <= 0 || h <= 0 || frame.pixels.size() < std::size_t(frame.stride) * h) return;
    const auto [tw, th] = targetSize(w, h);
    // A very wide, flat picture can round to height 0: 4000x1 gives 1920 / 4000 = 0.
    if (tw <= 0 || th <= 0) return;
    auto buffer = writableBuffer(tw, th);
    const std::uint8_t* argb = frame.pixels.data();
    int argbStride = frame.stride;
    if (w > kMaxWidth) {
        try {
            m_scaledPixels = std::vector<std::uint8_t>(std::size_t(tw) * th * 4);
        } catch (const std::bad_alloc&) {
            // Without memory for the scaled copy this picture is dropped, and the next capture
            // tries again.
            return;
        }
        libyuv::ARGBScale(argb, argbStride, w, h, m_scaledPixels.data(), tw * 4, tw, th, libyuv::kFilterBilinear);
        argb = m_scaledPixels.data();
        argbStride = tw * 4;
    }
    libyuv::ARGBToI420(argb, argbStride, buffer->mutableDataY(), buffer->strideY(), buffer->mutableDataU(),
                       buffer->strideU(), buffer->mutableDataV(), buffer->strideV(), tw, th);
    media::VideoFrame out;
    out.buffer = buffer;
    out.rtpTimestamp = 0;
    out.rotation = 0;
    // The steady clock is cut to whole milliseconds, so 12345678 us becomes 12345000.
    out.timestampUs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count() *
                      1000;
    // This runs with the capturer's source lock held, so a delegate must not list or select
    // sources from here.
    m_capturer.deliverFrame(out);
}

}  // namespace zuv::rtc
