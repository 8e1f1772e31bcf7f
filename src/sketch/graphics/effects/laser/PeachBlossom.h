#pragma once

#include <array>
#include <memory>

#include "graphics/effects/laser/LaserBase.h"
#include "graphics/effects/laser/LaserParts.h"
#include "graphics/engine/gfx/particle/Channel.h"
#include "graphics/engine/util/Ease.h"

namespace gfx::particle {
class SizeRotAlphaSimulator;
}

namespace effects {

// The peach-blossom laser: seven leaf trails, each from its own cell of the leaf strip at its
// own spacing, and a flower at the tip that pops and spins when the pointer rests or lifts.
class PeachBlossom : public LaserBase {
public:
    static constexpr const char* flowerPath = "texture\\flower.png";
    static constexpr const char* leafPath = "texture\\leaf.png";
    static constexpr int kSystems = 7;

    class ParticleSystem {
    public:
        ParticleSystem() = default;
        ~ParticleSystem();
        ParticleSystem(const ParticleSystem&) = delete;
        ParticleSystem& operator=(const ParticleSystem&) = delete;
        void init(gfx::DB* db, const gfx::particle::SizeRotAlphaConfig& config, gfx::Tex2d* texture,
                  uint16_t zOrder);
        void resize(float x);
        gfx::particle::SizeRotAlphaSimulator* getSimulator() const { return simulator; }
        uint32_t getEntity() const { return entity; }

    private:
        gfx::DB* db = nullptr;
        uint32_t entity = 0xFFFFFFFFu;
        gfx::particle::SizeRotAlphaConfig config;
        gfx::particle::SizeRotAlphaSimulator* simulator = nullptr;
    };

    class FlowerSprite {
    public:
        ~FlowerSprite();
        void init(gfx::DB* db, gfx::Tex2d* texture, uint16_t zOrder);
        void resize(float x);
        void actionRun(float x, float y);
        void actionStop(float x, float y);
        void setScale(const glm::vec2& scale);
        void setRotation(float angle);
        void setVisible(bool visible);
        uint32_t getEntity() const { return entity; }

    private:
        gfx::DB* db = nullptr;
        uint32_t entity = 0xFFFFFFFFu;
    };

    class Anim {
    public:
        void init(gfx::DB* db);
        math::ease::Bezier bezier;
        // Declared after the curve their easing reads, so freed before it.
        std::unique_ptr<laser::Tween> shrinkAnimator, growAnimator, spinAnimator, settleAnimator;
    };

    PeachBlossom(gfx::World* world, ZOrderManager* zOrderManager);
    ~PeachBlossom() override;

    void resize(float x) override;
    void setVisible(bool visible) override;
    void onHeadEffect(bool on, float x, float y) override;
    void onTouchDown(float x, float y, int n) override;
    void onTouchMove(float x, float y, int n) override;
    void onTouchUp(float x, float y, int n) override;

    const ParticleSystem& system(int i) const { return particleSystems[i]; }
    const FlowerSprite& flower() const { return *flowerSprite; }

private:
    // Freed in reverse: the tweens first, the loaded textures last.
    laser::TextureUses textures;
    std::array<std::unique_ptr<gfx::Tex2d>, kSystems> leafTextures;
    std::unique_ptr<FlowerSprite> flowerSprite;
    std::array<ParticleSystem, kSystems> particleSystems;
    Anim anim;
};

}  // namespace effects
