#pragma once

#include <cstdint>
#include <functional>

#include "graphics/effects/timer/IBrushTimer.h"

namespace gfx {
class World;
class ScriptTimer;
class ScriptTable;
}  // namespace gfx

namespace timer {

// A script timer on an entity of its own, stepped by the world's frames. The entity, its
// script component and the script timer exist together from start() to stop().
class BrushTimer : public IBrushTimer {
public:
    explicit BrushTimer(gfx::World* world) : m_world(world) {}
    ~BrushTimer() override;
    BrushTimer(const BrushTimer&) = delete;
    BrushTimer& operator=(const BrushTimer&) = delete;

    void setTime(float milliseconds) override { m_time = milliseconds; }
    void start() override;
    void stop() override;
    void setTimeOutCallback(std::function<void()> callback) override { m_callback = std::move(callback); }

private:
    void onTimeout(float);

    gfx::World* m_world;
    uint32_t m_entity = 0xFFFFFFFFu;
    gfx::ScriptTable* m_scripts = nullptr;
    gfx::ScriptTimer* m_timer = nullptr;
    float m_time = 0;
    std::function<void()> m_callback;
};

}  // namespace timer
