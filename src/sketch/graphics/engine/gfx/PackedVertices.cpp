/*
 * Stores vertices in a single malloc block: the object itself, then the x, y pairs, then the
 * distinct looks (u, v, colour), then one byte per vertex if there are several looks. The
 * accessors compute each section's address from the two counts, so the sections' order and sizes
 * must agree between pack and the accessors.
 */
#include "graphics/engine/gfx/PackedVertices.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace gfx {

PackedVertices* PackedVertices::pack(const PosTexColorVertex* vertices, uint32_t count)
{
    if (!vertices || count == 0) return nullptr;
    // Looks compared bit for bit, so that what is read back is what was packed (a -0 or a NaN too).
    struct Bits {
        uint32_t u, v, color;
        bool operator==(const Bits&) const = default;
    };
    auto bits = [](const PosTexColorVertex& v) {
        Bits b;
        std::memcpy(&b.u, &v.u, 4), std::memcpy(&b.v, &v.v, 4), b.color = v.color;
        return b;
    };
    Bits looks[256];
    uint32_t n = 0;
    // One pass: the look of each vertex, named in a scratch array that the block then takes.
    thread_local std::vector<uint8_t> scratch;
    scratch.resize(count);
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Bits b = bits(vertices[i]);
        // The previous vertex's look is tried first, so a run of equal vertices costs one
        // comparison each; only a change searches the list from the start.
        if (n == 0 || !(looks[k] == b)) {
            k = 0;
            while (k < n && !(looks[k] == b)) ++k;
            if (k == n) {
                // Indices 0 to 255 fill a byte, so a 257th look cannot be named.
                if (n == 256) return nullptr;
                looks[n++] = b;
            }
        }
        scratch[i] = static_cast<uint8_t>(k);
    }
    // For 100 vertices, one look takes 800 + 12 bytes after the object; three looks take 800 + 36
    // + 100.
    const size_t bytes = sizeof(PackedVertices) + sizeof(float) * 2 * static_cast<size_t>(count) + sizeof(Look) * n +
                         (n > 1 ? count : 0);
    void* block = std::malloc(bytes);
    if (!block) return nullptr;
    auto* p = new (block) PackedVertices();
    // Both counts must be set before looks() and which() are used, as their addresses depend on
    // them.
    p->m_count = count;
    p->m_looks = n;
    auto* xy = const_cast<float*>(p->positions());
    for (uint32_t i = 0; i < count; ++i) {
        xy[2 * i] = vertices[i].x;
        xy[2 * i + 1] = vertices[i].y;
    }
    static_assert(sizeof(Look) == sizeof(Bits), "a look is its three words");
    std::memcpy(const_cast<Look*>(p->looks()), looks, sizeof(Look) * n);
    if (n > 1) std::memcpy(const_cast<uint8_t*>(p->which()), scratch.data(), count);
    return p;
}

void PackedVertices::free(PackedVertices* packed)
{
    if (!packed) return;
    // Placement new into malloc memory needs the destructor called by hand and then std::free;
    // delete would not match.
    packed->~PackedVertices();
    std::free(packed);
}

bool PackedVertices::untextured() const
{
    const Look* l = looks();
    for (uint32_t k = 0; k < m_looks; ++k)
        if (l[k].u != PosTexColorVertex::kUntextured || l[k].v != PosTexColorVertex::kUntextured) return false;
    return true;
}

void PackedVertices::unpack(PosTexColorVertex* out, uint32_t first, uint32_t count) const
{
    if (first >= m_count) return;
    // Subtracting avoids the overflow first + count could have. With 10 stored, first 8 and count
    // 5 give 2 vertices, written from out[0].
    if (count > m_count - first) count = m_count - first;
    const float* xy = positions() + 2 * static_cast<size_t>(first);
    const Look* l = looks();
    auto put = [&](uint32_t i, const Look& look) {
        out[i].x = xy[2 * i];
        out[i].y = xy[2 * i + 1];
        out[i].u = look.u;
        out[i].v = look.v;
        out[i].color = look.color;
    };
    // With one look the block has no index bytes, so which() must not be read.
    if (m_looks == 1) {
        for (uint32_t i = 0; i < count; ++i) put(i, l[0]);
        return;
    }
    const uint8_t* which = this->which() + first;
    for (uint32_t i = 0; i < count; ++i) put(i, l[which[i]]);
}

}  // namespace gfx
