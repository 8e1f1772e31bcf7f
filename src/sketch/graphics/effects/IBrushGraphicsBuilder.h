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

// A laser-pointer effect fed with view coordinates; it runs its own animation and time-outs.
class ILaserBase {
public:
    virtual ~ILaserBase() = default;
    virtual void setStayTimeOut(float) {}
    virtual void setTouchUpTimeOut(float) {}
    virtual void touchDown(float x, float y, int dt) = 0;
    virtual void touchMove(float x, float y, int dt) = 0;
    virtual void touchUp(float x, float y, int dt) = 0;
    virtual void resize(float size) = 0;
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
    // Laser effects, owned by the caller; null where the builder has none.
    virtual ILaserBase* newIceSnow(ZOrderManager*) { return nullptr; }
    virtual ILaserBase* newPeachBlossom(ZOrderManager*) { return nullptr; }
    virtual ILaserBase* newRainbow(ZOrderManager*) { return nullptr; }
};

}  // namespace effects
