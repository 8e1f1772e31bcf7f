#pragma once

#include <cstdint>

#include "graphics/world/Geometry.h"

namespace gfx {

// The kit's view ids of the current frame (0 .. 255).
class ViewCounter {
public:
    static ViewCounter& instance();
    // The next id, or 0xFFFF once all 256 are used in this frame.
    uint16_t req();
    uint16_t get() const { return static_cast<uint16_t>(m_last); }
    // Resets every view handed out in this frame and starts the next frame.
    void reset();
    uint32_t generation() const { return m_generation; }

private:
    int m_last = -1;
    uint32_t m_generation = 0;
};

struct Statistics {
    uint32_t a = 0, b = 0, c = 0;
    uint64_t d = 0, e = 0;
};

// The layer between the world and the kit.
namespace Gctx {
// False when no surface or context can be made (logged once by the kit).
bool init(int width, int height, void* windowHandle, bool transparent, void* context);
void reset(int width, int height);
uint32_t frame(const geom::Rect& dirty, bool capture);
// False once the GPU failed under the kit (a lost context, an allocation it could not serve):
// nothing draws until the kit is destroyed and brought up again.
bool healthy();
// The drawing window was uncovered since the last ask and its picture must be drawn again.
bool takeExposed();
// Whether such uncovering is seen there (the kit draws into a window of its own); any thread.
bool watchesExposure();
uint32_t getPresentCount();
bool getFrameStatistics(Statistics* out);
int getScreenRate();
void discard();
void renderFrame();
void waitFrame();
void destroy();
}  // namespace Gctx

}  // namespace gfx
