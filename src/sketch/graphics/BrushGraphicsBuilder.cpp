/*
 * Makes the drawing effects of one view over a single graphics world that the builder owns. The
 * world comes from the default constructor or is handed in, goes to each effect as a raw pointer
 * and is deleted with the builder. Each factory method tests that pointer first and answers null
 * when there is no world, so callers must be ready for a null effect.
 */
#include "graphics/BrushGraphicsBuilder.h"

#include "graphics/GraphicsShape2d.h"
#include "graphics/GraphicsText.h"
#include "graphics/effects/laser/IceSnow.h"
#include "graphics/effects/laser/PeachBlossom.h"
#include "graphics/effects/laser/Rainbow.h"
#include "graphics/effects/misc/EraserEffect.h"
#include "graphics/effects/misc/ScreenShot.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/effects/art/ArtBrush.h"
#include "graphics/effects/brush/DazzlingBrush.h"
#include "graphics/effects/brush/MagicBrush.h"
#include "graphics/effects/brush/SmileBrush.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/effects/timer/BrushTimer.h"

namespace effects {

BrushGraphicsBuilder::BrushGraphicsBuilder() : m_world(gfx::World::newWorld()) {}

BrushGraphicsBuilder::~BrushGraphicsBuilder()
{
    // Shapes and texts made here go back to the world in their destructors, so they have to be
    // deleted before the builder. Without a world this deletes null, which does nothing.
    delete m_world;
}

gfx::IWorld* BrushGraphicsBuilder::getWorld()
{
    // Ownership stays with the builder: the pointer dies with it, and is null when the builder was
    // given no world.
    return m_world;
}

IPathEffects* BrushGraphicsBuilder::newPathEffects(PathConfig& config)
{
    return m_world ? new PathEffects(m_world, config) : nullptr;
}

IGraphicsShape2d* BrushGraphicsBuilder::newGraphicsShape2d()
{
    // The new shape takes an entity in the world at once. The builder keeps no record of it, so
    // deleting it is up to the caller.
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

VirtualPen::IArtBrush* BrushGraphicsBuilder::newArtBrush(int zOrder)
{
    return m_world ? new VirtualPen::ArtBrush(m_world, zOrder) : nullptr;
}

ISmileBrush* BrushGraphicsBuilder::newSmileBrush(int zOrder)
{
    return m_world ? new SmileBrush(m_world, zOrder) : nullptr;
}

IBrushEffect* BrushGraphicsBuilder::newMagicBrush(MagicBrushParams& params)
{
    return m_world ? new magicbrush::MagicBrush(m_world, params) : nullptr;
}

IBrushEffect* BrushGraphicsBuilder::newDazzlingBrush(ZOrderManager* zOrders, float width, int zOrder, int zOrder2,
                                                     bool star)
{
    return m_world ? new DazzlingBrush(m_world, zOrders, width, zOrder, zOrder2, star) : nullptr;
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
