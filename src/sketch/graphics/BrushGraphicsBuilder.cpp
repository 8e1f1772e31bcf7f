#include "graphics/BrushGraphicsBuilder.h"

#include "graphics/GraphicsShape2d.h"
#include "graphics/GraphicsText.h"
#include "graphics/effects/laser/IceSnow.h"
#include "graphics/effects/laser/PeachBlossom.h"
#include "graphics/effects/laser/Rainbow.h"
#include "graphics/effects/misc/EraserEffect.h"
#include "graphics/effects/misc/ScreenShot.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/effects/timer/BrushTimer.h"

namespace effects {

BrushGraphicsBuilder::BrushGraphicsBuilder() : m_world(gfx::World::newWorld()) {}

BrushGraphicsBuilder::~BrushGraphicsBuilder()
{
    delete m_world;
}

gfx::IWorld* BrushGraphicsBuilder::getWorld()
{
    return m_world;
}

IPathEffects* BrushGraphicsBuilder::newPathEffects(PathConfig& config)
{
    return m_world ? new PathEffects(m_world, config) : nullptr;
}

IGraphicsShape2d* BrushGraphicsBuilder::newGraphicsShape2d()
{
    return m_world ? new GraphicsShape2d(m_world) : nullptr;
}

IGraphicsText* BrushGraphicsBuilder::newGraphicsText()
{
    return m_world ? new GraphicsText(m_world) : nullptr;
}

timer::IBrushTimer* BrushGraphicsBuilder::newBrushTimer()
{
    return m_world ? new timer::BrushTimer(m_world) : nullptr;
}

// The art brush and the dazzling, magic and smile brushes are filled in with their effects;
// until then the slots answer as for an effect that is not built, and callers draw without it.
VirtualPen::IArtBrush* BrushGraphicsBuilder::newArtBrush(int)
{
    return nullptr;
}

ISmileBrush* BrushGraphicsBuilder::newSmileBrush(int)
{
    return nullptr;
}

IBrushEffect* BrushGraphicsBuilder::newMagicBrush(MagicBrushParams&)
{
    return nullptr;
}

IBrushEffect* BrushGraphicsBuilder::newDazzlingBrush(ZOrderManager*, float, int, int, bool)
{
    return nullptr;
}

ILaserBase* BrushGraphicsBuilder::newIceSnow(ZOrderManager* zOrders)
{
    return m_world ? new IceSnow(m_world, zOrders) : nullptr;
}

ILaserBase* BrushGraphicsBuilder::newPeachBlossom(ZOrderManager* zOrders)
{
    return m_world ? new PeachBlossom(m_world, zOrders) : nullptr;
}

ILaserBase* BrushGraphicsBuilder::newRainbow(ZOrderManager* zOrders)
{
    return m_world ? new Rainbow(m_world, zOrders) : nullptr;
}

IEraserEffect* BrushGraphicsBuilder::newEraserEffect()
{
    return m_world ? effect::EraserEffect::create(m_world) : nullptr;
}

IScreenShot* BrushGraphicsBuilder::newScreenShot()
{
    return m_world ? new ScreenShot(m_world) : nullptr;
}

}  // namespace effects
