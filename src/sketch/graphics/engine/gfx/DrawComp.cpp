/*
 * Puts the batching fields back to their defaults and stamps a new revision; m_settles and m_order
 * keep their values.
 */
#include "graphics/engine/gfx/DrawComp.h"

namespace gfx {

void DrawComp::reset()
{
    m_visible = false;
    m_blend = BLEND_PREMULTIPLIED;
    m_zOrder = 0xFFFF;
    m_batchId = 0;
    m_texId = kNoTexture;
    m_type = 0;
    m_bound = {};
    m_size = {};
    m_gravity = {};
    m_layer = LAYER_FRONT;
    m_stable = STABLE_NONE;
    touch();
}

}  // namespace gfx
