#pragma once

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/VideoFrame.h"

#include <QImage>

#include <functional>

namespace zuv::rtc {

// The one conversion pool every video view of the process shares: I420 frames become
// RGB32 images on one worker thread, so many views cost one thread, not one each.
class VideoRenderManager {
public:
    static VideoRenderManager& shareInstance();

    // Converts on the worker; done runs there too, with a null image for a frame without pixels.
    // A frame larger than `drawn` (the pixels it is shown on) is scaled down to fit in it, its
    // shape kept; a smaller one, or an empty `drawn`, keeps the frame's size. The pixels go into
    // `reuse` when it has that size and is shared with no one, else into a new image.
    void convert(media::VideoFrame frame, QImage reuse, QSize drawn, std::function<void(QImage)> done);
    static QImage toImage(const media::VideoFrame& frame, QImage reuse = {}, QSize drawn = {});
    static QSize imageSize(QSize frame, QSize drawn);

private:
    VideoRenderManager() = default;
    platform::SerialQueue m_queue{"zuv.videorender"};
};

}  // namespace zuv::rtc
