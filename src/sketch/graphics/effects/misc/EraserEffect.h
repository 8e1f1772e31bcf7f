#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/effects/misc/IEraserEffect.h"
#include "graphics/engine/gfx/PickColor.h"

namespace gfx {
class World;
namespace particle {
class SizeRotAlphaSimulator;
struct SizeRotAlphaConfig;
}  // namespace particle
}  // namespace gfx

namespace effect {

// One read-back pixel, channels in the buffer's byte order.
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool isTransparent() const { return a < 10; }
    bool isBlack() const { return r == 0 && g == 0 && b == 0 && a != 0; }
    bool isWhiteFuzzy(uint8_t t) const { return r > t && g > t && b > t; }
    Color4B& operator/=(uint8_t n);
    // Divides this colour itself and returns it.
    Color4B operator/(uint8_t n);
    // Channel by channel, modulo 256.
    Color4B& operator+=(const Color4B& o);
};

// An emission point in view pixels; a transparent colour means nothing usable was found.
struct EmiterSource {
    int32_t x = 0, y = 0;
    Color4B color;
};

// The pixel (x0 + x, y0 + y) of rows `stride` pixels apart.
Color4B getColorAtIdx(const uint8_t* pixels, int x0, int y0, int x, int y, int stride);

// The dominant colour of a w x h rectangle at (x0, y0): pixels sorted into red, green, blue and
// near-white buckets, each keeping its most intense pixel; with `circle` only pixels nearer the
// centre than max(w, h) / 2 count. The position is relative to (x0, y0).
EmiterSource getMajorColor(const uint8_t* pixels, int x0, int y0, int w, int h, int stride, bool circle);

// Particles in the colours under the eraser, and the whole view bursting into its colours when
// a page is cleared. Read-back handlers hold a weak reference to the state, so the effect may be
// deleted while read-backs are pending.
class EraserEffect : public effects::IEraserEffect {
public:
    static constexpr const char* kTexture = "texture\\particle_texture.png";
    static EraserEffect* create(gfx::World* world) { return new EraserEffect(world); }

    explicit EraserEffect(gfx::World* world);
    ~EraserEffect() override;
    EraserEffect(const EraserEffect&) = delete;
    EraserEffect& operator=(const EraserEffect&) = delete;

    void cleanEffect(std::function<void()> callback, uint32_t width, uint32_t height) override;
    void eraserEffect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) override;
    void cleanParticle() override;

    // One point per cell of a 50 x 50 grid over the view, rows outer; OpenGL rows count from
    // the bottom, so their y is turned.
    static std::vector<EmiterSource> compute(const gfx::PickColorResult& result, uint32_t width, uint32_t height,
                                             int renderBackend);
    // Particles each point emits in the clean burst: about 2000 shared, at most 50 each.
    static uint32_t perPoint(size_t points);

    gfx::particle::SizeRotAlphaSimulator* cleanSimulator() const;
    gfx::particle::SizeRotAlphaSimulator* eraseSimulator() const;

    struct Private;

private:
    std::shared_ptr<Private> d;
};

}  // namespace effect
