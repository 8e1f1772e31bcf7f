/*
 * Sends each touch event to a light-particle emitter, if one was asked for, and then to the
 * two-layer stroke. The emitter is set up on the first down and runs with an endless duration
 * until the up shortens it, after which its completion callback takes it off the screen. That
 * callback runs inside the simulator's own call, so freeing the simulator and its configuration is
 * put off to a script timer. The destructor covers whichever of these stages has been reached.
 */
#include "graphics/effects/brush/MagicBrush.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "icore/BrushLog.h"

namespace effects::magicbrush {

const char* const s_particlePath = "texture\\particle_texture.png";

namespace {

// 2^64 seconds: emission never runs out before the up sets the real duration.
float forever()
{
    // As an IEEE single the exponent field is 0xBF = 191 and the mantissa is zero, so the value is
    // 2^(191-127) = 2^64.
    const uint32_t bits = 0x5F800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// MagicBrush

MagicBrush::MagicBrush(gfx::World* world, MagicBrushParams params)
{
    // Stays null when particles are off, so every use has to test it; the path, by contrast, is
    // always made.
    if (params.particles) particles = new LightParticle(world, params.particleZOrder, params.particleColor);
    path =
        new LightPath(world, params.bgZOrder, params.fgZOrder, params.width, params.bgColor, params.fgColor);
}

MagicBrush::~MagicBrush()
{
    delete particles;
    delete path;
}

void MagicBrush::touch(int action, float x, float y, int t)
{
    effects::MotionEvent e;
    e.action = action;
    e.x = x;
    e.y = y;
    e.a = static_cast<float>(t);  // the time rides in the fifth value
    onMotionEvent(e);
}

void MagicBrush::onMotionEvent(effects::MotionEvent& event)
{
    if (particles) particles->onMotionEvent(event);
    path->onMotionEvent(event);
}

// LightParticle

LightParticle::LightParticle(gfx::World* w, int z, unsigned c) : colour(c), world(w), zOrder(z)
{
    // Loaded at construction, although the emitter itself waits for the first down; the destructor
    // gives the use back.
    texture = world->loadTex(std::string(s_particlePath), 0, 0, 0);
}

LightParticle::~LightParticle()
{
    // Each call covers what the other skips: destroy() returns early once complete() has dropped
    // the entity, and reap() then frees the pending timer, simulator and configuration. After a
    // full destroy(), reap() finds only nulls.
    destroy();
    reap();
    // A load that failed is not paired with an unload.
    if (texture) world->unload(std::string(s_particlePath));
}

void LightParticle::init()
{
    // Set up once per object: a second down restarts the existing simulator and does not build
    // another.
    if (inited) return;
    inited = true;
    // The particles need their picture: without it they are left out, the strokes still draw.
    if (!texture) {
        static bool logged = false;  // every stroke would say it again
        if (!std::exchange(logged, true))
            Brush2::BrushLog::w("MagicBrush", "no texture %s: light particles are left out", s_particlePath);
        return;
    }
    // Red is in the lowest byte: 0xFF8040 gives red 0x40/255 = 0.25, green 0x80/255 = 0.50 and
    // blue 1.0. Bits 24 to 31 are ignored, as opacity comes from the alpha range below.
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    config = new gfx::particle::SizeRotAlphaConfig();
    config->maxCount = 5000;
    config->life = {1.5f, 0};
    config->rate = 0;
    config->duration = forever();
    config->size = {{7.0f, 0}, {1.0f, 0}};
    // Start and end are equal, so the hue holds for a particle's whole life and only size and
    // alpha change.
    config->red = {{r, 0}, {r, 0}};
    config->green = {{g, 0}, {g, 0}};
    config->blue = {{b, 0}, {b, 0}};
    config->alpha = {{1.0f, 0}, {0.3f, 0}};
    config->positionX = {0, 4};
    config->positionY = {0, 4};
    config->noAlpha = false;
    config->speed = {80, 40};
    config->angle = {90, 270};
    // The callback keeps a bare this, so the configuration must not outlive the object; the
    // destructor frees it through destroy() or reap().
    config->completeCallback = [this] { complete(); };
    simulator = gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(config);
    simulator->setThreshold(30.0f);
    simulator->setParticleCountPerInterpolation(10);
    entity = world->newEntity();
    if (gfx::ParticleComp* comp = world->getDB()->getParticleSystemTable()->newComp(entity)) {
        comp->setBlend(static_cast<gfx::Blend>(13));
        comp->setSimulator(simulator);
        comp->setColor(0xffffffffu);
        comp->setTex2d(texture);
        comp->setVisible(true);
        comp->setZOrder(static_cast<uint16_t>(zOrder));
    }
}

void LightParticle::onMotionEvent(effects::MotionEvent& event)
{
    // Truncated in float: through an int, a peer's point past 2^31 would land at -2^31.
    const float x = std::trunc(event.x);
    const float y = std::trunc(event.y);
    const auto t = static_cast<int>(event.a);
    switch (event.action) {
        case 1:
            init();
            // Null when the picture was missing, and again once the system has been reaped.
            if (simulator) {
                simulator->start();
                simulator->moveTo(x, y, t);
            }
            break;
        case 3:
            if (simulator) simulator->lineTo(x, y, t);
            break;
        case 2:
            // Replaces the endless duration, which is what allows the system to finish and call
            // complete().
            if (config) config->duration = 1.0f;
            break;
        default:
            break;
    }
}

void LightParticle::destroy()
{
    if (entity == 0xFFFFFFFFu) return;
    // The component refers to the simulator, and the simulator was built on the configuration, so
    // they go in that order.
    world->getDB()->getParticleSystemTable()->deleteComp(entity);
    world->destroyEntity(entity);
    entity = 0xFFFFFFFFu;
    delete simulator;
    simulator = nullptr;
    delete config;
    config = nullptr;
}

void LightParticle::complete()
{
    // Without an entity there is nothing to remove, and a waiting timer means the cleanup is
    // already arranged.
    if (entity == 0xFFFFFFFFu || reaper) return;
    // The component goes now, so nothing is drawn this frame; the simulator and the
    // configuration (whose callback is running) go at the next frame's scripts.
    world->getDB()->getParticleSystemTable()->deleteComp(entity);
    world->destroyEntity(entity);
    entity = 0xFFFFFFFFu;
    // Non-repeating and almost immediate: it serves only to move the freeing out of the running
    // callback.
    reaper = new gfx::ScriptTimer(0.001f, false);
    reaper->trigger([this](float) { reap(); });
    reaper->start();
    reaperEntity = world->newEntity();
    if (gfx::ScriptComp* s = world->getDB()->getScriptTable()->newComp(reaperEntity)) {
        s->setScript(reaper);
    } else {
        // No script to run it: the destructor frees them.
        world->destroyEntity(reaperEntity);
        reaperEntity = 0xFFFFFFFFu;
        delete reaper;
        reaper = nullptr;
    }
}

void LightParticle::reap()
{
    // Detaches the timer from the script table before deleting it, so no component is left
    // pointing at freed memory.
    if (reaperEntity != 0xFFFFFFFFu) {
        world->getDB()->getScriptTable()->deleteComp(reaperEntity);
        world->destroyEntity(reaperEntity);
        reaperEntity = 0xFFFFFFFFu;
    }
    delete reaper;  // may be the timer whose callback runs now: it allows that
    reaper = nullptr;
    delete simulator;
    simulator = nullptr;
    delete config;
    config = nullptr;
}

}  // namespace effects::magicbrush
