#pragma once

#include <cstring>
#include <vector>

namespace effects {

// One gradient stop: a packed colour (red in the highest byte) or a float, at a position.
struct PercentValue {
    float position = 0;
    unsigned int value = 0;

    PercentValue(float pos, unsigned int colour) : position(pos), value(colour) {}
    PercentValue(float pos, float f) : position(pos) { std::memcpy(&value, &f, sizeof(f)); }
    unsigned int colour() const { return value; }
};

class PercentValueSet {
public:
    void reset() { m_stops.clear(); }
    void addItem(PercentValue stop) { m_stops.push_back(stop); }
    unsigned int getColor(float t) const;
    size_t size() const { return m_stops.size(); }

private:
    std::vector<PercentValue> m_stops;
};

}  // namespace effects

namespace gfx {
class Tex2d;
}

namespace effects {

// What a shape hands its path effect, which keeps its own copy: textures, texture period
// (the stroke length in pixels over which a texture repeats) and height, mirroring, colour
// stops, z-orders, width and curve step in view pixels, fringe, blend, caps and layer.
struct PathConfig {
    gfx::Tex2d* texture = nullptr;
    gfx::Tex2d* texture2 = nullptr;
    bool flag = false;
    int period = -1;
    float height = 0;
    PercentValueSet gradient2;
    bool mirror = false;
    PercentValueSet gradient;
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

    float getU(float s) const { return period == 0 ? -2.0f : s / static_cast<float>(period); }
    float getV(float s) const { return height == 0 ? -2.0f : s / height; }
    // Gradient position of a distance along the stroke (period must not be 0).
    float gradientPosition(float s) const;
    unsigned int getColor(float s) const { return gradient.getColor(gradientPosition(s)); }
};

}  // namespace effects
