#pragma once

#include "graphics/engine/gfx/IEngine.h"

namespace gfx {

// The process's one engine: binds one world to one window at a time and drives its frames.
class Engine : public IEngine {
public:
    explicit Engine(bool enableBackLayer);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    asset::TextureManager* getTextureManager() override { return m_textures; }
    TextLayoutManager* getTextLayoutManager() override { return m_text; }
    bool isInited() override { return m_inited; }
    bool isEnableBackLayer() override { return m_enableBackLayer; }
    void rebuild(IWorld* world, void* windowHandle, int width, int height, void* context, int mode) override;
    void destroy() override;
    void beginFrame(IWorld* world) override;
    void renderFrame(IWorld* world) override;
    int frame(IWorld* world) override;
    void endFrame(IWorld* world, int frameNumber) override;
    void resumeAfterPause() override;
    bool isQuiet(IWorld* world) override;
    void resize(IWorld* world, int width, int height) override;
    void captureFrame(IWorld* world, int width, int height, std::function<void(int, int, void*)> done) override;
    void afterFrame(IWorld* world) override;

private:
    // Unbinds the world once the GPU failed under it; true when it did.
    bool dropOnFault();

    bool m_inited = false;
    bool m_enableBackLayer;
    asset::TextureManager* m_textures;
    TextLayoutManager* m_text;
    IWorld* m_world = nullptr;
    void* m_window = nullptr;
    bool m_lastFrameUnchanged = false;
};

}  // namespace gfx
