/*
 * Draws a stroke from a background and an overlay texture along the touch path, with an optional
 * trail of star particles. The constructor loads the textures, sets up a PathEffects for the
 * stroke and, if wanted, a particle system for the stars. Touch events then go to the path and,
 * when there are stars, to their simulator as well. The brush owns both and deletes them before it
 * unloads the textures they use.
 */
#include "graphics/effects/brush/DazzlingBrush.h"

#include <cstring>
#include <utility>

#include "graphics/ZOrderManager.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/world/Tex2d.h"
#include "icore/BrushLog.h"

namespace effects {

namespace {

constexpr const char* kTag = "DazzlingBrush";

float forever()
{
    // Copying the bytes turns a bit pattern into a float without breaking the aliasing rules, as a
    // pointer cast would.
    const uint32_t bits = 0x5F800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// Stars

void DazzlingBrushStarParticleSystem::init(gfx::ParticleTable* t, gfx::EntityManager* e, gfx::Tex2d* texture,
                                           unsigned short zOrder, gfx::Blend blend)
{
    table = t;
    entities = e;
    // The simulator gets a pointer to the config of this object, so the config has to live as long
    // as the simulator uses it.
    simulator = gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(&config);
    entity = entities->newEntity();
    gfx::ParticleComp* comp = table->newComp(entity);
    // The entity and the simulator made so far are left for the destructor.
    if (!comp) return;
    comp->setTex2d(texture);
    if (texture) comp->setBatchId(static_cast<uint16_t>(texture->id));
    comp->setSize({64, 64});
    comp->setVisible(true);
    comp->setZOrder(zOrder);
    comp->setSimulator(simulator);
    comp->setBlend(blend);
    comp->stop();  // no timed emission: stars come from the emitter only
}

DazzlingBrushStarParticleSystem::~DazzlingBrushStarParticleSystem()
{
    // The component was given the simulator, so it is deleted first and the simulator last. A
    // system without a table or an entity skips this step.
    if (table && entity != 0xFFFFFFFFu) {
        table->deleteComp(entity);
        entities->destroy(entity);
        entity = 0xFFFFFFFFu;
    }
    delete simulator;
}

// Brush

DazzlingBrush::DazzlingBrush(gfx::World* world, ZOrderManager* zOrders, float width, int zOrder, int zOrder2,
                             bool star)
    : m_world(world), m_zOrders(zOrders)
{
    gfx::DB* db = world->getDB();
    gfx::Tex2d* starTex = world->loadTex(m_starPath, 0, 0, 0);
    gfx::Tex2d* bg = world->loadTex(m_bgPath, 0, 0, 4);
    gfx::Tex2d* fg = world->loadTex(m_fgPath, 0, 0, 4);
    // Remember which loads worked, so that the destructor unloads just those.
    m_starLoaded = starTex != nullptr;
    m_bgLoaded = bg != nullptr;
    m_fgLoaded = fg != nullptr;
    static bool logged = false;  // every stroke would say it again
    // std::exchange sets the flag and returns its old value, so the warning comes once per run of
    // the program. A missing star texture counts only when stars were asked for.
    if ((!bg || !fg || (star && !starTex)) && !std::exchange(logged, true))
        Brush2::BrushLog::w(kTag,
                            "textures missing (background %d, foreground %d, star %d): drawn without them",
                            m_bgLoaded, m_fgLoaded, m_starLoaded);

    PathConfig config;
    config.texture = bg;
    config.overlayTexture = fg;
    config.gradient.reset();
    config.gradient.addItem(PercentValue(0, 0xffffffffu));
    // The period keeps the proportions of the background texture: a width of 20 with a 256 by 64
    // texture gives 20 * 256 / 64 = 80.
    config.width = width;
    // Without the background's size there is no period: the stroke repeats nothing (u = -2).
    // A peer's width may be far out: the period is saturated, not cast.
    config.period = bg && bg->height > 0
                        ? gfx::saturateCoordinate(width * static_cast<float>(bg->width) / static_cast<float>(bg->height))
                        : 0;
    config.stepLength = 5.0f;
    config.capFringe = true;
    config.joinFringe = true;
    config.videoEffect = true;
    config.videoEffectInt = 1;
    // The background and the overlay get separate z orders, so the caller decides which lies on
    // top.
    config.zOrder = zOrder;
    config.overlayZOrder = zOrder2;
    config.blend = 6;
    m_path = new PathEffects(world, config);

    // Without the star texture m_stars is not created here, and the touch methods check for that.
    if (star && starTex) {
        m_stars = new DazzlingBrushStarParticleSystem();
        // This is a reference to the system's own config. It is filled before init, which builds
        // the simulator from it.
        gfx::particle::SizeRotAlphaConfig& c = m_stars->getConfig();
        c.maxCount = 15000;
        // An unending duration with a rate of 0 gives no stars over time; they come from the
        // movement passed to the simulator.
        c.duration = forever();
        c.rate = 0;
        c.life = {0.25f, 0};
        c.positionX = {0, 0};
        c.positionY = {0, 0};
        // The star size follows the stroke: a width of 40 gives 30 and 10 for the first pair.
        c.size = {{0.75f * width, 0.25f * width}, {1.0f, 0}};
        c.rotation = {{0, 0}, {0, 0}};
        c.red = c.green = c.blue = c.alpha = {{1.0f, 0}, {1.0f, 0}};
        c.noAlpha = false;
        c.speed = {60, 0};
        c.angle = {0, 360};
        m_stars->init(db->getParticleSystemTable(), db->getEntityManager(), starTex,
                      m_zOrders ? m_zOrders->requestLevel(LEVEL_LASER) : static_cast<uint16_t>(LEVEL_LASER),
                      gfx::BLEND_PREMULTIPLIED);
        // The simulator is created in init, so the threshold can't be set any earlier.
        if (m_stars->getSimulator()) m_stars->getSimulator()->setThreshold(5.0f);
    }
}

DazzlingBrush::~DazzlingBrush()
{
    if (m_stars) {
        // The config belongs to the star system, so the simulator is parted from it before both go
        // away.
        if (m_stars->getSimulator()) m_stars->getSimulator()->setConfig(nullptr);
        delete m_stars;
    }
    // The path uses the textures, so it has to go before they are unloaded. The world must still
    // exist at this point.
    delete m_path;
    if (m_bgLoaded) m_world->unload(m_bgPath);
    if (m_fgLoaded) m_world->unload(m_fgPath);
    if (m_starLoaded) m_world->unload(m_starPath);
}

void DazzlingBrush::setVisible(bool visible)
{
    m_path->setVisible(visible);
}

void DazzlingBrush::onTouchDown(float x, float y, int t)
{
    m_path->moveTo(x, y, t);
    // s is null when there are no stars. The simulator is moved to the touch point before it
    // starts, so the trail doesn't begin at an older position.
    if (gfx::particle::SizeRotAlphaSimulator* s = m_stars ? m_stars->getSimulator() : nullptr) {
        s->moveTo(x, y, t);
        s->start();
    }
}

void DazzlingBrush::onTouchMove(float x, float y, int t)
{
    m_path->quadTo(x, y, t, false);
    if (gfx::particle::SizeRotAlphaSimulator* s = m_stars ? m_stars->getSimulator() : nullptr)
        s->lineTo(x, y, t);
}

void DazzlingBrush::onTouchUp(float x, float y, int t)
{
    // The last point goes in with true where moves pass false, and close has to come after it.
    m_path->quadTo(x, y, t, true);
    m_path->close();
    if (gfx::particle::SizeRotAlphaSimulator* s = m_stars ? m_stars->getSimulator() : nullptr)
        s->lineTo(x, y, t);
}

}  // namespace effects
