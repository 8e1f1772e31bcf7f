/*
 * Hands the database's tables to both engines before every step, so neither steps tables left from
 * a database passed earlier.
 */
#include "graphics/engine/gfx/anim/AnimationSystem.h"

#include "graphics/engine/gfx/Transform.h"

namespace gfx::anim {

AnimationSystem::~AnimationSystem()
{
    delete m_flipbooks;
    delete m_tweens;
}

void AnimationSystem::update(DB* db, float dt)
{
    if (!db) return;
    m_flipbooks->setTable(db->getSpriteTable(), db->getFlipbookTable());
    m_tweens->setTable(db->getTweenTable());
    m_flipbooks->update(dt);
    m_tweens->update(dt);
}

}  // namespace gfx::anim
