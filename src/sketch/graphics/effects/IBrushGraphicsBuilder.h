#pragma once

#include "graphics/effects/IScreenShot.h"
#include "graphics/world/World.h"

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
};

}  // namespace effects
