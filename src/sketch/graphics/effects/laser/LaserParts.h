#pragma once

// Pieces the three laser looks build from: the textures a laser loaded, particle components,
// sprites with their transform, and tweens, each on an entity of its own and each given back
// to the world whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/anim/Tween.h"
#include "graphics/world/Tex2d.h"

namespace gfx {
class World;
class DB;
class ParticleComp;
class SpriteComp;
class Transform;
namespace particle {
class AbsSimulate;
}
}  // namespace gfx

namespace effects::laser {

constexpr float kEndless = 18446744073709551616.0f;  // 2^64 s: timed emission never ends

// The textures one laser loaded, each use given back when it goes. A texture that does not
// load is logged and answered with null: what needs it is left out.
class TextureUses {
public:
    explicit TextureUses(gfx::World* world) : m_world(world) {}
    ~TextureUses();
    TextureUses(const TextureUses&) = delete;
    TextureUses& operator=(const TextureUses&) = delete;
    gfx::Tex2d* load(const char* path, const char* tag);

private:
    gfx::World* m_world;
    std::vector<std::string> m_loaded;
};

// A view of part of a loaded texture: its id and size, the given region in texture coordinates.
std::unique_ptr<gfx::Tex2d> textureView(const gfx::Tex2d* base, float left, float top, float right, float bottom);

// One particle component on a new entity; `simulator` stays the caller's. No entity without
// a texture.
struct ParticleLayerDesc {
    gfx::Tex2d* texture = nullptr;
    gfx::particle::AbsSimulate* simulator = nullptr;
    uint16_t zOrder = 0;
    uint16_t batchId = 0;
    gfx::Blend blend = gfx::BLEND_PREMULTIPLIED;
    bool visible = false;
    bool setBlend = true;
};
uint32_t newParticleEntity(gfx::DB* db, const ParticleLayerDesc& desc);
gfx::ParticleComp* particleComp(gfx::DB* db, uint32_t entity);
// Deletes the entity's particle component (stopped first) and destroys the entity.
void deleteParticleEntity(gfx::DB* db, uint32_t& entity);

// A hidden square sprite centred on its transform, opaque white, on a new entity.
uint32_t newSpriteEntity(gfx::DB* db, gfx::Tex2d* texture, int size, uint16_t zOrder);
gfx::SpriteComp* spriteComp(gfx::DB* db, uint32_t entity);
gfx::Transform* transformComp(gfx::DB* db, uint32_t entity);
void deleteSpriteEntity(gfx::DB* db, uint32_t& entity);
void setSpriteSize(gfx::DB* db, uint32_t entity, float size);
void setParticleSize(gfx::DB* db, uint32_t entity, float size);

// A tween on an entity of its own; deleting it removes the tween component and the entity, so
// none of its callbacks runs afterwards.
class Tween {
public:
    explicit Tween(gfx::DB* db);
    ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    gfx::anim::tween::Animator* operator->() { return &m_animator; }
    bool running() { return m_animator.getState() == 1; }

private:
    gfx::DB* m_db;
    uint32_t m_entity;
    gfx::anim::tween::Animator m_animator;
};

}  // namespace effects::laser
