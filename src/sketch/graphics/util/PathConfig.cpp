#include "graphics/util/PathConfig.h"

#include <cmath>

namespace effects {
namespace {
float channel(unsigned c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255; }

unsigned interpolate(const PercentValue& s0, const PercentValue& s1, float t) {
    unsigned out = 0;
    for (int shift : {24, 16, 8, 0}) {
        float a = channel(s0.value, shift), b = channel(s1.value, shift);
        float v = (b - a) * (t - s0.position) / (s1.position - s0.position) + a;
        out |= static_cast<unsigned>(static_cast<int>(255 * v)) << shift;
    }
    return out;
}
}  // namespace

unsigned int PercentValueSet::getColor(float t) const {
    if (m_stops.empty()) return 0;
    if (m_stops.size() == 1) return m_stops[0].value;
    for (size_t i = 0; i < m_stops.size(); ++i) {
        if (m_stops[i].position == t) return m_stops[i].value;
        if (m_stops[i].position > t) return i == 0 ? m_stops[0].value : interpolate(m_stops[i - 1], m_stops[i], t);
    }
    return m_stops.back().value;
}

float PathConfig::gradientPosition(float s) const {
    float t = s / static_cast<float>(period);
    // A period of 0 has no repetitions: the gradient's start.
    if (!std::isfinite(t)) return 0;
    // Truncated as a float: a far stroke's count of repetitions does not fit in an int.
    const float k = std::trunc(t);
    const float f = t - k;
    if (!gradientMirror) return f;
    return std::fmod(k, 2.0f) == 0 ? 1 - f : f;
}

}  // namespace effects
