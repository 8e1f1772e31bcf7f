#pragma once

#include <cstdint>

#include "graphics/effects/art/MotionEvent.h"
#include "graphics/effects/brush/IBrushEffect.h"

namespace gfx {
class World;
class Tex2d;
class ScriptTimer;
namespace particle {
struct SizeRotAlphaConfig;
class SizeRotAlphaSimulator;
}  // namespace particle
}  // namespace gfx

namespace effects {
class IPathEffects;
}

namespace effects::magicbrush {

extern const char* const s_particlePath;

// Coloured light thrown off along the stroke, gone one second after the down (or at once when
// the stroke took longer).
class LightParticle {
public:
    LightParticle(gfx::World* world, int zOrder, unsigned colour);
    ~LightParticle();
    LightParticle(const LightParticle&) = delete;
    LightParticle& operator=(const LightParticle&) = delete;

    void onMotionEvent(effects::MotionEvent& event);
    // Removes the particles and their system at once; a second call does nothing.
    void destroy();
    uint32_t getEntity() const { return entity; }
    gfx::particle::SizeRotAlphaSimulator* getSimulator() const { return simulator; }
    gfx::particle::SizeRotAlphaConfig* getConfig() const { return config; }

private:
    void init();
    // The completion callback: the particles go now, their system once the notification has
    // returned (it runs inside the system's own call).
    void complete();
    void reap();

    bool inited = false;
    unsigned colour;
    gfx::World* world;
    int zOrder;
    uint32_t entity = 0xFFFFFFFFu;
    gfx::particle::SizeRotAlphaConfig* config = nullptr;
    gfx::particle::SizeRotAlphaSimulator* simulator = nullptr;
    gfx::Tex2d* texture = nullptr;
    uint32_t reaperEntity = 0xFFFFFFFFu;
    gfx::ScriptTimer* reaper = nullptr;
};

// A wide blurred glow stroke under a thin core stroke.
class LightPath {
public:
    LightPath(gfx::World* world, int bgZOrder, int fgZOrder, float width, unsigned bgColor, unsigned fgColor);
    ~LightPath();
    LightPath(const LightPath&) = delete;
    LightPath& operator=(const LightPath&) = delete;

    void onMotionEvent(effects::MotionEvent& event);
    void close();
    void setVisible(bool visible);
    IPathEffects* getGlow() const { return glow; }
    IPathEffects* getCore() const { return core; }

private:
    void init();

    bool inited = false;
    gfx::World* world;
    int bgZOrder, fgZOrder;
    IPathEffects* glow = nullptr;
    IPathEffects* core = nullptr;
    float width;
    unsigned bgColor, fgColor;
};

class MagicBrush : public IBrushEffect {
public:
    MagicBrush(gfx::World* world, MagicBrushParams params);
    ~MagicBrush() override;
    MagicBrush(const MagicBrush&) = delete;
    MagicBrush& operator=(const MagicBrush&) = delete;

    void setVisible(bool visible) override { path->setVisible(visible); }
    void onTouchDown(float x, float y, int t) override { touch(1, x, y, t); }
    void onTouchMove(float x, float y, int t) override { touch(3, x, y, t); }
    void onTouchUp(float x, float y, int t) override { touch(2, x, y, t); }
    void onMotionEvent(effects::MotionEvent& event);
    LightParticle* getParticles() const { return particles; }
    LightPath* getPath() const { return path; }

private:
    void touch(int action, float x, float y, int t);

    LightParticle* particles = nullptr;
    LightPath* path = nullptr;
};

}  // namespace effects::magicbrush
