/*
 * Pairs a flipbook engine with a tween engine and drives both from one update call on a database.
 */
#pragma once

#include "graphics/engine/gfx/anim/Flipbook.h"
#include "graphics/engine/gfx/anim/Tween.h"

namespace gfx {
class DB;
}

namespace gfx::anim {

// Steps a world's flipbooks, then its tweens, once per frame.
class AnimationSystem {
public:
    // The constructor is private, so objects come from here; the caller deletes the result.
    static AnimationSystem* newAnimationSystem() { return new AnimationSystem(); }
    virtual ~AnimationSystem();
    void update(DB* db, float dt);
    frame::SpriteEngine* getSpriteEngine() { return m_flipbooks; }

private:
    AnimationSystem() : m_flipbooks(new frame::SpriteEngine()), m_tweens(new tween::TweenEngine()) {}
    frame::SpriteEngine* m_flipbooks;
    tween::TweenEngine* m_tweens;
};

}  // namespace gfx::anim
