#pragma once

#include "graphics/effects/IBrushEffects.h"
#include "graphics/effects/IGraphicsShape2d.h"
#include "graphics/effects/IPathEffects.h"
#include "graphics/effects/IScreenShot.h"
#include "graphics/world/World.h"

namespace effects {
class ZOrderManager;
}

namespace effects {

// The eraser's visual effect; owned by whoever asked the builder for it.
class IEraserEffect {
public:
    virtual ~IEraserEffect() = default;
};

// The effects factory of one view, handed over by the platform layer; the view deletes it.
class IBrushGraphicsBuilder {
public:
    virtual ~IBrushGraphicsBuilder() = default;
    virtual gfx::IWorld* getWorld() = 0;
    virtual IEraserEffect* newEraserEffect() = 0;
    virtual IScreenShot* newScreenShot() = 0;
    // A new path-effects object of the builder's world, owned by the caller; null without a world.
    virtual IPathEffects* newPathEffects(PathConfig&) { return nullptr; }
    virtual IGraphicsShape2d* newGraphicsShape2d() { return nullptr; }
    virtual VirtualPen::IArtBrush* newArtBrush(int) { return nullptr; }
    virtual timer::IBrushTimer* newBrushTimer() { return nullptr; }
    virtual ISmileBrush* newSmileBrush(int) { return nullptr; }
    virtual IBrushEffect* newMagicBrush(MagicBrushParams&) { return nullptr; }
    virtual IBrushEffect* newDazzlingBrush(ZOrderManager*, float, int, int, bool) { return nullptr; }
};

}  // namespace effects
