#pragma once

#include <cassert>
#include <cstdint>

namespace effects {

enum LayerLevel : int { LEVEL_BACKGROUND = 10, LEVEL_MASK = 50, LEVEL_BRUSH = 1010, LEVEL_LASER = 65335 };

// Four 16-bit z-order counters, one per layer level; each starts at its level value. A page
// holds one; levels are not fenced off, so a counter raised past the next level overlaps it.
// A counter stops at 65535: wrapping to 0 would put new effects under everything drawn before
// (the laser level starts only 200 below the top).
class ZOrderManager {
public:
    uint16_t getLevel(LayerLevel level) const
    {
        const uint16_t* slot = slotOf(level);
        assert(slot && "a level of the four");
        return slot ? *slot : 0;
    }
    // Raises the level's counter by one, up to 65535, and returns it.
    uint16_t requestLevel(LayerLevel level)
    {
        uint16_t* slot = slotOf(level);
        assert(slot && "a level of the four");
        if (!slot) return 0;
        if (*slot != 0xFFFF) ++*slot;
        return *slot;
    }
    void setLevel(int level, uint16_t value)
    {
        if (uint16_t* slot = slotOf(static_cast<LayerLevel>(level))) *slot = value;
    }

private:
    uint16_t* slotOf(LayerLevel level)
    {
        return const_cast<uint16_t*>(static_cast<const ZOrderManager*>(this)->slotOf(level));
    }
    const uint16_t* slotOf(LayerLevel level) const
    {
        switch (level) {
            case LEVEL_BACKGROUND:
                return &m_background;
            case LEVEL_MASK:
                return &m_mask;
            case LEVEL_BRUSH:
                return &m_brush;
            case LEVEL_LASER:
                return &m_laser;
        }
        return nullptr;
    }

    uint16_t m_background = LEVEL_BACKGROUND;
    uint16_t m_mask = LEVEL_MASK;
    uint16_t m_brush = LEVEL_BRUSH;
    uint16_t m_laser = static_cast<uint16_t>(LEVEL_LASER);
};

}  // namespace effects
