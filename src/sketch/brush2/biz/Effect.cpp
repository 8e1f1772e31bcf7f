#include "brush2/biz/Effect.h"

#include "graphics/effects/misc/IEraserEffect.h"
#include "graphics/world/World.h"

namespace Brush2 {

Effect::Effect(gfx::IWorld* world, effects::IEraserEffect* eraser)
    : m_eraser(std::make_unique<effects::IEraserEffect*>(eraser))
{
    // Loaded once for the page's particles and kept: the world counts one use per load.
    if (world) world->loadTex("texture\\particle_texture.png", 0, 0, 0);
}

Effect::~Effect()
{
    delete *m_eraser;
}

}  // namespace Brush2
