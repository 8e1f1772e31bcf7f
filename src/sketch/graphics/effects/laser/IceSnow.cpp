/*
 * Builds an icy laser trail from seven particle systems that follow the pointer, and a separate
 * animated head made of a sprite and two spark systems. The constructor fills seven
 * configurations, makes a simulator from each and hands it to a layer, which owns the simulator
 * while the laser keeps the configuration. A press rewinds, starts and shows every layer, moves
 * feed the simulators, and a lift stops and hides them. The head is driven apart from this by
 * onHeadEffect(), which starts or stops the animator. Component pointers can go stale when a table
 * changes, so they are looked up again before use.
 */
#include "graphics/effects/laser/IceSnow.h"

#include <atomic>
#include <string>

#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/util/Ease.h"

namespace effects {

namespace {
constexpr const char* kTag = "IceSnow";
using gfx::particle::Range;
using gfx::particle::SizeColorConfig;
using gfx::particle::SizeRotAlphaConfig;
using gfx::particle::Var;

// Names the trail components across every ice-snow laser of the process.
std::atomic<unsigned> s_layerCounter{0};

// The second argument of each Var is its variation, so zero on both ends gives every particle the
// same value for life.
Range constant(float v)
{
    return Range{Var(v, 0), Var(v, 0)};
}

// Runs from the first value at birth to the second at death, without variation.
Range fade(float from, float to)
{
    return Range{Var(from, 0), Var(to, 0)};
}
}  // namespace

IceSnowParticleSystem::~IceSnowParticleSystem()
{
    // The entity goes before the simulator because its component refers to it. The configuration
    // is not freed here; it belongs to whoever made the simulator.
    laser::deleteParticleEntity(db, entity);
    delete simulator;
    simulator = nullptr;
    comp = nullptr;
}

void IceSnowParticleSystem::init(gfx::DB* database, gfx::Tex2d* texture, gfx::particle::AbsSimulate* sim,
                                 uint16_t zOrder, uint16_t batchId, gfx::Blend blend, bool withVideoEffect)
{
    db = database;
    // Ownership passes here, before the early return below, so the simulator is freed by the
    // destructor even if no component could be made.
    simulator = sim;
    laser::ParticleLayerDesc desc;
    desc.texture = texture;
    desc.simulator = simulator;
    desc.zOrder = zOrder;
    desc.batchId = batchId;
    desc.blend = blend;
    // Layers start hidden; onTouchDown() shows them.
    desc.visible = false;
    entity = laser::newParticleEntity(db, desc);
    comp = laser::particleComp(db, entity);
    if (!comp) return;
    comp->setName("PathLayer:" + std::to_string(s_layerCounter.fetch_add(1)));
    if (withVideoEffect) db->getVideoEffectTable()->newComp(entity);
    // Fetched again in case adding to the other table has disturbed the pointer.
    comp = laser::particleComp(db, entity);
}

void IceSnowParticleSystem::resize(float size)
{
    laser::setParticleSize(db, entity, 1.28f * size);
}

void IceSnowParticleSystem::setVisible(bool visible)
{
    if (gfx::ParticleComp* c = laser::particleComp(db, entity)) c->setVisible(visible);
}

void IceSnowAnimator::init(gfx::DB* database, gfx::Tex2d* spriteTexture, gfx::Tex2d* sparkTextureA,
                           gfx::Tex2d* sparkTextureB, uint16_t zOrder)
{
    db = database;
    entity = laser::newSpriteEntity(db, spriteTexture, 96, zOrder);
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setBlend(gfx::BLEND_ALPHA);

    popAnimator = std::make_unique<laser::Tween>(db);
    pulseAnimator = std::make_unique<laser::Tween>(db);
    gfx::DB* d = db;
    const uint32_t e = entity;
    // Captures the database and the entity id by value and finds the transform on every tick, so
    // no component pointer is kept between frames.
    auto scaleTo = [d, e](float s) {
        if (gfx::Transform* t = laser::transformComp(d, e)) t->setScale({s, s}, {0, 0});
    };
    (*popAnimator)->setDuration(0.167f);
    (*popAnimator)->setRepeat(-1, gfx::anim::tween::Restart);
    (*popAnimator)->setUpdateCallback([scaleTo](bool, float v) { scaleTo(math::f32lerp(0, 1, v)); });
    // The head pops from scale 0 to 1 in 0.167 s, and the end of that starts a pulse between 1 and
    // 0.6 with 0.58 s per leg. The pop's end callback holds this bare pointer, so the pulse must
    // exist for as long as the pop can end.
    laser::Tween* pulse = pulseAnimator.get();
    (*popAnimator)->setEndCallback([pulse](bool) { (*pulse)->forward(); });
    (*pulseAnimator)->setDuration(0.58f);
    (*pulseAnimator)->setRepeat(-2, gfx::anim::tween::PingPong);
    (*pulseAnimator)->setUpdateCallback([scaleTo](bool, float v) { scaleTo(math::f32lerp(1.0f, 0.6f, v)); });

    struct Spark {
        uint32_t max;
        float rate, life, sizeFrom, sizeTo, alphaTo, speed, speedVar, spread;
    };
    // Read by field order, the first row allows 3 particles at rate 100, living 0.7 s, shrinking
    // from 35 to 30 at constant alpha, with speed 50 ± 10 and a spread of 20. The second allows
    // 4000 that fade to 0.3.
    const Spark sparks[2] = {{3, 100, 0.7f, 35, 30, 1, 50, 10, 20}, {4000, 200, 1.5f, 50, 10, 0.3f, 150, 10, 10}};
    gfx::Tex2d* sparkTextures[2] = {sparkTextureA, sparkTextureB};
    for (int p = 0; p < 2; ++p) {
        const Spark& k = sparks[p];
        auto* c = new SizeRotAlphaConfig();
        c->maxCount = k.max;
        c->duration = laser::kEndless;
        c->rate = k.rate;
        c->life = Var(k.life, 0);
        c->size = Range{Var(k.sizeFrom, 0), Var(k.sizeTo, 0)};
        c->rotation = constant(0);
        c->red = c->green = c->blue = constant(1);
        c->alpha = fade(1, k.alphaTo);
        c->noAlpha = false;
        c->speed = Var(k.speed, k.speedVar);
        // 180 ± 180 covers the full circle, so sparks leave in every direction.
        c->angle = Var(180, 180);
        // The centre of 500 is only a starting value: start() overwrites it with the head position
        // and leaves the spread alone.
        c->positionX = Var(500, k.spread);
        c->positionY = Var(500, k.spread);
        particleConfigs[p] = c;
        simulators[p] = gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(c);
        laser::ParticleLayerDesc desc;
        desc.texture = sparkTextures[p];
        desc.simulator = simulators[p];
        // Puts the sparks just under the head sprite without wrapping below zero: a zOrder of 20
        // gives 19 and 18, while 1 gives 0 and 0.
        desc.zOrder = static_cast<uint16_t>(zOrder > p ? zOrder - p - 1 : 0);
        desc.batchId = sparkTextures[p] ? static_cast<uint16_t>(sparkTextures[p]->id) : 0;
        desc.blend = gfx::BLEND_ALPHA;
        particleEntities[p] = laser::newParticleEntity(db, desc);
    }
}

void IceSnowAnimator::start(float x, float y)
{
    // Does nothing before init(), and nothing while the pulse runs, so a head that is already
    // pulsing keeps its place.
    if (!popAnimator || pulseAnimator->running()) return;
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(true);
    if (gfx::Transform* t = laser::transformComp(db, entity)) t->setPosition({x, y});
    (*popAnimator)->forward();
    for (int p = 0; p < 2; ++p) {
        // Set before the systems start, so that the first sparks already come from the new
        // position.
        particleConfigs[p]->positionX.value = x;
        particleConfigs[p]->positionY.value = y;
        if (gfx::ParticleComp* c = laser::particleComp(db, particleEntities[p])) {
            c->setVisible(true);
            c->start();
        }
    }
}

void IceSnowAnimator::stop()
{
    // The animators exist only between init() and destroy(), so this one pointer stands for the
    // whole set.
    if (!popAnimator) return;
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(false);
    (*popAnimator)->stop();
    (*pulseAnimator)->stop();
    for (int p = 0; p < 2; ++p) {
        if (gfx::ParticleComp* c = laser::particleComp(db, particleEntities[p])) {
            c->stop();
            // Drops the particles still alive, so the next start() does not show leftovers at the
            // old position.
            simulators[p]->reset();
            c->setVisible(false);
        }
    }
}

void IceSnowAnimator::resize(float s)
{
    if (!popAnimator) return;
    laser::setSpriteSize(db, entity, 1.5f * s);
    // A size of 50 gives 35 to 30 here and 50 to 10 below, the same as the table in init().
    particleConfigs[0]->size = Range{Var(0.7f * s, 0), Var(0.6f * s, 0)};
    particleConfigs[1]->size = Range{Var(s, 0), Var(0.2f * s, 0)};
    for (int p = 0; p < 2; ++p) laser::setParticleSize(db, particleEntities[p], 1.28f * s);
}

void IceSnowAnimator::setVisible(bool visible)
{
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(visible);
    for (int p = 0; p < 2; ++p)
        if (gfx::ParticleComp* c = laser::particleComp(db, particleEntities[p])) c->setVisible(visible);
}

void IceSnowAnimator::destroy()
{
    // The database pointer doubles as the live flag: it is cleared at the end, so a second call
    // returns here.
    if (!db) return;
    laser::deleteSpriteEntity(db, entity);
    // The pop goes first because its end callback points at the pulse.
    popAnimator.reset();
    pulseAnimator.reset();
    for (int p = 0; p < 2; ++p) {
        // Component first, then the simulator it uses, then the configuration that simulator was
        // built on.
        laser::deleteParticleEntity(db, particleEntities[p]);
        delete simulators[p];
        simulators[p] = nullptr;
        delete particleConfigs[p];
        particleConfigs[p] = nullptr;
    }
    db = nullptr;
}

IceSnow::IceSnow(gfx::World* w, ZOrderManager* zOrderManager)
    : LaserBase(w, zOrderManager), world(w), textureUses(w)
{
    gfx::DB* db = world->getDB();
    gfx::Tex2d* dot = textureUses.load(YUAN_PATH, kTag);
    gfx::Tex2d* strip = textureUses.load(SNOW_PATH, kTag);
    if (dot) {
        // Halo and core each get their own view of the whole dot picture, which may be missing;
        // their slots then stay empty.
        textures[0] = laser::textureView(dot, dot->region[0], dot->region[1], dot->region[2], dot->region[3]);
        textures[1] = laser::textureView(dot, dot->region[0], dot->region[1], dot->region[2], dot->region[3]);
    }
    // The strip holds five frames side by side, each a fifth of its width. The slot order is not
    // the strip order: frames 1 to 3 go to slots 4 to 6, and frames 4 and 5 to slots 2 and 3.
    textures[4] = laser::textureView(strip, 0, 0, 0.2f, 1);
    textures[5] = laser::textureView(strip, 0.2f, 0, 0.4f, 1);
    textures[6] = laser::textureView(strip, 0.4f, 0, 0.6f, 1);
    textures[2] = laser::textureView(strip, 0.6f, 0, 0.8f, 1);
    textures[3] = laser::textureView(strip, 0.8f, 0, 1, 1);
    // Default for slots 0 and 1; the sprite table below sets the others itself.
    countsPerInterpolation.fill(1);

    // Shared settings for the two colour-gradient systems only; the sprite systems set all of
    // theirs in the loop.
    gfx::particle::Config base;
    base.maxCount = 5000;
    base.duration = laser::kEndless;
    base.rate = 0;
    base.rotation = constant(0);
    base.noAlpha = false;

    // Blue halo and white-to-blue core along the path.
    auto* c0 = new SizeColorConfig(&base);
    c0->life = Var(0.22f, 0);
    c0->size = fade(40, 1);
    c0->red = constant(58 / 255.0f);
    c0->green = constant(118 / 255.0f);
    c0->blue = constant(252 / 255.0f);
    c0->alpha = fade(1, 0.7f);
    auto* c1 = new SizeColorConfig(&base);
    c1->life = Var(0.1f, 0);
    c1->size = fade(20, 0);
    // The last argument is the point in the particle's life: white at 0, pale cyan at 0.4, then
    // through 0.5 and 0.7 to the halo's blue at 1.
    c1->addColor(1, 1, 1, 1, 0);
    c1->addColor(200 / 255.0f, 252 / 255.0f, 252 / 255.0f, 0.8f, 0.4f);
    c1->addColor(71 / 255.0f, 252 / 255.0f, 252 / 255.0f, 0.8f, 0.5f);
    c1->addColor(60 / 255.0f, 127 / 255.0f, 252 / 255.0f, 0.7f, 0.7f);
    c1->addColor(58 / 255.0f, 118 / 255.0f, 252 / 255.0f, 0.6f, 1);
    configs[0].reset(c0);
    configs[1].reset(c1);
    thresholds[0] = thresholds[1] = 2.0f;

    // Snow sprites near the path, and fast cyan ones thrown all round.
    struct Sprites {
        // Slot in configs, thresholds and textures; the rows need not be in slot order, but
        // together they must cover 2 to 6, since every slot is used below.
        int i;
        uint32_t max;
        float rate, sizeFrom, sizeVar, sizeTo, r, g, b, alphaFrom, alphaTo, speed, speedVar, angle, angleVar,
            spread, threshold;
        int perPoint;
    };
    // The first row reads: slot 4, at most 100 particles, rate 0, size 25 shrinking to 1, white,
    // alpha 1 to 0.7, speed 20, angle 0, spread 10, threshold 5000, one particle per
    // interpolation. The last two rows differ only in their slot, and so in their picture.
    const Sprites table[5] = {
        {4, 100, 0, 25, 0, 1, 1, 1, 1, 1, 0.7f, 20, 0, 0, 0, 10, 5000, 1},
        {5, 500, 0, 35, 10, 35, 1, 1, 1, 0.8f, 0.6f, 30, 0, 180, 180, 15, 100, 1},
        {6, 200, 0.1f, 50, 0, 40, 1, 1, 1, 0.7f, 0.5f, 20, 0, 0, 0, 0, 80, 1},
        {2, 3000, 0.7f, 50, 0, 0, 0.38f, 0.98f, 0.98f, 0.6f, 0.3f, 120, 5, 180, 180, 25, 2, 3},
        {3, 3000, 0.7f, 50, 0, 0, 0.38f, 0.98f, 0.98f, 0.6f, 0.3f, 120, 5, 180, 180, 25, 2, 3},
    };
    for (const Sprites& t : table) {
        auto* c = new SizeRotAlphaConfig();
        c->maxCount = t.max;
        c->duration = laser::kEndless;
        c->rate = t.rate;
        // Slots 4 to 6, the snow near the path, live 0.22 s; the fast cyan slots 2 and 3 live 0.12
        // s.
        c->life = Var(t.i >= 4 ? 0.22f : 0.12f, 0);
        c->size = Range{Var(t.sizeFrom, t.sizeVar), Var(t.sizeTo, 0)};
        c->rotation = constant(0);
        c->red = constant(t.r);
        c->green = constant(t.g);
        c->blue = constant(t.b);
        c->alpha = fade(t.alphaFrom, t.alphaTo);
        c->noAlpha = false;
        c->speed = Var(t.speed, t.speedVar);
        c->angle = Var(t.angle, t.angleVar);
        c->positionX = Var(0, t.spread);
        c->positionY = Var(0, t.spread);
        configs[t.i].reset(c);
        thresholds[t.i] = t.threshold;
        countsPerInterpolation[t.i] = t.perPoint;
    }

    for (int i = 0; i < kSystems; ++i) {
        // The casts rely on the slot layout above: 0 and 1 hold SizeColorConfig, the rest
        // SizeRotAlphaConfig. Moving a configuration to another slot means changing this test too.
        gfx::particle::AbsSimulate* sim =
            i < 2 ? static_cast<gfx::particle::AbsSimulate*>(gfx::particle::SizeColorSimulate::newSizeColorSimulate(
                        static_cast<SizeColorConfig*>(configs[i].get())))
                  : gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(
                        static_cast<SizeRotAlphaConfig*>(configs[i].get()));
        const uint16_t texId = textures[i] ? static_cast<uint16_t>(textures[i]->id) : 0;
        // Halo and core show the same picture, so the offsets keep their batch ids apart: with a
        // texture id of 7 for both, they get 8 and 9. The other layers use their texture id
        // unchanged.
        const uint16_t batchId = static_cast<uint16_t>(texId + (i == 0 ? 1 : i == 1 ? 2 : 0));
        systems[i].init(db, textures[i].get(), sim, laserZOrder(i), batchId, gfx::BLEND_ALPHA, false);
        sim->setThreshold(thresholds[i]);
        sim->setParticleCountPerInterpolation(countsPerInterpolation[i]);
    }
    // The head sprite takes the first strip frame and its sparks the second and fourth, sharing
    // views with trail slots 4, 5 and 2.
    animator.init(db, textures[4].get(), textures[5].get(), textures[2].get(), laserZOrder(17));
}

IceSnow::~IceSnow() = default;

void IceSnow::resize(float s)
{
    // Sizes scale from the constructor's values, which correspond to s = 50: 0.8 * 50 = 40 for the
    // halo, 0.4 * 50 = 20 for the core, and 50 to 40 for slot 6. The configurations are edited in
    // place because the simulators were made from these very objects.
    configs[0]->size = fade(0.8f * s, 1);
    configs[1]->size = fade(0.4f * s, 0);
    configs[2]->size = fade(s, 0);
    configs[3]->size = fade(s, 0);
    configs[4]->size = fade(0.5f * s, 1);
    // Keeps the fixed variation of 10, which does not scale with s.
    configs[5]->size = Range{Var(0.7f * s, 10), Var(0.7f * s, 0)};
    configs[6]->size = fade(s, 0.8f * s);
    animator.resize(s);
    for (IceSnowParticleSystem& system : systems) system.resize(s);
}

void IceSnow::setVisible(bool visible)
{
    animator.setVisible(visible);
    for (IceSnowParticleSystem& system : systems) system.setVisible(visible);
}

void IceSnow::onHeadEffect(bool show, float x, float y)
{
    if (show)
        animator.start(x, y);
    else
        animator.stop();
}

void IceSnow::onTouchDown(float x, float y, int dt)
{
    for (IceSnowParticleSystem& system : systems) {
        // Refreshes the cached pointer at each press; a layer without a component is skipped for
        // the stroke.
        system.comp = laser::particleComp(world->getDB(), system.getEntity());
        if (!system.comp) continue;
        system.getSimulator()->moveTo(x, y, dt);
        system.getSimulator()->reset();
        system.comp->start();
        system.comp->setVisible(true);
    }
}

void IceSnow::onTouchMove(float x, float y, int dt)
{
    // The cached pointer is only tested, not followed, so it does no harm here if the table has
    // moved since the press.
    for (IceSnowParticleSystem& system : systems)
        if (system.comp) system.getSimulator()->bezierTo(x, y, dt);
}

void IceSnow::onTouchUp(float, float, int)
{
    // Looked up again: the table may have moved its components since the press.
    for (IceSnowParticleSystem& system : systems) {
        system.comp = laser::particleComp(world->getDB(), system.getEntity());
        if (!system.comp) continue;
        // Hidden in the same step as the stop, so the trail vanishes on the lift and does not fade
        // out.
        system.comp->stop();
        system.comp->setVisible(false);
    }
}

}  // namespace effects
