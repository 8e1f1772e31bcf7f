#include "graphics/effects/timer/BrushTimer.h"

#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace timer {

BrushTimer::~BrushTimer()
{
    stop();
}

void BrushTimer::start()
{
    if (!m_world) return;
    if (!m_timer) {
        gfx::DB* db = m_world->getDB();
        m_timer = new gfx::ScriptTimer();
        m_timer->setRepeat(false);
        m_scripts = db->getScriptTable();
        m_entity = db->getEntityManager()->newEntity();
        gfx::ScriptComp* comp = m_scripts->newComp(m_entity);
        if (!comp) {
            // A full table: nothing would step the timer, so there is none.
            db->getEntityManager()->destroy(m_entity);
            delete m_timer;
            m_timer = nullptr;
            m_scripts = nullptr;
            return;
        }
        comp->setScript(m_timer);
        m_timer->trigger([this](float ms) { onTimeout(ms); });
    }
    m_timer->setTime(m_time);
    m_timer->restart();
}

void BrushTimer::stop()
{
    if (!m_timer) return;
    m_timer->stop();
    m_scripts->deleteComp(m_entity);
    m_world->getDB()->getEntityManager()->destroy(m_entity);
    delete m_timer;
    m_timer = nullptr;
    m_scripts = nullptr;
}

void BrushTimer::onTimeout(float)
{
    if (!m_callback) return;
    // Moved out first: the callback may replace the stored one while it runs. Whatever it
    // installs is emptied when it returns, so it runs once per setTimeOutCallback.
    std::function<void()> callback = std::move(m_callback);
    callback();
    m_callback = nullptr;
}

}  // namespace timer
