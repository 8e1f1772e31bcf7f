#pragma once

#include <cstdint>
#include <string>

#include "graphics/engine/gfx/PickColor.h"
#include "graphics/world/Geometry.h"
#include "graphics/world/World.h"

namespace asset {
class TextureManager;
}

namespace gfx {

class DB;
class IEngine;
class Layer;
class MainCamera;
class RenderSystem;
namespace anim {
class AnimationSystem;
}
namespace videoeffect {
class BlurFboRes;
}
class Atlas;

// The last 100 frame times in milliseconds; the average / 1000 is every world's time step.
struct SampleData {
    static constexpr int kCount = 100;
    int offset = 0;
    float values[kCount] = {};
    float min = 0, max = 0, average = 0;
    void reset();
    void pushSample(float milliseconds);
};
extern SampleData s_frameTime;

// The graphics state of one view: its database, camera and layers, and while bound to a
// window its render system. A world exists without a window.
class World : public IWorld {
public:
    static World* newWorld();

    virtual bool isShowFPS() = 0;
    // 1 OpenGL, 2 OpenGL ES, 0 any other.
    virtual int getRenderBackend() = 0;
    virtual DB* getDB() = 0;
    virtual Layer* getMainLayer() = 0;
    virtual Layer* getBackLayer() = 0;
    virtual Layer* getFrontLayer() = 0;
    virtual Layer* getLayerFromType(LayerType type) = 0;
    virtual uint32_t getBackgroundColor() = 0;
    virtual MainCamera* getCamera() = 0;
    virtual asset::TextureManager* getTextureManager() = 0;
    virtual RenderSystem* getRenderSystem() = 0;
    virtual anim::AnimationSystem* getAnimationSystem() = 0;
    // The blur's layers while bound to a window, null otherwise.
    virtual videoeffect::BlurFboRes* getBlurRes() = 0;
    // The glyph atlas, while bound.
    virtual Atlas* getAtlas() = 0;
    virtual Tex2d* loadTex(const std::string& path, unsigned a, unsigned b, unsigned c) = 0;
    virtual Tex2d* getTex(const std::string& path) = 0;
    virtual void unload(const std::string& path) = 0;
    virtual void pickColor(int x, int y, int width, int height, PickColorCallback callback, LayerType type) = 0;
    virtual void shotscreen(int x, int y, int width, int height, PickColorCallback callback, LayerType type) = 0;
    virtual uint32_t newEntity() = 0;
    virtual void destroyEntity(uint32_t id) = 0;
    virtual bool aliveEntity(uint32_t id) = 0;
    virtual void beginFrame() = 0;
    virtual void renderFrame() = 0;
    virtual uint32_t frame() = 0;
    virtual void endFrame(int frameNumber) = 0;
    // False when the kit cannot come up for the window: the world stays unbound.
    virtual bool bindWindow(IEngine* engine, void* windowHandle, int width, int height, void* context, int mode) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void unionDirty(unsigned x, unsigned y, unsigned width, unsigned height) = 0;
    virtual void cleanDirty() = 0;
    virtual bool enableDirty() = 0;
    virtual geom::Rect getDirty() = 0;
    virtual int getRenderTarget() = 0;
    // Nothing waits on time: no running timer or other script, no particles, no flipbook, no
    // playing tween, no read-back outstanding, no slice of the settled picture left to draw.
    virtual bool isQuiet() = 0;
    // Particles alive in all its particle systems (the time marks of the tests read it).
    virtual uint32_t liveParticles() { return 0; }
    // Its visible texts as drawing them lays them out (the time marks of the tests read it): how
    // many, their characters, their glyphs that get a place in the atlas (the glyphs a frame draws)
    // and an FNV-1a hash of their UTF-16 units, in table order.
    struct TextsShown {
        uint32_t texts = 0;
        uint64_t chars = 0;
        uint64_t glyphs = 0;
        uint32_t hash = 2166136261u;
    };
    virtual TextsShown textsShown() { return {}; }
    // After the first frame of a binding: the driver's shaders built ahead of the first stroke
    // (RenderSystem::warmUp). Returns the draws made.
    virtual int warmUp() { return 0; }

    using IWorld::getTex;
    using IWorld::loadTex;
    using IWorld::unload;
};

// Grows `r` by the rectangle; an empty one changes nothing, an empty `r` takes it unchanged.
void unionOf(geom::Rect& r, int left, int top, int right, int bottom);

// A coordinate (or a count derived from one) as an int held to +-2^29, 0 when not a number:
// far-away points (a peer's, scaled by a large frame) never overflow a bound or a conversion.
int saturateCoordinate(double v);
// The box with saturated corners; a box wholly past the limit keeps one pixel there, so that a
// bound grown by it still reaches toward the far point instead of leaving it out.
geom::Rect saturatedBox(double left, double top, double right, double bottom);

}  // namespace gfx
