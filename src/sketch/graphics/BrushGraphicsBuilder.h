#pragma once

#include "graphics/IBrushGraphicsBuilder.h"

namespace gfx {
class World;
}

namespace effects {

// The library's effects factory: owns the view's graphics world (unbound until the view binds
// it to a window) and builds every effect over it.
class BrushGraphicsBuilder : public IBrushGraphicsBuilder {
public:
    BrushGraphicsBuilder();
    // Takes over `world` (null: a builder that makes nothing).
    explicit BrushGraphicsBuilder(gfx::World* world) : m_world(world) {}
    ~BrushGraphicsBuilder() override;
    BrushGraphicsBuilder(const BrushGraphicsBuilder&) = delete;
    BrushGraphicsBuilder& operator=(const BrushGraphicsBuilder&) = delete;

    gfx::IWorld* getWorld() override;
    IPathEffects* newPathEffects(PathConfig& config) override;
    IGraphicsShape2d* newGraphicsShape2d() override;
    IGraphicsText* newGraphicsText() override;
    VirtualPen::IArtBrush* newArtBrush(int zOrder) override;
    timer::IBrushTimer* newBrushTimer() override;
    ILaserBase* newIceSnow(ZOrderManager* zOrders) override;
    ILaserBase* newPeachBlossom(ZOrderManager* zOrders) override;
    ILaserBase* newRainbow(ZOrderManager* zOrders) override;
    ISmileBrush* newSmileBrush(int zOrder) override;
    IBrushEffect* newMagicBrush(MagicBrushParams& params) override;
    IBrushEffect* newDazzlingBrush(ZOrderManager* zOrders, float width, int zOrder, int zOrder2,
                                   bool star) override;
    IEraserEffect* newEraserEffect() override;
    IScreenShot* newScreenShot() override;

private:
    gfx::World* m_world = nullptr;
};

}  // namespace effects
