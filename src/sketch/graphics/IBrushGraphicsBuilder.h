#pragma once

#include "graphics/IGraphicsShape2d.h"
#include "graphics/IGraphicsText.h"
#include "graphics/ZOrderManager.h"
#include "graphics/effects/art/IArtBrush.h"
#include "graphics/effects/brush/IBrushEffect.h"
#include "graphics/effects/laser/ILaserBase.h"
#include "graphics/effects/misc/IEraserEffect.h"
#include "graphics/effects/misc/IScreenShot.h"
#include "graphics/effects/path/IPathEffects.h"
#include "graphics/effects/timer/IBrushTimer.h"
#include "graphics/world/World.h"

namespace effects {

// The one effects factory of a view, handed over by the platform layer; the view deletes it
// after its pages. Every object it makes is owned by the caller and must be deleted before the
// builder; without a world every factory returns null. Slot order is fixed.
class IBrushGraphicsBuilder {
public:
    virtual ~IBrushGraphicsBuilder() = default;
    virtual gfx::IWorld* getWorld() = 0;
    virtual IPathEffects* newPathEffects(PathConfig& config) = 0;
    virtual IGraphicsShape2d* newGraphicsShape2d() = 0;
    virtual IGraphicsText* newGraphicsText() = 0;
    virtual VirtualPen::IArtBrush* newArtBrush(int zOrder) = 0;
    virtual timer::IBrushTimer* newBrushTimer() = 0;
    virtual ILaserBase* newIceSnow(ZOrderManager* zOrders) = 0;
    virtual ILaserBase* newPeachBlossom(ZOrderManager* zOrders) = 0;
    virtual ILaserBase* newRainbow(ZOrderManager* zOrders) = 0;
    virtual ISmileBrush* newSmileBrush(int zOrder) = 0;
    virtual IBrushEffect* newMagicBrush(MagicBrushParams& params) = 0;
    virtual IBrushEffect* newDazzlingBrush(ZOrderManager* zOrders, float width, int zOrder, int zOrder2,
                                           bool star) = 0;
    virtual IEraserEffect* newEraserEffect() = 0;
    virtual IScreenShot* newScreenShot() = 0;
};

}  // namespace effects
