/*
 * Wraps one entity of the world that carries a text component, created in the constructor and
 * released in the destructor. The setters fetch the component by entity id and forward their
 * value, doing nothing when the lookup gives null, as it does without a world.
 */
#include "graphics/GraphicsText.h"

#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace effects {

GraphicsText::GraphicsText(gfx::World* world) : m_entity(gfx::kInvalidEntity), m_world(world)
{
    if (!m_world) return;
    gfx::DB* db = m_world->getDB();
    m_entity = db->getEntityManager()->newEntity();
    db->getTextTable()->newComp(m_entity);
}

GraphicsText::~GraphicsText()
{
    if (!m_world || m_entity == gfx::kInvalidEntity) return;
    gfx::DB* db = m_world->getDB();
    // The component is deleted before its entity, the reverse of construction, and the world has
    // to outlive this object.
    db->getTextTable()->deleteComp(m_entity);
    db->getEntityManager()->destroy(m_entity);
}

gfx::TextComp* GraphicsText::getTextComp()
{
    if (!m_world || m_entity == gfx::kInvalidEntity) return nullptr;
    return m_world->getDB()->getTextTable()->comp(m_entity);
}

void GraphicsText::setVisible(bool visible)
{
    if (gfx::TextComp* c = getTextComp()) c->setVisible(visible);
}

void GraphicsText::setZOrder(int z)
{
    // The cast keeps 16 bits, so 65537 would be stored as 1 and a negative z would become a large
    // one.
    if (gfx::TextComp* c = getTextComp()) c->setZOrder(static_cast<uint16_t>(z));
}

void GraphicsText::setLayer(int layer)
{
    if (gfx::TextComp* c = getTextComp()) c->setLayer(static_cast<gfx::LayerType>(layer));
}

void GraphicsText::setBlend(int blend)
{
    if (gfx::TextComp* c = getTextComp()) c->setBlend(static_cast<gfx::Blend>(blend));
}

void GraphicsText::setType(int type)
{
    if (gfx::TextComp* c = getTextComp()) c->setType(type);
}

void GraphicsText::setStable(gfx::Stable stable)
{
    if (gfx::TextComp* c = getTextComp()) c->setStable(stable);
}

void GraphicsText::setText(gfx::TextMarker& text)
{
    if (gfx::TextComp* c = getTextComp()) c->setText(text);
}

void GraphicsText::setBound(geom::Rect bound)
{
    if (gfx::TextComp* c = getTextComp()) c->setBound(bound);
}

void GraphicsText::setPosition(geom::PointI position)
{
    // The entity has no transform, so the position is kept by the text component itself, in whole
    // units.
    if (gfx::TextComp* c = getTextComp()) c->setPosition(position);
}

void GraphicsText::setLayoutDesc(TextLineLayoutDesc desc)
{
    if (gfx::TextComp* c = getTextComp()) c->setTextLineLayoutDesc(desc);
}

}  // namespace effects
