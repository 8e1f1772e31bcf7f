#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "graphics/effects/laser/LaserBase.h"
#include "graphics/effects/laser/LaserParts.h"
#include "graphics/engine/gfx/particle/Channel.h"

namespace gfx::particle {
class AbsSimulate;
class SizeColorSimulate;
class SizeRotAlphaSimulator;
}  // namespace gfx::particle

namespace effects {

// One coloured stream of the rainbow trail.
class RainbowParticleSystem {
public:
    RainbowParticleSystem();
    ~RainbowParticleSystem();
    RainbowParticleSystem(const RainbowParticleSystem&) = delete;
    RainbowParticleSystem& operator=(const RainbowParticleSystem&) = delete;
    void init(gfx::DB* db, gfx::Tex2d* texture, uint16_t zOrder, gfx::Blend blend);
    void setVisible(bool visible);
    gfx::particle::SizeColorConfig* config;
    gfx::particle::SizeColorSimulate* simulator = nullptr;
    uint32_t entity = 0xFFFFFFFFu;

private:
    gfx::DB* db = nullptr;
};

// The small stars sprinkled along the trail.
class RainbowStarParticleSystem {
public:
    RainbowStarParticleSystem();
    ~RainbowStarParticleSystem();
    RainbowStarParticleSystem(const RainbowStarParticleSystem&) = delete;
    RainbowStarParticleSystem& operator=(const RainbowStarParticleSystem&) = delete;
    void init(gfx::DB* db, gfx::Tex2d* texture, uint16_t zOrder, gfx::Blend blend);
    void setVisible(bool visible);
    gfx::particle::SizeRotAlphaConfig* config;
    gfx::particle::SizeRotAlphaSimulator* simulator = nullptr;
    uint32_t entity = 0xFFFFFFFFu;

private:
    gfx::DB* db = nullptr;
};

// The head: a rainbow that pops in, then twinkling star groups and pulsing stars about it.
class RainbowSprite {
public:
    static constexpr int kSprites = 7;
    RainbowSprite() = default;
    ~RainbowSprite();
    RainbowSprite(const RainbowSprite&) = delete;
    RainbowSprite& operator=(const RainbowSprite&) = delete;
    void init(LaserBase* laser, gfx::DB* db, uint16_t zOrder, int baseSize, gfx::Tex2d* rainbowTexture,
              gfx::Tex2d* starTexture, gfx::Tex2d* starGroupTexture);
    void resize(float size);
    void setVisilbe(bool visible);
    void actionRun(float x, float y);
    void actionStop(float x, float y);
    bool isActionRunning();
    uint32_t getEntity(int i) const { return entities[i]; }

private:
    // Shown only while the laser is not idle-hidden; `ifHidden` only when hidden now.
    void show(int k, bool ifHidden);
    void fade(int k, float v);
    void scale(int k, glm::vec2 from, float v);
    void forwardUnlessRunning(int k);

    gfx::DB* db = nullptr;
    std::array<uint32_t, kSprites> entities{};
    std::array<std::unique_ptr<laser::Tween>, kSprites> animators;
    LaserBase* laser = nullptr;
};

// The rainbow laser: three coloured dot streams and a sprinkle of stars behind the pointer,
// and the rainbow head.
class Rainbow : public LaserBase {
public:
    static constexpr float kFactors[RainbowSprite::kSprites] = {1, 0.7f, 0.7f, 0.7f, 0.3f, 0.22f, 0.26f};

    Rainbow(gfx::World* world, ZOrderManager* zOrderManager);
    ~Rainbow() override;

    void resize(float size) override;
    void setVisible(bool visible) override;
    void onHeadEffect(bool show, float x, float y) override;
    void onTouchDown(float x, float y, int dt) override;
    void onTouchMove(float x, float y, int dt) override;
    void onTouchUp(float x, float y, int dt) override;

    const RainbowParticleSystem& system(int i) const { return systems[i]; }
    const RainbowStarParticleSystem& starSystem() const { return star; }
    const RainbowSprite& head() const { return sprite; }

private:
    // The three streams, then the stars: those that have a texture.
    void forEachEmitter(const std::function<void(gfx::particle::AbsSimulate*)>& fn);

    laser::TextureUses textureUses;
    std::string dotPath, starPath, starGroupPath, rainbowPath;
    float baseLife = 0.25f;
    std::array<RainbowParticleSystem, 3> systems;
    RainbowStarParticleSystem star;
    RainbowSprite sprite;
};

}  // namespace effects
