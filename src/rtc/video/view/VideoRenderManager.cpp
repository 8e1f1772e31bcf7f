#include "VideoRenderManager.h"

#include <libyuv/convert_argb.h>

namespace zuv::rtc {

VideoRenderManager& VideoRenderManager::shareInstance()
{
    // Thread-safe one-time construction; lives until the process ends.
    static VideoRenderManager* instance = new VideoRenderManager;
    return *instance;
}

QImage VideoRenderManager::toImage(const media::VideoFrame& frame)
{
    if (!frame.buffer || frame.width() <= 0 || frame.height() <= 0) return {};
    const media::I420Buffer& b = *frame.buffer;
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    // libyuv's ARGB is B G R A in memory, which is QImage's RGB32 on little-endian machines.
    libyuv::I420ToARGB(b.dataY(), b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), image.bits(),
                       int(image.bytesPerLine()), b.width(), b.height());
    return image;
}

void VideoRenderManager::convert(media::VideoFrame frame, std::function<void(QImage)> done)
{
    m_queue.post([frame = std::move(frame), done = std::move(done)] { done(toImage(frame)); });
}

}  // namespace zuv::rtc
