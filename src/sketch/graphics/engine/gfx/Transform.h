#pragma once

#include <atomic>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "graphics/engine/gfx/Entity.h"

namespace gfx {

// Position, scale about a pivot and rotation of a drawable entity. The rotation is not part of
// getTransform: the sprite batching builds its own 2-D transform from it.
class Transform : public Comp {
public:
    void reset() override;
    const glm::vec2& getPosition() const { return m_position; }
    const glm::vec2& getScale() const { return m_scale; }
    const glm::vec2& getPivot() const { return m_pivot; }
    float getRotation() const { return m_rotation; }
    void setPosition(const glm::vec2& position)
    {
        m_position = position;
        touch();
    }
    void moveBy(float dx, float dy)
    {
        m_position += glm::vec2(dx, dy);
        touch();
    }
    void setScale(const glm::vec2& scale, const glm::vec2& pivot);
    // Adds to the scale factors (a sum, not a product).
    void scaleBy(float dx, float dy, const glm::vec2& pivot);
    void setRotation(float angle, const glm::vec2& pivot);
    void rotateBy(float delta, const glm::vec2& pivot);
    glm::mat4 getTransform() const;
    // Stamped anew by every change (see nextRevision); the last stamp of any transform tells
    // whether one changed at all.
    uint64_t getRevision() const { return m_revision; }
    static uint64_t lastChange() { return s_lastChange.load(std::memory_order_relaxed); }
    // Equal placement; the pivot counts too, since it moves a scaled drawing.
    bool operator==(const Transform& o) const
    {
        return m_position == o.m_position && m_scale == o.m_scale && m_pivot == o.m_pivot &&
               m_rotation == o.m_rotation;
    }

private:
    glm::vec2 m_position{0, 0};
    glm::vec2 m_scale{1, 1};
    glm::vec2 m_pivot{0, 0};
    float m_rotation = 0;
    uint64_t m_revision = 0;
    static inline std::atomic<uint64_t> s_lastChange{0};
    void touch()
    {
        m_revision = nextRevision();
        s_lastChange.store(m_revision, std::memory_order_relaxed);
    }
};

class TransformTable : public Table<Transform> {
public:
    explicit TransformTable(uint16_t capacity) : Table<Transform>(capacity) {}
};

TransformTable* newTransformTable(uint16_t capacity);

class MeshComp;
class VideoEffectComp;
class Shape2dTable;
class ScriptTable;
class SpriteTable;
class PartSpriteTable;
class ParticleTable;
class TextTable;
namespace anim::frame {
class FlipbookTable;
}
namespace anim::tween {
class TweenTable;
}
using MeshTable = Table<MeshComp>;
using VideoEffectTable = Table<VideoEffectComp>;

// One world's entities and their component tables.
class DB {
public:
    static constexpr uint16_t kTableCapacity = 1024;
    DB() = default;
    ~DB() { destroy(); }
    DB(const DB&) = delete;
    DB& operator=(const DB&) = delete;
    void init();
    void destroy();
    EntityManager* getEntityManager() { return m_entities; }
    TransformTable* getTransformTable() { return m_transforms; }
    MeshTable* getMeshTable() { return m_meshes; }
    Shape2dTable* getShape2dTable() { return m_shapes2d; }
    VideoEffectTable* getVideoEffectTable() { return m_videoEffects; }
    ScriptTable* getScriptTable() { return m_scripts; }
    SpriteTable* getSpriteTable() { return m_sprites; }
    PartSpriteTable* getPartSpriteTable() { return m_partSprites; }
    ParticleTable* getParticleSystemTable() { return m_particles; }
    TextTable* getTextTable() { return m_texts; }
    anim::frame::FlipbookTable* getFlipbookTable() { return m_flipbooks; }
    anim::tween::TweenTable* getTweenTable() { return m_tweens; }

private:
    EntityManager* m_entities = nullptr;
    TransformTable* m_transforms = nullptr;
    MeshTable* m_meshes = nullptr;
    Shape2dTable* m_shapes2d = nullptr;
    VideoEffectTable* m_videoEffects = nullptr;
    ScriptTable* m_scripts = nullptr;
    SpriteTable* m_sprites = nullptr;
    PartSpriteTable* m_partSprites = nullptr;
    ParticleTable* m_particles = nullptr;
    TextTable* m_texts = nullptr;
    anim::frame::FlipbookTable* m_flipbooks = nullptr;
    anim::tween::TweenTable* m_tweens = nullptr;
};

}  // namespace gfx
