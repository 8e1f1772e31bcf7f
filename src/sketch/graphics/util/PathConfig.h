#pragma once

#include <cstring>
#include <vector>

namespace effects {

// One gradient stop: a packed colour (red in the lowest byte) or a float, at a position.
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

// What a shape hands its path effect, which keeps its own copy: the main and overlay textures,
// the texture period (the stroke length in pixels over which a texture and the gradient repeat),
// the colour stops, z orders, width and curve step in view pixels, fringes, blend, caps, the
// blur and the layer.
struct PathConfig {
    gfx::Tex2d* texture = nullptr;
    gfx::Tex2d* overlayTexture = nullptr;
    int period = -1;
    PercentValueSet gradient;
    bool gradientMirror = false;
    int zOrder = 0;
    int overlayZOrder = 0;
    float width = 0;
    float stepLength = 1.0f;
    float fringeWidth = 1.0f;
    unsigned int fringeColor = 0;
    int blend = 2;
    float capTexScale = 1.0f;
    float capFringeWidth = 1.0f;
    bool roundCap = true;
    bool capFringe = false;
    bool joinFringe = false;
    bool videoEffect = false;
    int videoEffectInt = 2;
    int videoEffectFloat = 2;
    int layer = 1;

    float getU(float s) const { return period == 0 ? -2.0f : s / static_cast<float>(period); }
    float getV(float s) const { return width == 0 ? -2.0f : s / width; }
    // Gradient position of a distance along the stroke.
    float gradientPosition(float s) const;
    unsigned int getColor(float s) const { return gradient.getColor(gradientPosition(s)); }
};

}  // namespace effects
