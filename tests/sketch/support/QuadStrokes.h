#pragma once

// Plain quad strokes for the engine's pixel tests: one untextured quad per entity, in a colour
// packed as the vertices take it.
#include <cstdint>

#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/World.h"

namespace test {

inline uint32_t abgr(int r, int g, int b, int a)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(r);
}

// An untextured, visible quad on the front layer.
inline gfx::Shape2dComp* addQuad(gfx::World* world, float x, float y, float w, float h, uint32_t colour,
                                 gfx::Blend blend, uint16_t zOrder = 0, uint16_t batchId = 0)
{
    const uint32_t e = world->newEntity();
    gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->newComp(e);
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        gfx::PosTexColorVertex v{};
        v.init(xs[i], ys[i], -2, -2, colour);
        c->addVertex(v);
    }
    c->setBlend(blend);
    c->setZOrder(zOrder);
    c->setBatchId(batchId);
    c->setBound({static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)});
    c->setVisible(true);
    return c;
}

}  // namespace test
