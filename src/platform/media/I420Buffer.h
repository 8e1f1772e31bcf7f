#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zuv::media {

// A planar YUV 4:2:0 picture that owns its memory. Immutable once shared:
// writers fill it before handing it on (frames travel between threads by shared_ptr).
class I420Buffer {
public:
    // Where a decoder wants its picture: planes of `rowsY` and `rowsUV` rows of `strideY` and
    // `strideUV` bytes, each plane starting on a 64-byte boundary and followed by 64 spare bytes
    // (decoders read a little past a plane's end).
    struct Layout {
        int width = 0;
        int height = 0;
        int strideY = 0;
        int strideUV = 0;
        int rowsY = 0;
        int rowsUV = 0;
        bool operator==(const Layout&) const = default;
    };
    static constexpr std::size_t kPlaneAlignment = 64;

    // A zero-filled picture; null for a size out of range.
    static std::shared_ptr<I420Buffer> create(int width, int height);
    // Copies three planes in; strides are the source strides.
    static std::shared_ptr<I420Buffer> copy(int width, int height, const std::uint8_t* y, int strideY,
                                            const std::uint8_t* u, int strideU, const std::uint8_t* v,
                                            int strideV);
    // Memory of that layout, left unwritten; null for a layout that cannot hold its picture.
    static std::unique_ptr<I420Buffer> allocate(const Layout& layout);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int chromaWidth() const { return (m_width + 1) / 2; }
    int chromaHeight() const { return (m_height + 1) / 2; }
    int strideY() const { return m_layout.strideY; }
    int strideU() const { return m_layout.strideUV; }
    int strideV() const { return m_layout.strideUV; }
    const Layout& layout() const { return m_layout; }

    const std::uint8_t* dataY() const { return m_data.get(); }
    const std::uint8_t* dataU() const { return m_data.get() + m_offsetU; }
    const std::uint8_t* dataV() const { return m_data.get() + m_offsetV; }
    std::uint8_t* mutableDataY() { return m_data.get(); }
    std::uint8_t* mutableDataU() { return m_data.get() + m_offsetU; }
    std::uint8_t* mutableDataV() { return m_data.get() + m_offsetV; }
    // The whole block: all three planes, packed one after the other only for `create` and `copy`.
    std::size_t sizeBytes() const { return m_size; }

    // The picture shown, at most the layout's size: a decoder's coded picture is often larger
    // than the one it outputs. False, and nothing changed, for a size outside the layout.
    bool setVisibleSize(int width, int height);

    // Scaled copy (libyuv box filter).
    std::shared_ptr<I420Buffer> scaled(int width, int height) const;

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // Picture memory left uninitialised for the writers that fill all of it.
    static std::shared_ptr<I420Buffer> allocateTight(int width, int height);
    I420Buffer(const Layout& layout, std::size_t offsetU, std::size_t offsetV, std::size_t size,
               std::uint8_t* data);
    Layout m_layout;
    int m_width;
    int m_height;
    std::size_t m_offsetU;
    std::size_t m_offsetV;
    std::size_t m_size;
    std::unique_ptr<std::uint8_t, Free> m_data;
};

}  // namespace zuv::media
