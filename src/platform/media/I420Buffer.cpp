#include "I420Buffer.h"

#include <libyuv/scale.h>

#include <cstring>

namespace zuv::media {

I420Buffer::I420Buffer(int width, int height)
    : m_width(width), m_height(height),
      m_data(static_cast<std::size_t>(width) * height + 2u * ((width + 1) / 2) * ((height + 1) / 2))
{
}

std::shared_ptr<I420Buffer> I420Buffer::create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    return std::shared_ptr<I420Buffer>(new I420Buffer(width, height));
}

std::shared_ptr<I420Buffer> I420Buffer::copy(int width, int height, const std::uint8_t* y, int strideY,
                                             const std::uint8_t* u, int strideU, const std::uint8_t* v,
                                             int strideV)
{
    auto buffer = create(width, height);
    if (!buffer) return nullptr;
    for (int row = 0; row < height; ++row)
        std::memcpy(buffer->mutableDataY() + row * buffer->strideY(), y + row * strideY, width);
    const int cw = buffer->chromaWidth();
    for (int row = 0; row < buffer->chromaHeight(); ++row) {
        std::memcpy(buffer->mutableDataU() + row * cw, u + row * strideU, cw);
        std::memcpy(buffer->mutableDataV() + row * cw, v + row * strideV, cw);
    }
    return buffer;
}

std::shared_ptr<I420Buffer> I420Buffer::scaled(int width, int height) const
{
    auto out = create(width, height);
    if (!out) return nullptr;
    libyuv::I420Scale(dataY(), strideY(), dataU(), strideU(), dataV(), strideV(), m_width, m_height,
                      out->mutableDataY(), out->strideY(), out->mutableDataU(), out->strideU(),
                      out->mutableDataV(), out->strideV(), width, height, libyuv::kFilterBox);
    return out;
}

}  // namespace zuv::media
