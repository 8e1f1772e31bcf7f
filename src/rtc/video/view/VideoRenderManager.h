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
    // The pixels go into `reuse` when it has the frame's size and is shared with no one, else
    // into a new image.
    void convert(media::VideoFrame frame, QImage reuse, std::function<void(QImage)> done);
    static QImage toImage(const media::VideoFrame& frame, QImage reuse = {});

private:
    VideoRenderManager() = default;
    platform::SerialQueue m_queue{"zuv.videorender"};
};

}  // namespace zuv::rtc
