#pragma once

#include <vector>

namespace gfx {
class Tex2d;
}

namespace effects {

// One gradient stop: position 0..1 and a packed RGBA colour (red in the low byte).
struct PercentValue {
    PercentValue(float p = 0, unsigned int c = 0) : position(p), colour(c) {}
    float position;
    unsigned int colour;
};

class PercentValueSet {
public:
    void reset() { m_items.clear(); }
    void addItem(PercentValue v) { m_items.push_back(v); }
    size_t size() const { return m_items.size(); }
    const PercentValue& operator[](size_t i) const { return m_items[i]; }

private:
    std::vector<PercentValue> m_items;
};

// What a path-effects object is made from; it keeps its own copy.
struct PathConfig {
    gfx::Tex2d* texture = nullptr;
    gfx::Tex2d* texture2 = nullptr;
    bool flag = false;
    int texturePeriod = -1;
    PercentValueSet gradient2;
    PercentValueSet gradient;
    bool mirror = false;
    int zOrder = 0;
    int zOrder2 = 0;
    float width = 0;
    bool flag2 = false;
    float curveStep = 1.0f;
    float fringeWidth = 1.0f;
    unsigned int fringeColour = 0;
    int blend = 2;
    float value1 = 1.0f, value2 = 1.0f;
    bool roundCaps = true;
    bool softFringeSingle = false;
    bool softFringeJoined = false;
    bool videoEffect = false;
    int videoEffectKind = 2;
    int videoEffectParam = 2;
    int layer = 1;
};

}  // namespace effects
