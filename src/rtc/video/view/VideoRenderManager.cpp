#include "VideoRenderManager.h"

#include <libyuv/convert_argb.h>

namespace zuv::rtc {

VideoRenderManager& VideoRenderManager::shareInstance()
{
    // Thread-safe one-time construction; lives until the process ends.
    static VideoRenderManager* instance = new VideoRenderManager;
    return *instance;
}

QImage VideoRenderManager::toImage(const media::VideoFrame& frame, QImage reuse)
{
    if (!frame.buffer || frame.width() <= 0 || frame.height() <= 0) return {};
    const media::I420Buffer& b = *frame.buffer;
    // A shared image is copied by bits() below, so a picture someone still holds is never written.
    QImage image = reuse.size() == QSize(b.width(), b.height()) && reuse.format() == QImage::Format_RGB32
                       ? std::move(reuse)
                       : QImage(b.width(), b.height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    // libyuv's ARGB is B G R A in memory, which is QImage's RGB32 on little-endian machines.
    libyuv::I420ToARGB(b.dataY(), b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), image.bits(),
                       int(image.bytesPerLine()), b.width(), b.height());
    return image;
}

void VideoRenderManager::convert(media::VideoFrame frame, QImage reuse, std::function<void(QImage)> done)
{
    m_queue.post([frame = std::move(frame), reuse = std::move(reuse), done = std::move(done)]() mutable {
        done(toImage(frame, std::move(reuse)));
    });
}

}  // namespace zuv::rtc
