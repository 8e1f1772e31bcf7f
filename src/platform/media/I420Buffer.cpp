/*
 * Allocates, fills and scales planar 4:2:0 pictures, each held in one 64-byte aligned block where
 * U and V are found by offsets from the start. There are two allocators: allocate follows a
 * caller's strides and row counts and pads each plane, while allocateTight packs the planes
 * without gaps and serves create, copy and scaled. Both return null for a bad size or failed
 * allocation, and the functions built on them pass that null on.
 */
#include "I420Buffer.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <cstring>

namespace zuv::media {

namespace {
constexpr int kMaxSide = 16384;
constexpr std::size_t kPlaneSpare = I420Buffer::kPlaneAlignment;

// Rounds n up to a multiple of to, which must not be zero: 100 with 64 gives 163 / 64 * 64 = 128.
std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

// Takes ownership of data, which ends in std::free, so it must come from the C allocator.
I420Buffer::I420Buffer(const Layout& layout, std::size_t offsetU, std::size_t offsetV, std::size_t size,
                       std::uint8_t* data)
    : m_layout(layout), m_width(layout.width), m_height(layout.height), m_offsetU(offsetU), m_offsetV(offsetV),
      m_size(size), m_data(data)
{
}

std::unique_ptr<I420Buffer> I420Buffer::allocate(const Layout& l)
{
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide) return nullptr;
    // Odd sides round up so the last column and row still have chroma: 5 wide needs 3.
    const int chromaWidth = (l.width + 1) / 2, chromaHeight = (l.height + 1) / 2;
    if (l.strideY < l.width || l.strideUV < chromaWidth || l.rowsY < l.height || l.rowsUV < chromaHeight)
        return nullptr;
    // Strides and row counts come from the caller separately from the sides, so they get their own
    // ceiling.
    if (l.strideY > 4 * kMaxSide || l.rowsY > 2 * kMaxSide || l.strideUV > 4 * kMaxSide || l.rowsUV > 2 * kMaxSide)
        return nullptr;
    // The spare bytes are added before rounding, so the padding survives and the next plane starts
    // aligned: 640 x 480 gives 307200 + 64 = 307264, already a multiple of 64.
    const std::size_t planeY = roundUp(std::size_t(l.strideY) * l.rowsY + kPlaneSpare, kPlaneAlignment);
    const std::size_t planeUV = roundUp(std::size_t(l.strideUV) * l.rowsUV + kPlaneSpare, kPlaneAlignment);
    const std::size_t size = planeY + 2 * planeUV;
    auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(kPlaneAlignment, size));
    if (!data) return nullptr;
    return std::unique_ptr<I420Buffer>(new I420Buffer(l, planeY, planeY + planeUV, size, data));
}

std::shared_ptr<I420Buffer> I420Buffer::allocateTight(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // Packed planes: some readers take the three planes as one block.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    // For 5 x 3 this is 15 luma bytes and 6 per chroma plane: U starts at 15, V at 21, and the
    // size is 27.
    const std::size_t lumaBytes = std::size_t(width) * height;
    const std::size_t chromaBytes = std::size_t(chromaWidth) * chromaHeight;
    const std::size_t size = lumaBytes + 2 * chromaBytes;
    // Only the request is rounded, since aligned_alloc expects a multiple of the alignment; m_size
    // keeps the exact picture bytes.
    auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(kPlaneAlignment, roundUp(size, kPlaneAlignment)));
    if (!data) return nullptr;
    const Layout layout{width, height, width, chromaWidth, height, chromaHeight};
    return std::shared_ptr<I420Buffer>(new I420Buffer(layout, lumaBytes, lumaBytes + chromaBytes, size, data));
}

bool I420Buffer::setVisibleSize(int width, int height)
{
    // Checked against the layout and not the current size, so a picture shrunk earlier can grow
    // back.
    if (width <= 0 || height <= 0 || width > m_layout.width || height > m_layout.height) return false;
    m_width = width;
    m_height = height;
    return true;
}

std::shared_ptr<I420Buffer> I420Buffer::create(int width, int height)
{
    auto buffer = allocateTight(width, height);
    if (buffer) std::memset(buffer->m_data.get(), 0, buffer->m_size);
    return buffer;
}

std::shared_ptr<I420Buffer> I420Buffer::copy(int width, int height, const std::uint8_t* y, int strideY,
                                             const std::uint8_t* u, int strideU, const std::uint8_t* v,
                                             int strideV)
{
    auto buffer = allocateTight(width, height);
    if (!buffer) return nullptr;
    libyuv::I420Copy(y, strideY, u, strideU, v, strideV, buffer->mutableDataY(), buffer->strideY(),
                     buffer->mutableDataU(), buffer->strideU(), buffer->mutableDataV(), buffer->strideV(), width,
                     height);
    return buffer;
}

std::shared_ptr<I420Buffer> I420Buffer::scaled(int width, int height) const
{
    auto out = allocateTight(width, height);
    if (!out) return nullptr;
    // The source is read at its visible size, so coded rows and columns beyond it stay out of the
    // result.
    libyuv::I420Scale(dataY(), strideY(), dataU(), strideU(), dataV(), strideV(), m_width, m_height,
                      out->mutableDataY(), out->strideY(), out->mutableDataU(), out->strideU(),
                      out->mutableDataV(), out->strideV(), width, height, libyuv::kFilterBox);
    return out;
}

}  // namespace zuv::media
