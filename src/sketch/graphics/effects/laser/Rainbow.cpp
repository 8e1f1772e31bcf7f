/*
 * Draws a rainbow trail behind a pointer and an animated head of seven sprites. The constructor
 * loads four textures, fills the particle configs and builds the emitters and sprites from them.
 * Touch calls then go through forEachEmitter, which feeds the same path points to the three dot
 * streams and the star stream, while onHeadEffect starts or stops the head. The head runs as a
 * chain of tweens: the update callback of one tween starts the next ones once its value passes a
 * threshold. An emitter whose texture did not load keeps a null simulator and is skipped from then
 * on.
 */
#include "graphics/effects/laser/Rainbow.h"

#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/util/Ease.h"

namespace effects {

namespace {
constexpr const char* kTag = "Rainbow";
using gfx::particle::Range;
using gfx::particle::Var;

// Both ends of the range get the same value with no spread, so the channel does not change over a
// particle's life.
Range constant(float v)
{
    return Range{Var(v, 0), Var(v, 0)};
}

// A particle component over its simulator, visible and stopped, batched by its texture.
uint32_t trailEntity(gfx::DB* db, gfx::Tex2d* texture, gfx::particle::AbsSimulate* simulator, uint16_t zOrder,
                     gfx::Blend blend)
{
    laser::ParticleLayerDesc desc;
    desc.texture = texture;
    desc.simulator = simulator;
    desc.zOrder = zOrder;
    desc.batchId = texture ? static_cast<uint16_t>(texture->id) : 0;
    desc.blend = blend;
    desc.visible = true;
    return laser::newParticleEntity(db, desc);
}

// An entity without a particle component, such as one whose texture was missing, is left alone.
void setParticleVisible(gfx::DB* db, uint32_t entity, bool visible)
{
    if (gfx::ParticleComp* c = laser::particleComp(db, entity)) c->setVisible(visible);
}
}  // namespace

RainbowParticleSystem::RainbowParticleSystem() : config(new gfx::particle::SizeColorConfig()) {}

RainbowParticleSystem::~RainbowParticleSystem()
{
    // The entity goes first because its component was given the simulator, and the config goes
    // last because the simulator was built from it. Without a texture the simulator is still null,
    // which delete accepts.
    laser::deleteParticleEntity(db, entity);
    delete simulator;
    delete config;
}

// The config must be filled before this call, since the simulator is built from it here. With no
// texture, simulator stays null and entity keeps 0xFFFFFFFF; the rest of the code tests simulator
// to tell whether the stream exists.
void RainbowParticleSystem::init(gfx::DB* database, gfx::Tex2d* texture, uint16_t zOrder, gfx::Blend blend)
{
    db = database;
    if (!texture) return;  // nothing to draw its particles with
    simulator = gfx::particle::SizeColorSimulate::newSizeColorSimulate(config);
    entity = trailEntity(db, texture, simulator, zOrder, blend);
}

void RainbowParticleSystem::setVisible(bool visible)
{
    setParticleVisible(db, entity, visible);
}

RainbowStarParticleSystem::RainbowStarParticleSystem() : config(new gfx::particle::SizeRotAlphaConfig()) {}

RainbowStarParticleSystem::~RainbowStarParticleSystem()
{
    // Same order as in the coloured streams: component, then the simulator it uses, then the
    // config.
    laser::deleteParticleEntity(db, entity);
    delete simulator;
    delete config;
}

void RainbowStarParticleSystem::init(gfx::DB* database, gfx::Tex2d* texture, uint16_t zOrder, gfx::Blend blend)
{
    db = database;
    if (!texture) return;
    simulator = gfx::particle::SizeRotAlphaSimulator::newSizeRotAlphaSimulator(config);
    entity = trailEntity(db, texture, simulator, zOrder, blend);
}

void RainbowStarParticleSystem::setVisible(bool visible)
{
    setParticleVisible(db, entity, visible);
}

RainbowSprite::~RainbowSprite()
{
    for (int i = 0; i < kSprites; ++i) {
        laser::deleteSpriteEntity(db, entities[i]);
        // The tween callbacks capture a raw `this`, so no tween may outlive this object.
        animators[i].reset();
    }
}

// Builds the seven sprites and wires their tweens, but starts nothing; actionRun does that. Tween
// 0 starts 1 and 4, tween 1 starts 3 and 2, and tween 4 starts 5 and 6.
void RainbowSprite::init(LaserBase* owner, gfx::DB* database, uint16_t zOrder, int baseSize,
                         gfx::Tex2d* rainbowTexture, gfx::Tex2d* starTexture, gfx::Tex2d* starGroupTexture)
{
    laser = owner;
    db = database;
    for (int i = 0; i < kSprites; ++i) {
        // Sprite 0 is the rainbow, 1 to 3 are star groups and 4 to 6 are single stars.
        gfx::Tex2d* tex = i == 0 ? rainbowTexture : i < 4 ? starGroupTexture : starTexture;
        // The factor is applied in float and then truncated: a baseSize of 60 gives 60, 42, 42,
        // 42, 18, 13 and 15.
        const int size = static_cast<int>(static_cast<float>(baseSize) * Rainbow::kFactors[i]);
        // Added as int so that a large zOrder saturates instead of wrapping: 65533 + 4 is 65537,
        // which is stored as 65535.
        const int z = zOrder + i;
        entities[i] = laser::newSpriteEntity(db, tex, size, static_cast<uint16_t>(z > 65535 ? 65535 : z));
        if (gfx::Transform* t = laser::transformComp(db, entities[i])) {
            t->setScale({1, 1}, {0, 0});
            t->setRotation(0, {0, 0});
        }
        animators[i] = std::make_unique<laser::Tween>(db);
        (*animators[i])->setDuration(0.4f);
        (*animators[i])->setRepeat(-2, gfx::anim::tween::PingPong);
    }
    // Sprites 1 to 3 share one texture and size, so a turn of a quarter of pi either way is what
    // sets 2 and 3 apart from 1.
    if (gfx::Transform* t = laser::transformComp(db, entities[2])) t->setRotation(-0.7853982f, {0, 0});
    if (gfx::Transform* t = laser::transformComp(db, entities[3])) t->setRotation(0.7853982f, {0, 0});
    (*animators[0])->setDuration(0.2f);
    (*animators[0])->setRepeat(-1, gfx::anim::tween::Restart);

    (*animators[0])->setUpdateCallback([this](bool, float v) {
        scale(0, {0.67f, 0.67f}, v);
        // The callback runs on many updates past 0.8, so the running test keeps tween 1 from being
        // started again on each of them. At 0.8 the rainbow has grown to 0.67 + 0.33 * 0.8, about
        // 0.93 of its size.
        if (static_cast<double>(v) >= 0.8 && !animators[1]->running()) {
            (*animators[1])->forward();
            (*animators[4])->forward();
            show(1, false);
            show(4, false);
        }
    });
    (*animators[1])->setUpdateCallback([this](bool, float v) {
        gfx::SpriteComp* s1 = laser::spriteComp(db, entities[1]);
        if (s1 && !s1->getVisible()) fade(1, v);
        if (v >= 0.67f) {
            forwardUnlessRunning(2);
            // Asked again on later updates past the threshold, so a sprite that show() refused
            // during a touch-move timeout can still appear afterwards.
            show(2, true);
        }
        // On a rising value this lower threshold is met first, so sprite 3 starts before sprite 2
        // although it is tested second.
        if (v >= 0.25f) {
            forwardUnlessRunning(3);
            show(3, true);
        }
    });
    (*animators[2])->setUpdateCallback([this](bool, float v) { fade(2, v); });
    (*animators[3])->setUpdateCallback([this](bool, float v) { fade(3, v); });
    (*animators[4])->setUpdateCallback([this](bool, float v) {
        scale(4, {0.35f, 0.35f}, v);
        // Sprite 5 joins at 0.33 and sprite 6 at 0.58, so the three stars pulse out of step.
        if (static_cast<double>(v) >= 0.33) {
            forwardUnlessRunning(5);
            show(5, true);
        }
        if (static_cast<double>(v) >= 0.58 && !animators[6]->running()) {
            (*animators[6])->forward();
            show(6, true);
        }
    });
    (*animators[5])->setUpdateCallback([this](bool, float v) { scale(5, {0.35f, 0.35f}, v); });
    (*animators[6])->setUpdateCallback([this](bool, float v) { scale(6, {0.35f, 0.35f}, v); });
}

// Can only turn a sprite on; hiding is done by actionRun, actionStop and setVisilbe.
void RainbowSprite::show(int k, bool ifHidden)
{
    if (laser && laser->getTouchMoveTimeOut()) return;
    gfx::SpriteComp* s = laser::spriteComp(db, entities[k]);
    if (!s || (ifHidden && s->getVisible())) return;
    s->setVisible(true);
}

void RainbowSprite::fade(int k, float v)
{
    // Puts v in the alpha byte over white: 0.5 gives 127, hence 0x7FFFFFFF. v has to stay within 0
    // to 1, because a result above 255 would lose its high bits in the shift.
    if (gfx::SpriteComp* s = laser::spriteComp(db, entities[k]))
        s->setColor((static_cast<uint32_t>(static_cast<int>(255 * v)) << 24) | 0xFFFFFFu);
}

void RainbowSprite::scale(int k, glm::vec2 from, float v)
{
    // Interpolates from `from` at v = 0 to full size at v = 1; with 0.35 and v = 0.5 the scale is
    // 0.675.
    if (gfx::Transform* t = laser::transformComp(db, entities[k])) t->setScale(math::vec2lerp(from, {1, 1}, v), {0, 0});
}

void RainbowSprite::forwardUnlessRunning(int k)
{
    if (!animators[k]->running()) (*animators[k])->forward();
}

// Covers the rainbow and the first star group only; tweens 2 to 6 may still be running when this
// is false. The null test makes it answer false before init.
bool RainbowSprite::isActionRunning()
{
    return animators[0] && (animators[0]->running() || animators[1]->running());
}

// Restarts the head at (x, y). A call made while tween 0 or 1 is running is ignored, so the
// opening is not cut short.
void RainbowSprite::actionRun(float x, float y)
{
    if (!db || isActionRunning()) return;
    gfx::SpriteComp* s0 = laser::spriteComp(db, entities[0]);
    const float r = static_cast<float>((s0 ? s0->getSize().width : 0) / 2);
    // Resets the whole chain first: leftover sprites from an earlier run are hidden and their
    // tweens stopped, so that just the rainbow is showing when tween 0 starts.
    for (int i = 0; i < kSprites; ++i) {
        if (gfx::Transform* t = laser::transformComp(db, entities[i])) t->setPosition({x, y});
        if (gfx::SpriteComp* s = laser::spriteComp(db, entities[i])) s->setVisible(false);
        (*animators[i])->stop();
    }
    (*animators[0])->forward();
    if (gfx::SpriteComp* s = laser::spriteComp(db, entities[0])) s->setVisible(true);
    const double dr = r;
    // Offsets of the three stars as fractions of half the rainbow's width. With a half width of
    // 30, star 4 lands at (x + 9, y - 9) and star 5 at (x - 12.9, y + 6). They replace the centre
    // position set in the loop above.
    const struct {
        int k;
        double dx, dy;
    } offsets[3] = {{4, 0.3, -0.3}, {5, -0.43, 0.2}, {6, 0.43, 0.3}};
    for (const auto& o : offsets)
        if (gfx::Transform* t = laser::transformComp(db, entities[o.k]))
            t->setPosition({static_cast<float>(x + o.dx * dr), static_cast<float>(y + o.dy * dr)});
}

void RainbowSprite::actionStop(float, float)
{
    // Before init the animators are null, and the loop would dereference them.
    if (!db) return;
    for (int i = 0; i < kSprites; ++i) {
        if (gfx::SpriteComp* s = laser::spriteComp(db, entities[i])) s->setVisible(false);
        (*animators[i])->stop();
    }
}

// `size` is the rainbow's own size, and the others follow by factor. Star positions are not moved
// here; the next actionRun works them out from the new size.
void RainbowSprite::resize(float size)
{
    for (int i = 0; i < kSprites; ++i) laser::setSpriteSize(db, entities[i], size * Rainbow::kFactors[i]);
}

// Sets the seven sprites directly, without the timeout test of show() and without touching the
// tweens.
void RainbowSprite::setVisilbe(bool visible)
{
    for (int i = 0; i < kSprites; ++i)
        if (gfx::SpriteComp* s = laser::spriteComp(db, entities[i])) s->setVisible(visible);
}

Rainbow::Rainbow(gfx::World* world, ZOrderManager* zOrderManager)
    : LaserBase(world, zOrderManager), textureUses(world)
{
    gfx::DB* db = world->getDB();
    dotPath = "texture\\yuan.png";
    gfx::Tex2d* dot = textureUses.load(dotPath.c_str(), kTag);
    starPath = "texture\\star.png";
    gfx::Tex2d* starTex = textureUses.load(starPath.c_str(), kTag);
    starGroupPath = "texture\\star-group.png";
    gfx::Tex2d* starGroup = textureUses.load(starGroupPath.c_str(), kTag);
    rainbowPath = "texture\\rinbow.png";
    gfx::Tex2d* rainbow = textureUses.load(rainbowPath.c_str(), kTag);

    // One working configuration; each stream copies it with the values set so far.
    gfx::particle::SizeColorConfig working;
    // `working` is changed step by step, so a field that a later stream does not set keeps the
    // value of the stream before it.
    working.maxCount = 50000;
    working.duration = laser::kEndless;
    working.rate = 0;
    working.alpha = Range{Var(0.9f, 0), Var(0.7f, 0)};
    working.rotation = constant(0);
    working.noAlpha = false;
    baseLife = 0.25f;
    const float baseSize = 40.0f;

    working.life = Var(baseLife, 0);
    working.size = Range{Var(baseSize, 0), Var(1, 0)};
    working.red = constant(115 / 255.0f);
    working.green = constant(92 / 255.0f);
    working.blue = constant(1);
    *systems[0].config = working;
    systems[0].init(db, dot, laserZOrder(0), gfx::BLEND_ALPHA);

    // Streams 1 and 2 live 0.8 * 0.25 = 0.2 and start at sizes 25 and 20, against 0.25 and 40 for
    // stream 0, which makes them shorter and narrower trails.
    working.life = Var(0.8f * baseLife, 0);
    working.size = Range{Var(baseSize * 0.625f, 0), Var(1, 0)};
    working.red = constant(236 / 255.0f);
    working.green = constant(150 / 255.0f);
    working.blue = Range{Var(221 / 255.0f, 0), Var(13 / 255.0f, 0)};
    *systems[1].config = working;
    systems[1].init(db, dot, laserZOrder(1), gfx::BLEND_ALPHA);

    working.life = Var(0.8f * baseLife, 0);
    working.size = Range{Var(baseSize / 2, 0), Var(1, 0)};
    // These colours are added after streams 0 and 1 took their copies, so only the third stream
    // has them. The last argument climbs from 0 to 1 across the five calls.
    working.addColor(1, 57 / 255.0f, 132 / 255.0f, 0.9f, 0);
    working.addColor(1, 1, 108 / 255.0f, 0.9f, 0.2f);
    working.addColor(1, 1, 108 / 255.0f, 0.9f, 0.3f);
    working.addColor(61 / 255.0f, 212 / 255.0f, 157 / 255.0f, 0.9f, 0.6f);
    working.addColor(61 / 255.0f, 212 / 255.0f, 157 / 255.0f, 0.9f, 1);
    *systems[2].config = working;
    systems[2].init(db, dot, laserZOrder(2), gfx::BLEND_ALPHA);
    for (RainbowParticleSystem& s : systems)
        if (s.simulator) s.simulator->setThreshold(2.0f);

    gfx::particle::SizeRotAlphaConfig& c = *star.config;
    c.maxCount = 15000;
    c.rate = 0;
    c.duration = laser::kEndless;
    c.life = Var(0.2f, 0);
    c.size = Range{Var(15, 10), Var(1, 0)};
    c.red = c.green = c.blue = constant(1);
    c.alpha = Range{Var(0.8f, 0), Var(0.5f, 0.1f)};
    c.rotation = constant(0);
    c.positionX = Var(0, 5);
    c.positionY = Var(0, 5);
    c.noAlpha = false;
    c.speed = Var(5, 5);
    c.angle = Var(0, 90);
    star.init(db, starTex, laserZOrder(3), gfx::BLEND_ALPHA);
    if (star.simulator) star.simulator->setThreshold(30.0f);

    // The head is 1.5 times the stream size, 60 here. It shares the stars' z slot and its sprites
    // count upward from there.
    sprite.init(this, db, laserZOrder(3), static_cast<int>(static_cast<double>(baseSize) * 1.5), rainbow, starTex,
                starGroup);
}

// Members are destroyed in reverse order of declaration, so the sprites, stars and streams go
// before textureUses, through which their textures were loaded.
Rainbow::~Rainbow() = default;

// Repeats the constructor's ratios, and the two must be kept in step: s = 20 gives streams of 20,
// 12.5 and 10 and a head of 30. The stars keep their size.
void Rainbow::resize(float s)
{
    systems[0].config->size = Range{Var(s, 0), Var(1, 0)};
    systems[1].config->size = Range{Var(0.625f * s, 0), Var(1, 0)};
    systems[2].config->size = Range{Var(s / 2, 0), Var(1, 0)};
    sprite.resize(static_cast<float>(static_cast<double>(s) * 1.5));
}

void Rainbow::setVisible(bool visible)
{
    for (RainbowParticleSystem& s : systems) s.setVisible(visible);
    sprite.setVisilbe(visible);
    star.setVisible(visible);
}

void Rainbow::onHeadEffect(bool show, float x, float y)
{
    // The first stream can answer for the others because forEachEmitter hands them the same
    // points.
    if (show) {
        // Where the last emitted curve ended, or the press point.
        const glm::vec2 at = systems[0].simulator ? systems[0].simulator->getLastPoint() : glm::vec2(x, y);
        sprite.actionRun(at.x, at.y);
    } else {
        sprite.actionStop(x, y);
    }
}

void Rainbow::onTouchDown(float x, float y, int dt)
{
    forEachEmitter([&](gfx::particle::AbsSimulate* sim) {
        // The path is moved to the press point before emission starts, so that the new stroke is
        // not joined to the end of the previous one.
        sim->moveTo(x, y, dt);
        sim->start();
    });
}

void Rainbow::onTouchMove(float x, float y, int dt)
{
    forEachEmitter([&](gfx::particle::AbsSimulate* sim) { sim->bezierTo(x, y, dt); });
}

// Ends emission without hiding anything, and the release position is not added to the path.
void Rainbow::onTouchUp(float, float, int)
{
    forEachEmitter([](gfx::particle::AbsSimulate* sim) { sim->stop(); });
}

void Rainbow::forEachEmitter(const std::function<void(gfx::particle::AbsSimulate*)>& fn)
{
    for (RainbowParticleSystem& s : systems)
        if (s.simulator) fn(s.simulator);
    if (star.simulator) fn(star.simulator);
}

}  // namespace effects
