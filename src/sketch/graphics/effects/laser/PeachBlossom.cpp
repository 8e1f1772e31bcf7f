/*
 * Draws leaf trails behind the pointer and a turning flower at its tip. The constructor loads the
 * textures, wires the tweens to the flower and gives each trail its own simulator and spacing.
 * After that the base class drives everything: touches move, start and stop the simulators, while
 * the head hook places the flower and runs its tweens. If a texture does not load, its part is
 * left out and the other still works.
 */
#include "graphics/effects/laser/PeachBlossom.h"

#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"

namespace effects {

namespace {
constexpr const char* kTag = "PeachBlossom";
using gfx::particle::Range;
using gfx::particle::Var;
}  // namespace

PeachBlossom::ParticleSystem::~ParticleSystem()
{
    // The component goes first: stopping it reaches its simulator.
    laser::deleteParticleEntity(db, entity);
    delete simulator;
    simulator = nullptr;
}

void PeachBlossom::ParticleSystem::init(gfx::DB* database, const gfx::particle::SizeRotAlphaConfig& source,
                                        gfx::Tex2d* texture, uint16_t zOrder)
{
    // The simulator gets the address of this member, not of the caller's configuration, so the
    // copy must live as long as the simulator. Both fields are set before the texture test so that
    // resize also works on a system without a simulator.
    config = source;
    db = database;
    if (!texture) return;
    simulator = gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(&config);
    laser::ParticleLayerDesc desc;
    desc.texture = texture;
    desc.simulator = simulator;
    desc.zOrder = zOrder;
    desc.batchId = 0;
    desc.visible = true;
    desc.setBlend = false;  // the draw default
    entity = laser::newParticleEntity(db, desc);
}

void PeachBlossom::ParticleSystem::resize(float x)
{
    // The particle size and the component size scale together. For x = 50 this gives Var(64, 10)
    // and a component size of 64, the same values the system is created with.
    config.size = Range{Var(1.28f * x, 0.2f * x), Var(0, 0)};
    laser::setParticleSize(db, entity, 1.28f * x);
}

PeachBlossom::FlowerSprite::~FlowerSprite()
{
    laser::deleteSpriteEntity(db, entity);
    db = nullptr;
}

void PeachBlossom::FlowerSprite::init(gfx::DB* database, gfx::Tex2d* texture, uint16_t zOrder)
{
    db = database;
    // The size of 80 holds until the first resize, which sets 1.5 times x, for example 75 for x =
    // 50.
    entity = laser::newSpriteEntity(db, texture, 80, zOrder);
}

void PeachBlossom::FlowerSprite::resize(float x)
{
    laser::setSpriteSize(db, entity, 1.5f * x);
}

void PeachBlossom::FlowerSprite::actionRun(float x, float y)
{
    // Without a texture the entity stays invalid, so each component is looked up and tested before
    // use.
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(true);
    if (gfx::Transform* t = laser::transformComp(db, entity)) t->setPosition({x, y});
}

void PeachBlossom::FlowerSprite::actionStop(float, float)
{
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(false);
}

void PeachBlossom::FlowerSprite::setScale(const glm::vec2& scale)
{
    if (gfx::Transform* t = laser::transformComp(db, entity)) t->setScale(scale, {0, 0});
}

void PeachBlossom::FlowerSprite::setRotation(float angle)
{
    if (gfx::Transform* t = laser::transformComp(db, entity)) t->setRotation(angle, {0, 0});
}

void PeachBlossom::FlowerSprite::setVisible(bool visible)
{
    if (gfx::SpriteComp* sprite = laser::spriteComp(db, entity)) sprite->setVisible(visible);
}

void PeachBlossom::Anim::init(gfx::DB* db)
{
    shrinkAnimator = std::make_unique<laser::Tween>(db);
    growAnimator = std::make_unique<laser::Tween>(db);
    spinAnimator = std::make_unique<laser::Tween>(db);
    settleAnimator = std::make_unique<laser::Tween>(db);
    // The curve must be set up before createFunction is called on it. With these control points it
    // starts and ends slowly.
    bezier.init(0.42, 0, 0.58, 1, 0.001);
}

PeachBlossom::PeachBlossom(gfx::World* world, ZOrderManager* zOrderManager)
    : LaserBase(world, zOrderManager), textures(world)
{
    // The spin of 0.8 s and the settling of 0.28 s take 1.08 s together, so both can finish before
    // the flower is hidden 1100 ms after a release.
    setTouchUpTimeOut(1100);
    // The base class accepts a null world, but this constructor needs a real one with a database,
    // as do the tweens.
    gfx::DB* db = world->getDB();

    gfx::Tex2d* flowerTex = textures.load(flowerPath, kTag);
    flowerSprite = std::make_unique<FlowerSprite>();
    flowerSprite->init(db, flowerTex, laserZOrder(0));
    if (gfx::Transform* t = laser::transformComp(db, flowerSprite->getEntity())) {
        t->setScale({1, 1}, {0, 0});
        t->setRotation(0, {0, 0});
    }

    anim.init(db);
    // The callbacks keep this raw pointer. It stays valid because the flower is made once, lives
    // on the heap and is freed after the tweens.
    FlowerSprite* flower = flowerSprite.get();
    // The spin runs 30 degrees past a full turn and the settle tween brings it back: halfway
    // through settling the angle is 375. It ends at 360, which looks the same as the unrotated
    // start.
    const float full = math::toRad(390), whole = math::toRad(360);
    (*anim.shrinkAnimator)->setDuration(0.08f);
    (*anim.shrinkAnimator)->setFunction(anim.bezier.createFunction());
    (*anim.shrinkAnimator)->setUpdateCallback(
        [flower](bool, float v) { flower->setScale(math::vec2lerp({1, 1}, {0.8f, 0.8f}, v)); });
    (*anim.growAnimator)->setDuration(0.08f);
    (*anim.growAnimator)->setFunction(anim.bezier.createFunction());
    (*anim.growAnimator)->setUpdateCallback(
        [flower](bool, float v) { flower->setScale(math::vec2lerp({0.8f, 0.8f}, {1, 1}, v)); });
    (*anim.spinAnimator)->setDuration(0.8f);
    (*anim.spinAnimator)->setFunction(anim.bezier.createFunction());
    (*anim.spinAnimator)->setUpdateCallback(
        [flower, full](bool, float v) { flower->setRotation(math::f32lerp(0, full, v)); });
    // The settle tween is started by the end of the spin, so the head hook does not start it
    // itself.
    laser::Tween* settle = anim.settleAnimator.get();
    (*anim.spinAnimator)->setEndCallback([settle](bool) { (*settle)->forward(); });
    (*anim.settleAnimator)->setDuration(0.28f);
    (*anim.settleAnimator)->setFunction(anim.bezier.createFunction());
    (*anim.settleAnimator)->setUpdateCallback(
        [flower, full, whole](bool, float v) { flower->setRotation(math::f32lerp(full, whole, v)); });

    gfx::Tex2d* leafTex = textures.load(leafPath, kTag);
    // Each view is one seventh of the strip at full height: i = 2 covers about 0.286 to 0.429
    // across. If the strip did not load, the views are null and the systems get no simulator.
    for (int i = 0; i < kSystems; ++i)
        leafTextures[i] = laser::textureView(leafTex, static_cast<float>(i / 7.0), 0,
                                             static_cast<float>((i + 1) / 7.0), 1);

    // A template that every system copies; only the texture and the threshold set below differ
    // between them.
    gfx::particle::SizeRotAlphaConfig leaf;
    leaf.maxCount = 1500;
    leaf.duration = laser::kEndless;
    leaf.rate = 0;
    leaf.life = Var(1.0f, 0);
    leaf.positionX = Var(0, 0);
    leaf.positionY = Var(0, 0);
    leaf.size = Range{Var(64, 10), Var(0, 0)};
    leaf.rotation = Range{Var(5, 5), Var(5, 5)};
    leaf.red = leaf.green = leaf.blue = Range{Var(1, 0), Var(1, 0)};
    leaf.alpha = Range{Var(1, 0), Var(0.6f, 0)};
    leaf.noAlpha = false;
    leaf.speed = Var(50, 14);
    leaf.angle = Var(90, 90);

    const uint16_t z = laserZOrder(0);
    for (int i = 0; i < kSystems; ++i) particleSystems[i].init(db, leaf, leafTextures[i].get(), z);
    const Var step(250, 100);
    // Drawn once per system and then kept, so the seven trails do not all drop their leaves at the
    // same spacing.
    for (ParticleSystem& s : particleSystems)
        if (s.getSimulator()) s.getSimulator()->setThreshold(step.random());
}

PeachBlossom::~PeachBlossom() = default;

void PeachBlossom::resize(float x)
{
    if (flowerSprite) flowerSprite->resize(x);
    for (ParticleSystem& s : particleSystems) s.resize(x);
}

void PeachBlossom::setVisible(bool visible)
{
    // Only the flower is switched. When the idle timer hides the laser, the leaf simulators are
    // left as they are.
    if (flowerSprite) flowerSprite->setVisible(visible);
}

void PeachBlossom::onHeadEffect(bool on, float x, float y)
{
    // Showing moves the flower to the given point first, then starts the turn and the growth from
    // 0.8 to full scale together.
    if (on) {
        flowerSprite->actionRun(x, y);
        (*anim.spinAnimator)->forward();
        (*anim.growAnimator)->forward();
    } else {
        flowerSprite->actionStop(x, y);
        (*anim.spinAnimator)->stop();
        (*anim.growAnimator)->stop();
    }
}

void PeachBlossom::onTouchDown(float x, float y, int n)
{
    for (ParticleSystem& s : particleSystems) {
        if (!s.getSimulator()) continue;
        // The emitter is placed at the press before it starts, so the trail begins there and not
        // at the end of the previous stroke.
        s.getSimulator()->moveTo(x, y, n);
        s.getSimulator()->start();
    }
}

void PeachBlossom::onTouchMove(float x, float y, int n)
{
    for (ParticleSystem& s : particleSystems)
        if (s.getSimulator()) s.getSimulator()->lineTo(x, y, n);
    (*anim.shrinkAnimator)->forward();
}

void PeachBlossom::onTouchUp(float, float, int)
{
    // The release point is not used: the trail ends at the last move.
    for (ParticleSystem& s : particleSystems)
        if (s.getSimulator()) s.getSimulator()->stop();
}

}  // namespace effects
