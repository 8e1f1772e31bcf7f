#pragma once

#include <cstdint>

namespace gfx {

// The vertex of every batched drawable: position, texture coordinates, colour bytes R, G, B, A.
struct PosTexColorVertex {
    float x = 0, y = 0, u = 0, v = 0;
    uint32_t color = 0;
    void init(float px, float py, float pu, float pv, uint32_t abgr)
    {
        x = px, y = py, u = pu, v = pv, color = abgr;
    }
};
static_assert(sizeof(PosTexColorVertex) == 20, "batch buffers hold 20-byte vertices");

}  // namespace gfx
