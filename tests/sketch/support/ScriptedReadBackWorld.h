/*
 * Lets a test decide when and how a read-back completes while entities, layers and cameras keep
 * working through an inner world. pickColor and shotscreen queue a request and return at once;
 * answer later takes the oldest one and runs its callback on the calling thread. Texture loads and
 * unloads follow a switch, going either to the inner world or to a table of made-up textures with
 * use counts. Set that switch before the first load, since each call looks at it afresh.
 */
#pragma once

// A world for effect unit tests without a GPU: every slot goes to a real unbound world, but
// read-backs wait in a list until the test answers them with pixels of its own, and the
// render back end is whatever the test says.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/world/Tex2d.h"

namespace test {

// The base class has state of its own, separate from the inner world's. A virtual that is not
// overridden here would act on the base's state, so a new one in World needs a forwarder too.
class ScriptedReadBackWorld : public gfx::World {
public:
    // One waiting read-back with its arguments as the caller gave them; shot is true for
    // shotscreen and false for pickColor, and answer treats both alike.
    struct Request {
        int x, y, width, height;
        gfx::PickColorCallback callback;
        gfx::LayerType layer;
        bool shot;
    };

    ScriptedReadBackWorld() : m_inner(gfx::World::newWorld()) {}
    ~ScriptedReadBackWorld() override { delete m_inner; }

    std::vector<Request> requests;
    int backend = 1;
    // With textures on, every load answers a stand-in texture of its own and counts a use.
    bool textures = false;
    // Uses still held for each path: loading one path twice and unloading it once leaves 1.
    std::map<std::string, int> textureUses;

    // Answers the oldest request with a buffer of bufferWidth x bufferHeight pixels in which
    // the rectangle sits at (xOffset, yOffset).
    void answer(int status, std::vector<uint8_t>* pixels = nullptr, int bufferWidth = 0, int bufferHeight = 0,
                int xOffset = 0, int yOffset = 0)
    {
        // At least one request must be waiting, as front() on an empty vector is undefined. The
        // request is moved out and erased before its callback runs, so a callback may queue
        // another read-back without disturbing this one.
        Request r = std::move(requests.front());
        requests.erase(requests.begin());
        gfx::PickColorResult result;
        result.status = status;
        // Points into the caller's vector without copying it, so a callback that needs the pixels
        // later has to take its own copy.
        result.pixels = pixels ? pixels->data() : nullptr;
        result.bufferWidth = pixels ? bufferWidth : 0;
        result.bufferHeight = pixels ? bufferHeight : 0;
        result.xOffset = xOffset;
        result.yOffset = yOffset;
        // The size comes from the request, not from the test. A 10 x 5 request answered with
        // status 0 from a 64 x 64 buffer at offset (3, 4) reports 10 x 5, and the buffer must
        // cover that rectangle; any other status reports 0 x 0.
        result.width = status == 0 ? r.width : 0;
        result.height = status == 0 ? r.height : 0;
        r.callback(result);
    }

    void pickColor(int x, int y, int w, int h, gfx::PickColorCallback cb, gfx::LayerType t) override
    {
        requests.push_back({x, y, w, h, std::move(cb), t, false});
    }
    void shotscreen(int x, int y, int w, int h, gfx::PickColorCallback cb, gfx::LayerType t) override
    {
        requests.push_back({x, y, w, h, std::move(cb), t, true});
    }
    int getRenderBackend() override { return backend; }

