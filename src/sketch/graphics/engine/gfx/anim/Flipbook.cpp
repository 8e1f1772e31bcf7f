/*
 * Plays named frame sequences on sprites. Registered textures lie end to end in one list, and each
 * animation is a first index and a count into it; every update advances the components and puts
 * the current texture on the sprite of the same entity.
 */
#include "graphics/engine/gfx/anim/Flipbook.h"

#include <cassert>

#include "graphics/engine/gfx/Sprite.h"
#include "icore/BrushLog.h"

namespace gfx::anim::frame {

void FlipbookComp::reset()
{
    interval = 0;
    elapsed = 0;
    playing = false;
    frame = previousFrame = frameIndex = steps = 0;
}

FlipbookTable* newFlipbookTable(int capacity)
{
    return new FlipbookTable(static_cast<uint16_t>(capacity));
}

bool SpriteEngine::newAnimation(const std::string& name, Tex2d** textures, int count)
{
    if (!textures || count <= 0) {
        Brush2::BrushLog::e("Engine", "flipbook animation '%s' without frames refused", name.c_str());
        return false;
    }
    const int first = static_cast<int>(m_frames.size());
    m_frames.insert(m_frames.end(), textures, textures + count);
    m_animations.push_back({name, first, count});
    // A name registered twice keeps playing its first animation.
    m_Names.emplace(name, static_cast<int>(m_animations.size()) - 1);
    return true;
}

void SpriteEngine::update(float dt)
{
    // No table is set until the first setTable, so an earlier update does nothing.
    if (!m_flipbooks) return;
    for (uint32_t i = 0; i < m_flipbooks->count(); ++i) step(*m_flipbooks->at(i), dt);
}

void SpriteEngine::step(FlipbookComp& c, float dt)
{
    const auto iter = m_Names.find(c.name);
    assert(iter != m_Names.end() && "iter != m_Names.end()");
    if (iter == m_Names.end()) return;
    const Animation& a = m_animations[static_cast<size_t>(iter->second)];
    c.frameIndex = a.first + c.frame;
    c.elapsed += dt;
    if (c.elapsed > c.interval && a.count > 1) {
        c.steps += 1;
        // The overshoot is dropped, so one update advances at most one frame, however large dt is.
        c.elapsed = 0;
        int f = c.steps % a.count;
        if (f == 0) {
            // Mode 1 turns round at each end, and the extra step avoids showing the end frame
            // twice: four frames play 0, 1, 2, 3, 2, 1, 0, 1.
            if (c.loop && c.mode == 1) {
                c.backwards = !c.backwards;
                c.steps += 1;
                f = 1;
            }
            if (!c.loop) c.playing = false;
        }
        if (c.backwards) f = a.count - f - 1;
        c.previousFrame = c.frame;
        c.frame = f;
        c.frameIndex = a.first + f;
    } else if (c.elapsed > c.interval) {
        // One frame: it stays on frame 0.
        c.elapsed = 0;
        c.steps += 1;
    }
    SpriteComp* sprite = m_sprites ? m_sprites->comp(c.getEntity()) : nullptr;
    assert(sprite != nullptr && "sprite != nullptr");
    if (sprite && c.frameIndex >= 0 && static_cast<size_t>(c.frameIndex) < m_frames.size())
        sprite->setSprite(m_frames[static_cast<size_t>(c.frameIndex)]);
}

}  // namespace gfx::anim::frame
