/*
 * Steps the scripts of a world's components and runs timers that count frame time up to a period.
 */
#include "graphics/engine/gfx/Script.h"

#include "graphics/engine/gfx/Transform.h"

namespace gfx {

ScriptTimer::~ScriptTimer()
{
    // Points at a local of the update still running, which then returns without touching this
    // timer.
    if (m_gone) *m_gone = true;
    m_running = false;
}

void ScriptTimer::update(float dt)
{
    if (!m_running) return;
    m_elapsed += dt * 1000.0f;
    if (m_time <= 0 || m_elapsed < m_time) return;
    bool gone = false;
    if (m_callback) {
        // A copy runs: the callback may delete this timer, and with it the stored function.
        const std::function<void(float)> callback = m_callback;
        m_gone = &gone;
        callback(0);
        if (gone) return;
        m_gone = nullptr;
    }
    // The surplus is dropped: a 100 ms period at 16 ms frames fires at 112 ms and counts from 0
    // again.
    m_elapsed = 0;
    if (!m_repeat) m_running = false;
}

ScriptTable::~ScriptTable()
{
    foreach([](uint32_t, ScriptComp* c) { delete c->getScript(); });
}

ScriptTable* newScriptTable(uint16_t capacity)
{
    return new ScriptTable(capacity);
}

void ScriptSystem::update(DB* db, float dt)
{
    ScriptTable* table = db ? db->getScriptTable() : nullptr;
    if (!table) return;
    for (uint32_t i = 0; i < table->count(); ++i) {
        ScriptComp* c = table->at(i);
        if (c && c->getScript()) c->getScript()->update(dt);
    }
}

}  // namespace gfx
