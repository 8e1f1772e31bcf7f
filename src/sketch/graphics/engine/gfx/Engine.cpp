#include "graphics/engine/gfx/Engine.h"

#include <memory>

#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/rkit/rkit.h"
#include "icore/BrushLog.h"
#include "textlayout/TextLayoutManager.h"

namespace gfx {

namespace {
constexpr const char* kTag = "Engine";
// One display refresh at 59.95 Hz.
constexpr double kRefreshMs = 16.680567139282736;

World* engineWorld(IWorld* world)
{
    return dynamic_cast<World*>(world);
}
}  // namespace

Engine::Engine(bool enableBackLayer) : m_enableBackLayer(enableBackLayer), m_textures(new asset::TextureManager()),
      m_text(new TextLayoutManager())
{
}

Engine::~Engine()
{
    delete m_text;
    delete m_textures;
}

void Engine::rebuild(IWorld* world, void* windowHandle, int width, int height, void* context, int mode)
{
    if (m_inited) return;
    Brush2::BrushLog::w(kTag, "engine::rebuild(hwnd:%p, world:%p, context:%p mode:%d", windowHandle,
                        static_cast<void*>(world), context, mode);
    World* w = engineWorld(world);
    // A world this engine cannot draw, or a window the kit cannot use, leaves it not inited.
    if (!w || !w->bindWindow(this, windowHandle, width, height, context, mode)) return;
    m_world = world;
    m_window = windowHandle;
    m_inited = true;
    dropOnFault();
}

bool Engine::dropOnFault()
{
    if (!m_inited || Gctx::healthy()) return false;
    // The process goes on: the world stays unbound and frames are skipped until the window is
    // bound again, which brings the kit up afresh and rebuilds the textures from their files.
    Brush2::BrushLog::e(kTag, "engine: the GPU failed, world %p unbound from hwnd %p", static_cast<void*>(m_world),
                        m_window);
    destroy();
    return true;
}

void Engine::destroy()
{
    if (!m_inited) return;
    m_inited = false;
    Brush2::BrushLog::d(kTag, "engine::destroy(hwnd:%p, world:%p", m_window, static_cast<void*>(m_world));
    if (World* w = engineWorld(m_world)) w->unbindWindow();
    m_world = nullptr;
    m_window = nullptr;
}

void Engine::beginFrame(IWorld* world)
{
    if (!m_inited || world != m_world) return;
    engineWorld(world)->beginFrame();
}

void Engine::renderFrame(IWorld* world)
{
    if (m_inited && world == m_world) engineWorld(world)->renderFrame();
}

int Engine::frame(IWorld* world)
{
    if (!m_inited || world != m_world) return 0;
    const uint32_t repeated = rkit::getStats()->framesRepeated;
    const int number = static_cast<int>(engineWorld(world)->frame());
    m_lastFrameUnchanged = rkit::getStats()->framesRepeated != repeated;
    return number;
}

bool Engine::isQuiet(IWorld* world)
{
    if (!m_inited || world != m_world || !m_lastFrameUnchanged) return false;
    return engineWorld(world)->isQuiet();
}

void Engine::endFrame(IWorld* world, int frameNumber)
{
    if (!m_inited || world != m_world) return;
    engineWorld(world)->endFrame(frameNumber);
    const rkit::Stats* stats = rkit::getStats();
    const double ms = static_cast<double>(stats->cpuTimeFrame) * (1000.0 / static_cast<double>(stats->cpuTimerFreq));
    s_frameTime.pushSample(static_cast<float>(ms));
    dropOnFault();
}

void Engine::afterFrame(IWorld* world)
{
    if (!m_inited || world != m_world) return;
    // After the first frame is shown rather than before it: the drivers that build shaders at
    // first draw spend this on the render thread, and it would only delay that frame.
    engineWorld(world)->warmUp();
    dropOnFault();
}

void Engine::resumeAfterPause()
{
    // The pause is not a frame time: the first frame after it counts one refresh.
    rkit::setNextFrameTime(kRefreshMs);
}

void Engine::resize(IWorld* world, int width, int height)
{
    if (!m_inited || world != m_world) return;
    engineWorld(world)->resize(width, height);
    dropOnFault();
}

void Engine::captureFrame(IWorld* world, int width, int height, std::function<void(int, int, void*)> done)
{
    if (!m_inited || world != m_world) return;
    engineWorld(world)->shotscreen(
        0, 0, width, height,
        [done = std::move(done)](PickColorResult result) {
            if (result.status == 0 && done) done(result.width, result.height, result.pixels);
        },
        LAYER_MAIN);
}

}  // namespace gfx
