#include "brush2/biz/Effect.h"

#include "graphics/IBrushGraphicsBuilder.h"

namespace Brush2 {

Effect::Effect(gfx::IWorld* world, effects::IEraserEffect* eraserEffect) : m_eraserEffect(eraserEffect)
{
    if (world) world->loadTex("texture\\particle_texture.png", 0, 0, 0);
}

Effect::~Effect() = default;

}  // namespace Brush2
