/*
 * Wraps one entity of the world that has a transform and a 2D shape component. The constructor
 * creates the entity and both components, the destructor gives them back, and the calls between
 * look up the component they need by entity id and forward to it. With a null world no entity is
 * made, and every call quietly does nothing.
 */
#include "graphics/GraphicsShape2d.h"

#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace effects {

GraphicsShape2d::GraphicsShape2d(gfx::World* world) : m_entity(gfx::kInvalidEntity), m_world(world)
{
    // Leaves the entity invalid, which the destructor and both lookups test before they touch the
    // world.
    if (!m_world) return;
    gfx::DB* db = m_world->getDB();
    m_entity = db->getEntityManager()->newEntity();
    db->getTransformTable()->newComp(m_entity);
    db->getShape2dTable()->newComp(m_entity);
}

GraphicsShape2d::~GraphicsShape2d()
{
    if (!m_world || m_entity == gfx::kInvalidEntity) return;
    gfx::DB* db = m_world->getDB();
    // Undoes the constructor in reverse: the components go while their entity still exists, and
    // the entity goes last. The world must still be alive here.
    db->getShape2dTable()->deleteComp(m_entity);
    db->getTransformTable()->deleteComp(m_entity);
    db->getEntityManager()->destroy(m_entity);
}

gfx::Shape2dComp* GraphicsShape2d::getShape2dComp()
{
    if (!m_world || m_entity == gfx::kInvalidEntity) return nullptr;
    // Use the pointer at once and don't keep it, since the table may move its components.
    return m_world->getDB()->getShape2dTable()->comp(m_entity);
}

gfx::Transform* GraphicsShape2d::getTransform()
{
    if (!m_world || m_entity == gfx::kInvalidEntity) return nullptr;
    return m_world->getDB()->getTransformTable()->comp(m_entity);
}

void GraphicsShape2d::setColor(unsigned int colour)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setColor(colour);
}

void GraphicsShape2d::setVisible(bool visible)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setVisible(visible);
}

void GraphicsShape2d::setZOrder(int z)
{
    // Only the low 16 bits survive the cast: 65536 becomes 0 and -1 becomes 65535, so z should lie
    // in 0 to 65535.
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setZOrder(static_cast<uint16_t>(z));
}

void GraphicsShape2d::setLayer(int layer)
{
    // The number is cast without a range check, so the caller must pass a valid layer value.
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setLayer(static_cast<gfx::LayerType>(layer));
}

void GraphicsShape2d::setBlend(int blend)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setBlend(static_cast<gfx::Blend>(blend));
}

void GraphicsShape2d::setType(int type)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setType(type);
}

void GraphicsShape2d::setTex2d(gfx::Tex2d* tex)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setTex2d(tex);
}

void GraphicsShape2d::clear()
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->clear();
}

void GraphicsShape2d::setTexId(unsigned short id)
{
    // 0xFFFF is "none" on this 16-bit interface.
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setTexId(id == 0xFFFF ? gfx::DrawComp::kNoTexture : id);
}

void GraphicsShape2d::addVertex(gfx::PosTexColorVertex& vertex)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->addVertex(vertex);
}

void GraphicsShape2d::setBatchId(unsigned short id)
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setBatchId(id);
}

void GraphicsShape2d::setStable()
{
    if (gfx::Shape2dComp* c = getShape2dComp()) c->setStable(gfx::STABLE_DONE);
}

void GraphicsShape2d::moveComp(float x, float y)
{
    // Moves the shape through its transform; the vertices already added are not rewritten here.
    if (gfx::Transform* t = getTransform()) t->setPosition(glm::vec2(x, y));
}

void GraphicsShape2d::scaleComp(float sx, float sy, float px, float py)
{
    if (gfx::Transform* t = getTransform()) t->setScale(glm::vec2(sx, sy), glm::vec2(px, py));
}

void GraphicsShape2d::resetComp()
{
    if (gfx::Transform* t = getTransform()) t->reset();
}

}  // namespace effects
