#include "graphics/engine/gfx/anim/Tween.h"

#include "graphics/engine/util/Ease.h"

#include <climits>
#include <cmath>

namespace gfx::anim::tween {

void TweenComp::reset()
{
    ease = math::ease::linear;
    state = 0;
    endPending = false;
    elapsed = 0;
    loopType = Restart;
    repeated = 0;
    reversed = false;
}

void TweenComp::forward()
{
    elapsed = 0;
    state = 1;
    endPending = true;
    reversed = false;
    repeated = 0;
}

void TweenComp::reverse()
{
    if (state == 1) {
        elapsed = duration - elapsed;
        reversed = !reversed;
        return;
    }
    elapsed = 0;
    state = 1;
    endPending = true;
    reversed = !reversed;
    repeated = 0;
}

TweenTable* newTweenTable(int capacity)
{
    return new TweenTable(static_cast<uint16_t>(capacity));
}

float TweenEngine::animate(TweenComp* c, float dt)
{
    c->elapsed += dt;
    if (c->duration <= 0) {
        // No length: the wrap-around below would never end.
        c->state = 2;
        c->endPending = true;
        c->value = c->reversed ? 0.0f : 1.0f;
        return c->value;
    }
    float t = c->elapsed / c->duration;
    if (t >= 1) {
        if (c->repeated < c->repeatCount || c->repeatCount == -2) {
            c->elapsed = 0;
            // Held to the int range: past it the conversion is undefined (on x86 the lowest
            // int, and a counted tween would never finish).
            const float loops = static_cast<float>(c->repeated) + t;
            c->repeated = loops < 2147483520.0f ? static_cast<int>(loops) : INT_MAX;
            if (c->loopType == PingPong) c->reversed = !c->reversed;
            // The fraction, not a loop of t -= 1: a tiny duration makes t too big for a float
            // step of 1 (or infinite), and that loop would never end.
            t = std::isfinite(t) ? t - std::floor(t) : 0.0f;
        } else {
            c->state = 2;
            c->endPending = true;
            t = 1;
        }
    }
    float v = c->state == 2 ? 1.0f : static_cast<float>(c->ease ? c->ease(t) : t);
    if (c->reversed) v = 1 - v;
    c->value = v;
    return v;
}

void TweenEngine::update(float dt)
{
    if (!m_table) return;
    for (uint32_t i = 0; i < m_table->count(); ++i) {
        TweenComp* c = m_table->at(i);
        if (c->state == 1) {
            const float v = animate(c, dt);
            // Copies run: a callback may create tweens, and the table may move its components.
            if (c->callback.update) {
                const auto fn = c->callback.update;
                const bool reversed = c->reversed;
                fn(reversed, v);
                c = m_table->at(i);
            }
        }
        if (c && c->state == 2 && c->endPending) {
            c->endPending = false;
            if (c->callback.end) {
                const auto fn = c->callback.end;
                fn(c->reversed);
            }
        }
    }
}

Animator::Animator(TweenTable* table, uint32_t entity) : m_table(table), m_entity(entity)
{
    if (m_table) m_table->newComp(entity);
}

#define ZUV_WITH_TWEEN(call)                                          \
    if (TweenComp* c = m_table ? m_table->comp(m_entity) : nullptr) { \
        call;                                                         \
    }

void Animator::setDuration(float seconds)
{
    ZUV_WITH_TWEEN(c->setDuration(seconds))
}
void Animator::setRepeat(int count, LoopType type)
{
    ZUV_WITH_TWEEN(c->setRepeat(count, type))
}
void Animator::setFunction(std::function<double(double)> fn)
{
    ZUV_WITH_TWEEN(c->setFunction(std::move(fn)))
}
void Animator::setUpdateCallback(std::function<void(bool, float)> fn)
{
    ZUV_WITH_TWEEN(c->setUpdateCallback(std::move(fn)))
}
void Animator::setEndCallback(std::function<void(bool)> fn)
{
    ZUV_WITH_TWEEN(c->setEndCallback(std::move(fn)))
}
void Animator::forward()
{
    ZUV_WITH_TWEEN(c->forward())
}
void Animator::reverse()
{
    ZUV_WITH_TWEEN(c->reverse())
}
void Animator::stop()
{
    ZUV_WITH_TWEEN(c->stop())
}
int Animator::getState()
{
    TweenComp* c = m_table ? m_table->comp(m_entity) : nullptr;
    return c ? c->getState() : 0;
}

#undef ZUV_WITH_TWEEN

}  // namespace gfx::anim::tween
