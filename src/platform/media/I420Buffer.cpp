#include "I420Buffer.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <cstring>

namespace zuv::media {

I420Buffer::I420Buffer(int width, int height)
    : m_width(width), m_height(height),
      m_size(static_cast<std::size_t>(width) * height + 2u * ((width + 1) / 2) * ((height + 1) / 2)),
      m_data(new std::uint8_t[m_size])
{
}

std::shared_ptr<I420Buffer> I420Buffer::allocate(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    return std::shared_ptr<I420Buffer>(new I420Buffer(width, height));
}

std::shared_ptr<I420Buffer> I420Buffer::create(int width, int height)
{
    auto buffer = allocate(width, height);
    if (buffer) std::memset(buffer->m_data.get(), 0, buffer->m_size);
    return buffer;
}

std::shared_ptr<I420Buffer> I420Buffer::copy(int width, int height, const std::uint8_t* y, int strideY,
                                             const std::uint8_t* u, int strideU, const std::uint8_t* v,
                                             int strideV)
{
    auto buffer = allocate(width, height);
    if (!buffer) return nullptr;
    libyuv::I420Copy(y, strideY, u, strideU, v, strideV, buffer->mutableDataY(), buffer->strideY(),
                     buffer->mutableDataU(), buffer->strideU(), buffer->mutableDataV(), buffer->strideV(), width,
                     height);
    return buffer;
}

std::shared_ptr<I420Buffer> I420Buffer::scaled(int width, int height) const
{
    auto out = allocate(width, height);
    if (!out) return nullptr;
    libyuv::I420Scale(dataY(), strideY(), dataU(), strideU(), dataV(), strideV(), m_width, m_height,
                      out->mutableDataY(), out->strideY(), out->mutableDataU(), out->strideU(),
                      out->mutableDataV(), out->strideV(), width, height, libyuv::kFilterBox);
    return out;
}

}  // namespace zuv::media
