#include "VideoRenderManager.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cstdint>
#include <vector>

namespace zuv::rtc {

VideoRenderManager& VideoRenderManager::shareInstance()
{
    // Thread-safe one-time construction; lives until the process ends.
    static VideoRenderManager* instance = new VideoRenderManager;
    return *instance;
}

QSize VideoRenderManager::imageSize(QSize frame, QSize drawn)
{
    if (drawn.isEmpty() || (frame.width() <= drawn.width() && frame.height() <= drawn.height())) return frame;
    return frame.scaled(drawn, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage VideoRenderManager::toImage(const media::VideoFrame& frame, QImage reuse, QSize drawn)
{
    if (!frame.buffer || frame.width() <= 0 || frame.height() <= 0) return {};
    const media::I420Buffer& b = *frame.buffer;
    const QSize size = imageSize(QSize(b.width(), b.height()), drawn);
    // A shared image is copied by bits() below, so a picture someone still holds is never written.
    QImage image = reuse.size() == size && reuse.format() == QImage::Format_RGB32
                       ? std::move(reuse)
                       : QImage(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // libyuv's ARGB is B G R A in memory, which is QImage's RGB32 on little-endian machines.
    if (size == QSize(b.width(), b.height())) {
        libyuv::I420ToARGB(b.dataY(), b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), image.bits(),
                           int(image.bytesPerLine()), b.width(), b.height());
        return image;
    }
    // A tile smaller than the frame: scaled in I420 first, so neither the view nor the painter
    // keeps the frame's full size in RGB. One scratch picture per converting thread.
    const int w = size.width(), h = size.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
    thread_local std::vector<std::uint8_t> scratch;
    scratch.resize(std::size_t(w) * h + 2 * std::size_t(cw) * ch);
    std::uint8_t* y = scratch.data();
    std::uint8_t* u = y + std::size_t(w) * h;
    std::uint8_t* v = u + std::size_t(cw) * ch;
    if (libyuv::I420Scale(b.dataY(), b.strideY(), b.dataU(), b.strideU(), b.dataV(), b.strideV(), b.width(),
                          b.height(), y, w, u, cw, v, cw, w, h, libyuv::kFilterBox) != 0)
        return {};
    libyuv::I420ToARGB(y, w, u, cw, v, cw, image.bits(), int(image.bytesPerLine()), w, h);
    return image;
}

void VideoRenderManager::convert(media::VideoFrame frame, QImage reuse, QSize drawn, std::function<void(QImage)> done)
{
    m_queue.post([frame = std::move(frame), reuse = std::move(reuse), drawn, done = std::move(done)]() mutable {
        done(toImage(frame, std::move(reuse), drawn));
    });
}

}  // namespace zuv::rtc
