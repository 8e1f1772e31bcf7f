#pragma once

#include <cstdint>
#include <functional>

namespace effects {

// Particles in the colours under the eraser, and the burst of a cleared page. Slot order is fixed.
class IEraserEffect {
public:
    virtual ~IEraserEffect() = default;
    // The whole view bursts into particles; the callback runs when they are gone.
    virtual void cleanEffect(std::function<void()> callback, uint32_t width, uint32_t height) = 0;
    // Particles from the view rectangle under the eraser.
    virtual void eraserEffect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) = 0;
    virtual void cleanParticle() = 0;
};

}  // namespace effects
