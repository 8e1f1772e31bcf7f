/*
 * Turns press, move and release into head-effect calls, driven by two one-shot timers. The stay
 * timer is restarted by presses and fast moves, and reports a rest; after a release the same timer
 * ends the head effect. The idle timer hides a pressed laser that gets no further move. The touch
 * entry points update the shared state first and call the derived look's hook last.
 */
#include "graphics/effects/laser/LaserBase.h"

#include <algorithm>
#include <cmath>

#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace effects {

LaserBase::LaserBase(gfx::World* world, ZOrderManager* zOrderManager) : m_zOrderManager(zOrderManager)
{
    // Without a world or database the timers and table stay null, which is why later uses test
    // them.
    m_db = world ? world->getDB() : nullptr;
    if (!m_db) return;
    m_scriptTable = m_db->getScriptTable();
    gfx::EntityManager* entities = m_db->getEntityManager();

    m_stayTimer = new gfx::ScriptTimer();
    m_stayTimer->setRepeat(false);
    m_stayTimerEntity = entities->newEntity();
    if (gfx::ScriptComp* c = m_scriptTable->newComp(m_stayTimerEntity)) c->setScript(m_stayTimer);
    m_stayTimer->trigger([this](float) { onStay(); });

    m_idleTimer = new gfx::ScriptTimer();
    m_idleTimer->setRepeat(false);
    m_idleTimerEntity = entities->newEntity();
    if (gfx::ScriptComp* c = m_scriptTable->newComp(m_idleTimerEntity)) c->setScript(m_idleTimer);
    m_idleTimer->trigger([this](float) { onIdle(); });
}

LaserBase::~LaserBase()
{
    // The script components go before the timers they were given are deleted.
    if (m_scriptTable) {
        m_scriptTable->deleteComp(m_stayTimerEntity);
        m_scriptTable->deleteComp(m_idleTimerEntity);
        m_scriptTable = nullptr;
        m_db->getEntityManager()->destroy(m_stayTimerEntity);
        m_db->getEntityManager()->destroy(m_idleTimerEntity);
    }
    delete m_stayTimer;
    m_stayTimer = nullptr;
    delete m_idleTimer;
    m_idleTimer = nullptr;
}

uint16_t LaserBase::laserZOrder(int offset) const
{
    const int base = m_zOrderManager ? m_zOrderManager->getLevel(LEVEL_LASER) : static_cast<int>(LEVEL_LASER);
    return static_cast<uint16_t>(std::clamp(base + offset, 0, 65535));
}

void LaserBase::touchDown(float x, float y, int dt)
{
    m_isTouchUp = false;
    m_lastX = x;
    m_lastY = y;
    if (m_stayTimer) {
        // Set again at each press because a release may have left the touch-up time in this timer.
        m_stayTimer->setTime(m_stayTimeOut);
        m_stayTimer->restart();
    }
    if (m_idleTimer) {
        m_idleTimer->setTime(kIdleTimeOut);
        m_idleTimer->restart();
    }
    m_touchMoveTimeOut = false;
    onHeadEffect(false, x, y);
    onTouchDown(x, y, dt);
}

void LaserBase::touchMove(float x, float y, int dt)
{
    m_touchMoveTimeOut = false;
    if (m_idleTimer) m_idleTimer->restart();
    // Comes before onHeadEffect, which may hide the head again on a fast move.
    setVisible(true);
    m_isTouchUp = false;
    const float dx = x - m_lastX, dy = y - m_lastY;
    // dt 0 gives infinity (or NaN when the point did not move): both count as fast.
    const float speed = std::sqrt(dx * dx + dy * dy) / static_cast<float>(dt);
    // 1 px in 100 ms gives 0.01 and counts as slow; 5 px in 100 ms gives 0.05 and counts as fast.
    if (speed < kSlowSpeed) {
        if (m_stayTimer) m_stayTimer->stop();
        onHeadEffect(true, x, y);
    } else {
        if (m_stayTimer) m_stayTimer->restart();
        onHeadEffect(false, x, y);
    }
    m_lastX = x;
    m_lastY = y;
    onTouchMove(x, y, dt);
}

void LaserBase::touchUp(float x, float y, int dt)
{
    m_touchMoveTimeOut = false;
    if (m_idleTimer) m_idleTimer->stop();
    setVisible(true);
    m_isTouchUp = true;
    if (m_stayTimer) {
        m_stayTimer->stop();
        // With a time-out of zero or less no timer runs, so the head shown below is not hidden by
        // one.
        if (m_touchUpTimeOut > 0) {
            m_stayTimer->setTime(m_touchUpTimeOut);
            m_stayTimer->restart();
        }
    }
    onHeadEffect(true, x, y);
    onTouchUp(x, y, dt);
}

void LaserBase::onStay()
{
    // One callback serves both waits: still pressed, it shows the head; after a release, it hides
    // it.
    onHeadEffect(!m_isTouchUp, m_lastX, m_lastY);
}

void LaserBase::onIdle()
{
    m_touchMoveTimeOut = true;
    setVisible(false);
}

}  // namespace effects