    gfx::Camera* getMainCamera() override { return m_inner->getMainCamera(); }
    void updateFrame() override { m_inner->updateFrame(); }
    void requestOffscreenLayerSize(int w, int h) override { m_inner->requestOffscreenLayerSize(w, h); }
    void setOffscreenLayerProject(int x, int y, int w, int h) override { m_inner->setOffscreenLayerProject(x, y, w, h); }
    void setRenderTarget(gfx::ScreenType t) override { m_inner->setRenderTarget(t); }
    void setBackgroundColor(uint32_t c) override { m_inner->setBackgroundColor(c); }
    void setShowFPS(bool s) override { m_inner->setShowFPS(s); }
    bool isBind() override { return m_inner->isBind(); }
    void unbindWindow() override { m_inner->unbindWindow(); }
    gfx::Tex2d* loadTex(const char* p, int a, int b, int c) override
    {
        // Goes through the string overload so that the textures switch covers both forms. The path
        // must not be null, and a negative argument wraps when converted: -1 becomes the largest
        // unsigned value.
        return loadTex(std::string(p), static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c));
    }
    gfx::Tex2d* getTex(const char* p) override { return getTex(std::string(p)); }
    void unload(const char* p) override { unload(std::string(p)); }
    geom::SizeI metricsTextSize(const gfx::TextMarker* m, TextLineLayoutDesc& d) override
    {
        return m_inner->metricsTextSize(m, d);
    }
    bool isShowFPS() override { return m_inner->isShowFPS(); }
    gfx::DB* getDB() override { return m_inner->getDB(); }
    gfx::Layer* getMainLayer() override { return m_inner->getMainLayer(); }
    gfx::Layer* getBackLayer() override { return m_inner->getBackLayer(); }
    gfx::Layer* getFrontLayer() override { return m_inner->getFrontLayer(); }
    gfx::Layer* getLayerFromType(gfx::LayerType t) override { return m_inner->getLayerFromType(t); }
    uint32_t getBackgroundColor() override { return m_inner->getBackgroundColor(); }
    gfx::MainCamera* getCamera() override { return m_inner->getCamera(); }
    asset::TextureManager* getTextureManager() override { return m_inner->getTextureManager(); }
    gfx::RenderSystem* getRenderSystem() override { return m_inner->getRenderSystem(); }
    gfx::anim::AnimationSystem* getAnimationSystem() override { return m_inner->getAnimationSystem(); }
    gfx::videoeffect::BlurFboRes* getBlurRes() override { return m_inner->getBlurRes(); }
    gfx::Atlas* getAtlas() override { return m_inner->getAtlas(); }
    gfx::Tex2d* loadTex(const std::string& p, unsigned a, unsigned b, unsigned c) override
    {
        if (!textures) return m_inner->loadTex(p, a, b, c);
        ++textureUses[p];
        std::unique_ptr<gfx::Tex2d>& t = m_textures[p];
        if (!t) {
            t = std::make_unique<gfx::Tex2d>();
            // The lookup above has already inserted the entry, so ids start at 1 and the second
            // path gets 2. Entries are not erased, which keeps the ids distinct.
            t->id = static_cast<int>(m_textures.size());
            t->width = t->height = 64;
        }
        return t.get();
    }
    // Asks the inner world whatever the switch says; the made-up textures are handed out by
    // loadTex alone.
    gfx::Tex2d* getTex(const std::string& p) override { return m_inner->getTex(p); }
    void unload(const std::string& p) override
    {
        if (!textures) return m_inner->unload(p);
        // Stops at zero, so surplus unloads do not make the count negative. The texture itself
        // stays in the table: pointers already handed out remain valid, and loading the path again
        // returns the same object and id.
        if (textureUses[p] > 0) --textureUses[p];
    }
    uint32_t newEntity() override { return m_inner->newEntity(); }
    void destroyEntity(uint32_t id) override { m_inner->destroyEntity(id); }
    bool aliveEntity(uint32_t id) override { return m_inner->aliveEntity(id); }
    void beginFrame() override { m_inner->beginFrame(); }
    void renderFrame() override { m_inner->renderFrame(); }
    uint32_t frame() override { return m_inner->frame(); }
    void endFrame(int n) override { m_inner->endFrame(n); }
    bool bindWindow(gfx::IEngine* e, void* h, int w, int ht, void* c, int m) override
    {
        return m_inner->bindWindow(e, h, w, ht, c, m);
    }
    void resize(int w, int h) override { m_inner->resize(w, h); }
    void unionDirty(unsigned x, unsigned y, unsigned w, unsigned h) override { m_inner->unionDirty(x, y, w, h); }
    void cleanDirty() override { m_inner->cleanDirty(); }
    bool enableDirty() override { return m_inner->enableDirty(); }
    geom::Rect getDirty() override { return m_inner->getDirty(); }
    int getRenderTarget() override { return m_inner->getRenderTarget(); }
    bool isQuiet() override { return m_inner->isQuiet(); }

private:
    // Owned, and deleted in the destructor body, which runs before m_textures is destroyed; the
    // made-up textures therefore outlive the inner world.
    gfx::World* m_inner;
    std::map<std::string, std::unique_ptr<gfx::Tex2d>> m_textures;
};

}  // namespace test
