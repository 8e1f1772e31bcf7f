#pragma once

#include <array>
#include <memory>

#include "graphics/effects/laser/LaserBase.h"
#include "graphics/effects/laser/LaserParts.h"
#include "graphics/engine/gfx/particle/Channel.h"

namespace gfx::particle {
class AbsSimulate;
class SizeRotAlphaSimulator;
}  // namespace gfx::particle

namespace effects {

// One trail system of the ice-snow laser: a particle component whose simulator's emitter
// follows the pointer along a smoothed curve.
class IceSnowParticleSystem {
public:
    IceSnowParticleSystem() = default;
    ~IceSnowParticleSystem();
    IceSnowParticleSystem(const IceSnowParticleSystem&) = delete;
    IceSnowParticleSystem& operator=(const IceSnowParticleSystem&) = delete;
    // Takes the simulator over; without a texture nothing is made.
    void init(gfx::DB* db, gfx::Tex2d* texture, gfx::particle::AbsSimulate* simulator, uint16_t zOrder,
              uint16_t batchId, gfx::Blend blend, bool withVideoEffect);
    void resize(float size);
    void setVisible(bool visible);
    void destroy() {}
    gfx::particle::AbsSimulate* getSimulator() const { return simulator; }
    uint32_t getEntity() const { return entity; }
    // The component as looked up at the last press.
    gfx::ParticleComp* comp = nullptr;

private:
    gfx::DB* db = nullptr;
    uint32_t entity = 0xFFFFFFFFu;
    gfx::particle::AbsSimulate* simulator = nullptr;
};

// The head: a sprite that pops in and then pulses, and two sprays of sparks.
class IceSnowAnimator {
public:
    IceSnowAnimator() = default;
    ~IceSnowAnimator() { destroy(); }
    IceSnowAnimator(const IceSnowAnimator&) = delete;
    IceSnowAnimator& operator=(const IceSnowAnimator&) = delete;
    void init(gfx::DB* db, gfx::Tex2d* spriteTexture, gfx::Tex2d* sparkTextureA, gfx::Tex2d* sparkTextureB,
              uint16_t zOrder);
    void start(float x, float y);
    void stop();
    void resize(float size);
    void setVisible(bool visible);
    void destroy();
    uint32_t getEntity() const { return entity; }
    uint32_t getSparkEntity(int p) const { return particleEntities[p]; }
    gfx::particle::SizeRotAlphaSimulator* getSparkSimulator(int p) const { return simulators[p]; }

private:
    gfx::DB* db = nullptr;
    uint32_t entity = 0xFFFFFFFFu;
    std::unique_ptr<laser::Tween> popAnimator, pulseAnimator;
    std::array<uint32_t, 2> particleEntities{0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<gfx::particle::SizeRotAlphaConfig*, 2> particleConfigs{nullptr, nullptr};
    std::array<gfx::particle::SizeRotAlphaSimulator*, 2> simulators{nullptr, nullptr};
};

// The ice-snow laser: seven trail systems of blue dots and snow sprites, and the pulsing head.
class IceSnow : public LaserBase {
public:
    static constexpr const char* YUAN_PATH = "texture\\yuan.png";
    static constexpr const char* SNOW_PATH = "texture\\icesnow.png";
    static constexpr int kSystems = 7;

    IceSnow(gfx::World* world, ZOrderManager* zOrderManager);
    ~IceSnow() override;

    void resize(float size) override;
    void setVisible(bool visible) override;
    void onHeadEffect(bool show, float x, float y) override;
    void onTouchDown(float x, float y, int dt) override;
    void onTouchMove(float x, float y, int dt) override;
    void onTouchUp(float x, float y, int dt) override;

    const IceSnowParticleSystem& system(int i) const { return systems[i]; }
    const IceSnowAnimator& head() const { return animator; }
    gfx::particle::Config* config(int i) const { return configs[i].get(); }

private:
    gfx::World* world;
    laser::TextureUses textureUses;
    std::array<std::unique_ptr<gfx::Tex2d>, kSystems> textures;
    std::array<std::unique_ptr<gfx::particle::Config>, kSystems> configs;
    std::array<float, kSystems> thresholds{};
    std::array<int, kSystems> countsPerInterpolation{};
    // Freed before the configurations and texture views they read.
    IceSnowAnimator animator;
    std::array<IceSnowParticleSystem, kSystems> systems;
};

}  // namespace effects
