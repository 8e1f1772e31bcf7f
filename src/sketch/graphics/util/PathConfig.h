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

// What a shape hands its path effect: texture period and height, mirroring, colour stops.
struct PathConfig {
    int period = -1;
    float height = 0;
    bool mirror = false;
    PercentValueSet gradient;

    float getU(float s) const { return period == 0 ? -2.0f : s / static_cast<float>(period); }
    float getV(float s) const { return height == 0 ? -2.0f : s / height; }
    // Gradient position of a distance along the stroke (period must not be 0).
    float gradientPosition(float s) const;
    unsigned int getColor(float s) const { return gradient.getColor(gradientPosition(s)); }
};

}  // namespace effects
