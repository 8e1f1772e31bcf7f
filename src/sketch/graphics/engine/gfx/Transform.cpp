/*
 * Keeps the placement of an entity and creates and frees the component tables of a world. The
 * Transform setters end in touch, which stamps a new revision, so readers can notice a change by
 * comparing stamps. DB::init builds the tables at one fixed capacity, and DB::destroy, also run by
 * the destructor, deletes them.
 */
#include "graphics/engine/gfx/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/anim/Flipbook.h"
#include "graphics/engine/gfx/anim/Tween.h"
#include "graphics/engine/gfx/Shape2d.h"

namespace gfx {

void Transform::reset()
{
    m_position = {0, 0};
    m_scale = {1, 1};
    m_pivot = {0, 0};
    m_rotation = 0;
    touch();
}

void Transform::setScale(const glm::vec2& scale, const glm::vec2& pivot)
{
    m_scale = scale;
    m_pivot = pivot;
    touch();
}

// From scale 1, two calls with 0.5 give 2, not 2.25.
void Transform::scaleBy(float dx, float dy, const glm::vec2& pivot)
{
    m_scale += glm::vec2(dx, dy);
    m_pivot = pivot;
    touch();
}

// The pivot is shared with scaling, so at scale 2 moving it from 0 to 10 also shifts the
// getTransform result by -10.
void Transform::setRotation(float angle, const glm::vec2& pivot)
{
    m_rotation = angle;
    m_pivot = pivot;
    touch();
}

void Transform::rotateBy(float delta, const glm::vec2& pivot)
{
    m_rotation += delta;
    m_pivot = pivot;
    touch();
}

// Maps a point p to position + pivot + scale * (p - pivot). With position 5, pivot 10 and scale 2,
// x = 12 becomes 19.
glm::mat4 Transform::getTransform() const
{
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(m_position, 0));
    m = glm::translate(m, glm::vec3(m_pivot, 0));
    m = glm::scale(m, glm::vec3(m_scale, 1));
    m = glm::translate(m, glm::vec3(-m_pivot, 0));
    return m;
}

TransformTable* newTransformTable(uint16_t capacity)
{
    return new TransformTable(capacity);
}

void DB::init()
{
    // The entity manager marks a finished init, so a second call does not leak the tables.
    if (m_entities) return;
    m_entities = EntityManager::newEntityManager();
    m_transforms = newTransformTable(kTableCapacity);
    m_meshes = newMeshTable(kTableCapacity);
    m_shapes2d = newShape2dTable(kTableCapacity);
    m_videoEffects = newVideoEffectTable(kTableCapacity);
    m_scripts = newScriptTable(kTableCapacity);
    m_sprites = newSpriteTable(kTableCapacity);
    m_partSprites = newPartSpriteTable(kTableCapacity);
    m_particles = newParticleSystemTable(kTableCapacity);
    m_texts = newTextTable(kTableCapacity);
    m_flipbooks = anim::frame::newFlipbookTable(kTableCapacity);
    m_tweens = anim::tween::newTweenTable(kTableCapacity);
}

// Pointers are nulled so that a repeated call deletes nothing and init can build anew. The deletes
// need the full table types, hence the component headers above.
void DB::destroy()
{
    delete m_transforms;
    m_transforms = nullptr;
    delete m_meshes;
    m_meshes = nullptr;
    delete m_shapes2d;
    m_shapes2d = nullptr;
    delete m_videoEffects;
    m_videoEffects = nullptr;
    delete m_scripts;
    m_scripts = nullptr;
    delete m_sprites;
    m_sprites = nullptr;
    delete m_partSprites;
    m_partSprites = nullptr;
    // Deletes the simulators still attached.
    delete m_particles;
    m_particles = nullptr;
    delete m_flipbooks;
    m_flipbooks = nullptr;
    delete m_tweens;
    m_tweens = nullptr;
    delete m_entities;
    m_entities = nullptr;
    delete m_texts;
    m_texts = nullptr;
}

}  // namespace gfx
