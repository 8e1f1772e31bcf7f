#pragma once

#include <functional>

#include "graphics/engine/gfx/Entity.h"

namespace gfx {

class DB;

// An entity's per-frame behaviour; dt in seconds.
class Script {
public:
    virtual ~Script() = default;
    virtual void init() = 0;
    virtual void update(float dt) = 0;
    virtual void destroy() = 0;
};

// Calls its function once its period (milliseconds) has run, once or repeatedly. The timer may
// be deleted, or its component removed, from inside its own callback.
class ScriptTimer : public Script {
public:
    ScriptTimer() : ScriptTimer(-1, false) {}
    ScriptTimer(float time, bool repeat) : m_repeat(repeat), m_time(time) {}
    ~ScriptTimer() override;
    ScriptTimer(const ScriptTimer&) = delete;
    ScriptTimer& operator=(const ScriptTimer&) = delete;
    void init() override {}
    void update(float dt) override;
    void destroy() override { m_callback = nullptr; }
    void setTime(float ms) { m_time = ms; }
    void setRepeat(bool repeat) { m_repeat = repeat; }
    void start() { m_running = true; }
    void restart()
    {
        m_running = true;
        m_elapsed = 0;
    }
    void reset() { m_elapsed = 0; }
    void stop() { m_running = false; }
    void trigger(std::function<void(float)> callback) { m_callback = std::move(callback); }
    bool isRunning() const { return m_running; }
    float elapsed() const { return m_elapsed; }

private:
    bool m_repeat;
    float m_time;
    float m_elapsed = 0;
    bool m_running = false;
    std::function<void(float)> m_callback;
    // Set while the callback runs: the destructor marks it so the update leaves the timer alone.
    bool* m_gone = nullptr;
};

class ScriptComp : public Comp {
public:
    void reset() override { m_script = nullptr; }
    void setScript(Script* script) { m_script = script; }
    Script* getScript() const { return m_script; }

private:
    Script* m_script = nullptr;
};

// Deletes the scripts of the components still present when it goes.
class ScriptTable : public Table<ScriptComp> {
public:
    explicit ScriptTable(uint16_t capacity) : Table<ScriptComp>(capacity) {}
    ~ScriptTable() override;
};
ScriptTable* newScriptTable(uint16_t capacity);

// Steps every script of the world once per frame, first among the world's systems.
class ScriptSystem {
public:
    static ScriptSystem* newScriptSystem() { return new ScriptSystem(); }
    void update(DB* db, float dt);
};

}  // namespace gfx
