/*
 * Numbers the views of a frame and passes the world's calls on to the kit. View ids count up from
 * 0 until `frame` has rendered; then the counter starts over and its generation moves on. An id
 * therefore means something only together with the generation it was handed out in.
 */
#include "graphics/engine/gfx/Gctx.h"

#include "graphics/rkit/rkit.h"

namespace gfx {

ViewCounter& ViewCounter::instance()
{
    static ViewCounter counter;
    return counter;
}

uint16_t ViewCounter::req()
{
    // `m_last` stays put on refusal: with 256 views, id 255 is the last one given and every
    // further call until `reset` answers 0xFFFF.
    if (m_last + 1 >= static_cast<int>(rkit::kMaxViews)) return 0xFFFF;
    return static_cast<uint16_t>(++m_last);
}

void ViewCounter::reset()
{
    for (int id = 0; id <= m_last; ++id) rkit::resetView(static_cast<uint16_t>(id));
    m_last = -1;
    ++m_generation;
}

namespace Gctx {

bool init(int width, int height, void* windowHandle, bool transparent, void*)
{
    rkit::Init init;
    init.nativeWindow = windowHandle;
    init.width = width;
    init.height = height;
    init.transparent = transparent;
    init.vsync = true;
    ViewCounter::instance().reset();
    return rkit::init(init);
}

void reset(int width, int height)
{
    rkit::reset(width, height);
}

bool healthy()
{
    return rkit::getFault() == rkit::Fault::NoFault;
}

bool takeExposed()
{
    return rkit::takeExposed();
}

bool watchesExposure()
{
    return rkit::watchesOwnExposure();
}

uint32_t frame(const geom::Rect& dirty, bool capture)
{
    const uint32_t number =
        rkit::frame(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, capture);
    // Only after the kit's frame: resetting earlier would wipe the settings of views still to be
    // rendered.
    ViewCounter::instance().reset();
    return number;
}

uint32_t getPresentCount()
{
    return rkit::getLastPresentCount();
}

bool getFrameStatistics(Statistics* out)
{
    rkit::FrameStatistics stats;
    const bool ok = rkit::getFrameStatistics(&stats);
    // Filled even when the call answers false, so check the result first.
    if (out) *out = Statistics{stats.a, stats.b, stats.c, stats.d, stats.e};
    return ok;
}

int getScreenRate()
{
    return 60;
}

void discard()
{
    rkit::discard();
}

void renderFrame()
{
    // The kit renders on the calling thread inside frame().
}

void waitFrame()
{
    rkit::waitRenderFrame(1000);
}

void destroy()
{
    ViewCounter::instance().reset();
    rkit::shutdown();
}

}  // namespace Gctx
}  // namespace gfx
