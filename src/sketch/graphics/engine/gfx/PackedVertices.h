#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/IGraphicsShape2d.h"

namespace gfx {

// A finished shape's vertices in less memory, read back exactly: the positions as they are, and
// the texture coordinates and colour, which a stroke repeats over all its vertices or holds a few
// of, once each with a byte a vertex naming which (none when there is one). One block; a page of
// strokes of the meeting's pen keeps 9 bytes a vertex in place of 20.
class PackedVertices {
public:
    // Null when the vertices hold more than 256 distinct looks, or without memory.
    static PackedVertices* pack(const PosTexColorVertex* vertices, uint32_t count);
    static void free(PackedVertices* packed);
    uint32_t count() const { return m_count; }
    // Positions as x, y pairs.
    const float* positions() const { return reinterpret_cast<const float*>(this + 1); }
    // Vertices [first, first + count) written to `out` as they were packed.
    void unpack(PosTexColorVertex* out, uint32_t first, uint32_t count) const;
    // Whether every vertex is untextured.
    bool untextured() const;

private:
    struct Look {
        float u, v;
        uint32_t color;
    };
    PackedVertices() = default;
    const Look* looks() const { return reinterpret_cast<const Look*>(positions() + 2 * static_cast<size_t>(m_count)); }
    const uint8_t* which() const { return reinterpret_cast<const uint8_t*>(looks() + m_looks); }
    uint32_t m_count = 0;
    uint32_t m_looks = 0;
};

}  // namespace gfx
