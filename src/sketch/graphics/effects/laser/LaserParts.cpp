/*
 * Creates and gives back the world objects a laser look is made of. The factories put components
 * on a fresh entity and answer kInvalidEntity when they cannot, leaving nothing half made behind.
 * The setters look the component up by entity at each call and skip a missing one, so a look may
 * hold an invalid entity. The delete functions reset the caller's entity to invalid.
 */
#include "graphics/effects/laser/LaserParts.h"

#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"

namespace effects::laser {

TextureUses::~TextureUses()
{
    // The list holds one entry per successful load, so a path loaded twice is unloaded twice.
    for (const std::string& path : m_loaded) m_world->unload(path);
}

gfx::Tex2d* TextureUses::load(const char* path, const char* tag)
{
    // A null world loads nothing, so the list stays empty and the destructor never reaches the
    // null pointer.
    gfx::Tex2d* tex = m_world ? m_world->loadTex(path, 0, 0, 0) : nullptr;
    if (tex)
        m_loaded.emplace_back(path);
    else
        Brush2::BrushLog::e(tag, "%s not loaded: drawn without what needs it", path);
    return tex;
}

std::unique_ptr<gfx::Tex2d> textureView(const gfx::Tex2d* base, float left, float top, float right, float bottom)
{
    if (!base) return nullptr;
    // The region is changed on a copy, so several views can be cut from one base without altering
    // it.
    auto view = std::make_unique<gfx::Tex2d>(*base);
    view->region[0] = left;
    view->region[1] = top;
    view->region[2] = right;
    view->region[3] = bottom;
    return view;
}

uint32_t newParticleEntity(gfx::DB* db, const ParticleLayerDesc& desc)
{
    if (!db || !desc.texture || !desc.simulator) return gfx::kInvalidEntity;
    const uint32_t entity = db->getEntityManager()->newEntity();
    gfx::ParticleComp* comp = db->getParticleSystemTable()->newComp(entity);
    // The entity was already made at this point, so it has to be destroyed before giving up.
    if (!comp) {
        db->getEntityManager()->destroy(entity);
        return gfx::kInvalidEntity;
    }
    comp->setTex2d(desc.texture);
    comp->setBatchId(desc.batchId);
    comp->setSize(geom::SizeI{64, 64});
    comp->setVisible(desc.visible);
    comp->setSimulator(desc.simulator);
    comp->setZOrder(desc.zOrder);
    if (desc.setBlend) comp->setBlend(desc.blend);
    comp->stop();
    return entity;
}

gfx::ParticleComp* particleComp(gfx::DB* db, uint32_t entity)
{
    return db ? db->getParticleSystemTable()->comp(entity) : nullptr;
}

void deleteParticleEntity(gfx::DB* db, uint32_t& entity)
{
    if (!db || entity == gfx::kInvalidEntity) return;
    if (gfx::ParticleComp* comp = particleComp(db, entity)) comp->stop();
    db->getParticleSystemTable()->deleteComp(entity);
    db->getVideoEffectTable()->deleteComp(entity);
    db->getEntityManager()->destroy(entity);
    // Resetting the caller's variable makes a second call return at the guard above.
    entity = gfx::kInvalidEntity;
}

uint32_t newSpriteEntity(gfx::DB* db, gfx::Tex2d* texture, int size, uint16_t zOrder)
{
    if (!db || !texture) return gfx::kInvalidEntity;
    uint32_t entity = db->getEntityManager()->newEntity();
    gfx::SpriteComp* sprite = db->getSpriteTable()->newComp(entity);
    gfx::Transform* transform = db->getTransformTable()->newComp(entity);
    if (!sprite || !transform) {
        // Also handles the case where just one of the two components was made, since it deletes
        // from both tables.
        deleteSpriteEntity(db, entity);
        return gfx::kInvalidEntity;
    }
    sprite = db->getSpriteTable()->comp(entity);
    sprite->setSprite(texture);
    sprite->setSize(geom::SizeI{size, size});
    sprite->setGravity(gfx::Gravity{0.5f, 0.5f});
    sprite->setVisible(false);
    sprite->setZOrder(zOrder);
    sprite->setColor(0xFFFFFFFFu);
    return entity;
}

gfx::SpriteComp* spriteComp(gfx::DB* db, uint32_t entity)
{
    return db ? db->getSpriteTable()->comp(entity) : nullptr;
}

gfx::Transform* transformComp(gfx::DB* db, uint32_t entity)
{
    return db ? db->getTransformTable()->comp(entity) : nullptr;
}

void deleteSpriteEntity(gfx::DB* db, uint32_t& entity)
{
    if (!db || entity == gfx::kInvalidEntity) return;
    db->getSpriteTable()->deleteComp(entity);
    db->getTransformTable()->deleteComp(entity);
    db->getEntityManager()->destroy(entity);
    entity = gfx::kInvalidEntity;
}

void setSpriteSize(gfx::DB* db, uint32_t entity, float size)
{
    // The fraction is cut off, not rounded: 49.5 becomes 49.
    const int s = static_cast<int>(size);
    if (gfx::SpriteComp* sprite = spriteComp(db, entity)) sprite->setSize(geom::SizeI{s, s});
}

void setParticleSize(gfx::DB* db, uint32_t entity, float size)
{
    const int s = static_cast<int>(size);
    if (gfx::ParticleComp* comp = particleComp(db, entity)) comp->setSize(geom::SizeI{s, s});
}

// The database must not be null. Members are initialised in declaration order, so m_entity is
// ready when the animator is built on it.
Tween::Tween(gfx::DB* db)
    : m_db(db), m_entity(db->getEntityManager()->newEntity()), m_animator(db->getTweenTable(), m_entity)
{
}

Tween::~Tween()
{
    // The animator member is destroyed after this body, so it still exists while its component and
    // entity are removed.
    m_db->getTweenTable()->deleteComp(m_entity);
    m_db->getEntityManager()->destroy(m_entity);
}

}  // namespace effects::laser
