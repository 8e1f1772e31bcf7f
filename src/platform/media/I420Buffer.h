#pragma once

#include <cstdint>
#include <memory>

namespace zuv::media {

// A planar YUV 4:2:0 picture that owns its memory. Immutable once shared:
// writers fill it before handing it on (frames travel between threads by shared_ptr).
class I420Buffer {
public:
    // A zero-filled picture; null for a size out of range.
    static std::shared_ptr<I420Buffer> create(int width, int height);
    // Copies three planes in; strides are the source strides.
    static std::shared_ptr<I420Buffer> copy(int width, int height, const std::uint8_t* y, int strideY,
                                            const std::uint8_t* u, int strideU, const std::uint8_t* v,
                                            int strideV);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int chromaWidth() const { return (m_width + 1) / 2; }
    int chromaHeight() const { return (m_height + 1) / 2; }
    int strideY() const { return m_width; }
    int strideU() const { return chromaWidth(); }
    int strideV() const { return chromaWidth(); }

    const std::uint8_t* dataY() const { return m_data.get(); }
    const std::uint8_t* dataU() const { return m_data.get() + m_width * m_height; }
    const std::uint8_t* dataV() const { return dataU() + chromaWidth() * chromaHeight(); }
    std::uint8_t* mutableDataY() { return m_data.get(); }
    std::uint8_t* mutableDataU() { return m_data.get() + m_width * m_height; }
    std::uint8_t* mutableDataV() { return mutableDataU() + chromaWidth() * chromaHeight(); }
    std::size_t sizeBytes() const { return m_size; }

    // Scaled copy (libyuv box filter).
    std::shared_ptr<I420Buffer> scaled(int width, int height) const;

private:
    // Picture memory left uninitialised for the writers that fill all of it.
    static std::shared_ptr<I420Buffer> allocate(int width, int height);
    I420Buffer(int width, int height);
    int m_width;
    int m_height;
    std::size_t m_size;
    std::unique_ptr<std::uint8_t[]> m_data;
};

}  // namespace zuv::media
