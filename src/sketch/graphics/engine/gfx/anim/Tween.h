#pragma once

#include <functional>

#include "graphics/engine/gfx/Entity.h"

namespace gfx::anim::tween {

struct Callback {
    std::function<void(bool, float)> update;
    std::function<void(bool)> end;
};

enum LoopType : int { Restart = 0, PingPong = 1 };

// One tween: time turned into an eased value between 0 and 1, handed to its callbacks.
class TweenComp : public Comp {
public:
    void reset() override;
    void setDuration(float seconds) { duration = seconds; }
    void setRepeat(int count, LoopType type)
    {
        repeatCount = count;
        loopType = type;
    }
    void setFunction(std::function<double(double)> fn) { ease = std::move(fn); }
    void setUpdateCallback(std::function<void(bool, float)> fn) { callback.update = std::move(fn); }
    void setEndCallback(std::function<void(bool)> fn) { callback.end = std::move(fn); }
    void forward();
    void reverse();
    void stop()
    {
        state = 0;
        endPending = true;
    }
    int getState() const { return state; }

    float elapsed = 0;
    float duration = 0;
    float value = 0;
    std::function<double(double)> ease;
    Callback callback;
    int repeatCount = 0;  // -2 without end
    int repeated = 0;
    LoopType loopType = Restart;
    bool reversed = false;
    int state = 0;  // 0 stopped, 1 running, 2 finished
    bool endPending = false;
};

class TweenTable : public Table<TweenComp> {
public:
    explicit TweenTable(uint16_t capacity) : Table<TweenComp>(capacity) {}
};
TweenTable* newTweenTable(int capacity);

class TweenEngine {
public:
    void setTable(TweenTable* table) { m_table = table; }
    void update(float dt);
    // A tween whose duration is 0 or less completes at once with value 1.
    float animate(TweenComp* c, float dt);

private:
    TweenTable* m_table = nullptr;
};

// An owner's handle on one tween: the table and the entity.
class Animator {
public:
    Animator(TweenTable* table, uint32_t entity);
    void setDuration(float seconds);
    void setRepeat(int count, LoopType type);
    void setFunction(std::function<double(double)> fn);
    void setUpdateCallback(std::function<void(bool, float)> fn);
    void setEndCallback(std::function<void(bool)> fn);
    void forward();
    void reverse();
    void stop();
    int getState();

private:
    TweenTable* m_table;
    uint32_t m_entity;
};

}  // namespace gfx::anim::tween
