/*
 * Declares a two-layer textured stroke driven by touch calls through IBrushEffect, plus a star
 * emitter that such a brush may hold. The emitter is inert when constructed and needs init() to be
 * given its table, entity manager and texture. Both classes hold raw pointers and forbid copying,
 * since a copy would share them with the first object.
 */
#pragma once

#include <cstdint>
#include <string>

#include "graphics/effects/brush/IBrushEffect.h"
#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/particle/Simulate.h"

namespace gfx {
class World;
class Tex2d;
class EntityManager;
class ParticleTable;
}  // namespace gfx

namespace effects {

class IPathEffects;
class ZOrderManager;

// The yellow stars sprayed along a dazzling stroke, one particle every 5 pixels.
class DazzlingBrushStarParticleSystem {
public:
    DazzlingBrushStarParticleSystem() = default;
    ~DazzlingBrushStarParticleSystem();
    DazzlingBrushStarParticleSystem(const DazzlingBrushStarParticleSystem&) = delete;
    DazzlingBrushStarParticleSystem& operator=(const DazzlingBrushStarParticleSystem&) = delete;

    void init(gfx::ParticleTable* table, gfx::EntityManager* entities, gfx::Tex2d* texture,
              unsigned short zOrder, gfx::Blend blend);
    // Hands out the member itself, so edits apply to this system and the reference is valid only
    // while the object lives.
    gfx::particle::SizeRotAlphaConfig& getConfig() { return config; }
    gfx::particle::SizeRotAlphaSimulator* getSimulator() const { return simulator; }
    uint32_t getEntity() const { return entity; }

private:
    gfx::ParticleTable* table = nullptr;
    gfx::EntityManager* entities = nullptr;
    // Starts at the all-ones value, the same mark the magic brush's light particles use for having
    // no entity.
    uint32_t entity = 0xFFFFFFFFu;
    gfx::particle::SizeRotAlphaConfig config;
    gfx::particle::SizeRotAlphaSimulator* simulator = nullptr;
};

// A glittering stroke of two textured layers (the path effect's main and overlay meshes), with
// an optional spray of stars.
class DazzlingBrush : public IBrushEffect {
public:
    static constexpr const char* kBackground = "texture\\dazzling_bg.png";
    static constexpr const char* kForeground = "texture\\dazzling_fg.png";
    static constexpr const char* kStar = "texture\\star_yellow.png";

    DazzlingBrush(gfx::World* world, ZOrderManager* zOrders, float width, int zOrder, int zOrder2, bool star);
    ~DazzlingBrush() override;
    DazzlingBrush(const DazzlingBrush&) = delete;
    DazzlingBrush& operator=(const DazzlingBrush&) = delete;

    void setVisible(bool visible) override;
    void onTouchDown(float x, float y, int t) override;
    void onTouchMove(float x, float y, int t) override;
    void onTouchUp(float x, float y, int t) override;

    IPathEffects* getPathEffects() const { return m_path; }
    // The spray is optional and the pointer starts out null, so callers must test the result.
    DazzlingBrushStarParticleSystem* getStars() const { return m_stars; }

private:
    gfx::World* m_world;
    ZOrderManager* m_zOrders;
    // Each brush holds its own string copy of the three paths, so they live as long as the load
    // flags below.
    std::string m_bgPath = kBackground;
    std::string m_fgPath = kForeground;
    std::string m_starPath = kStar;
    IPathEffects* m_path = nullptr;
    DazzlingBrushStarParticleSystem* m_stars = nullptr;
    // The texture uses this brush took, given back when it goes.
    bool m_bgLoaded = false, m_fgLoaded = false, m_starLoaded = false;
};

}  // namespace effects
