#pragma once

#include <functional>

namespace asset {
class TextureManager;
}

namespace gfx {

class IWorld;
class TextLayoutManager;

// The facade the render thread drives one bound world through. Slot order is fixed; the last
// slot tells the engine that drawing resumes after the render thread's idle pause.
class IEngine {
public:
    virtual ~IEngine() = default;
    virtual asset::TextureManager* getTextureManager() = 0;
    virtual TextLayoutManager* getTextLayoutManager() = 0;
    virtual bool isInited() = 0;
    virtual bool isEnableBackLayer() = 0;
    virtual void rebuild(IWorld* world, void* windowHandle, int width, int height, void* context, int mode) = 0;
    virtual void destroy() = 0;
    virtual void beginFrame(IWorld* world) = 0;
    virtual void renderFrame(IWorld* world) = 0;
    virtual int frame(IWorld* world) = 0;
    virtual void endFrame(IWorld* world, int frameNumber) = 0;
    virtual void resumeAfterPause() {}
    // True when the frame just drawn showed what the one before showed and nothing in the world
    // waits on time (timers, animations, particles, read-backs): drawing may rest until a wake-up.
    virtual bool isQuiet(IWorld*) { return false; }
    // The bound window's new size, handed to the world.
    virtual void resize(IWorld*, int, int) {}
    // Asks for the whole window's pixels of the frame being drawn; `done` runs on the render
    // thread once they are read back (transparency mode 2).
    virtual void captureFrame(IWorld*, int, int, std::function<void(int, int, void*)>) {}
    // After a frame was presented and counted: work put off so as not to hold that frame back.
    virtual void afterFrame(IWorld*) {}
};

}  // namespace gfx
