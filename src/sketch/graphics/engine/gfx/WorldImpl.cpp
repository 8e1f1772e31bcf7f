/*
 * Keeps one view's state in two lifetimes: the tables, scripts, particles, animations and camera
 * last as long as the world, while the render system, layers, atlas and blur layers last from
 * bindWindow to unbindWindow. updateFrame steps the systems by the averaged frame time; a frame is
 * then drawn through beginFrame, renderFrame, frame and endFrame. With a back layer, the clears
 * wait until the composition knows which layers were drawn into. Six layers share one array, and
 * the current target picks the window half or the offscreen half. The free functions keep far
 * coordinates and dirty bounds within an int.
 */
#include <algorithm>
#include <cassert>
#include <vector>

#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/IEngine.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/anim/AnimationSystem.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/VideoEffect.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/text/CubeAtlas.h"
#include "graphics/rkit/rkit.h"
#include "icore/BrushLog.h"
#include "textlayout/TextLayoutManager.h"

namespace gfx {

SampleData s_frameTime;

void SampleData::reset()
{
    *this = SampleData();
}

// Writes over the oldest sample, then rescans all the slots. Slots not yet filled count as 0:
// after a single 16 ms sample the average is 0.16 and min is 0, so time steps start small and grow
// over the first 100 frames.
void SampleData::pushSample(float milliseconds)
{
    values[offset] = milliseconds;
    offset = (offset + 1) % kCount;
    float lo = 3.402823466e+38f, hi = -3.402823466e+38f, sum = 0;
    for (float v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    min = lo;
    max = hi;
    average = sum / kCount;
}

int saturateCoordinate(double v)
{
    // 2^29 leaves headroom: the sum or difference of two held values is at most 2^30 in size and
    // still fits an int.
    constexpr double kLimit = 1 << 29;
    // Only NaN differs from itself. It has to go first, since clamp would hand it on and
    // converting it to int is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

geom::Rect saturatedBox(double left, double top, double right, double bottom)
{
    auto side = [](double lo, double hi, int& a, int& b) {
        a = saturateCoordinate(lo);
        b = saturateCoordinate(hi);
        // Both sides can end on the same limit: 1e12 and 2e12 both become 536870912, so a drops to
        // 536870911; at the negative limit b rises instead. Either way the pixel lies inside the
        // limit. A side that was empty on input gets no pixel.
        if (hi > lo && b <= a) {
            if (a > 0)
                --a;
            else
                ++b;
        }
    };
    geom::Rect box;
    side(left, right, box.left, box.right);
    side(top, bottom, box.top, box.bottom);
    return box;
}

void unionOf(geom::Rect& r, int left, int top, int right, int bottom)
{
    // Compared, not subtracted: a far bound's width does not fit in an int.
    if (right <= left || bottom <= top) return;
    // An empty r has no position worth keeping, so it is replaced, negative corners included; the
    // clamping to 0 below applies only when two areas merge.
    if (r.left == r.right || r.top == r.bottom) {
        r = {left, top, right, bottom};
        return;
    }
    // Growing {10, 10, 20, 20} by -5, 0, 15, 30 gives {0, 0, 20, 30}: left and top stop at 0,
    // while right and bottom can only grow.
    r.left = std::max(0, std::min(r.left, left));
    r.top = std::max(0, std::min(r.top, top));
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
}

namespace {

constexpr const char* kTag = "WorldImpl";

// A laid-out size as whole pixels; sizes beyond an int stay at its largest.
int toInt(float v)
{
    // The negated test also sends NaN to 0. Fractions are cut off, so 12.9 gives 12; 2147483520 is
    // the largest float below 2^31, the last one the cast can take.
    if (!(v > 0)) return 0;
    return v >= 2147483520.0f ? 2147483520 : static_cast<int>(v);
}

// Methods that need the window test m_bind first. The frame methods also assert it, so a build
// with asserts stops where another returns quietly.
class WorldImpl : public World {
public:
    // Everything made here exists without a window, so entities can be created before bindWindow
    // and stay through an unbinding.
    WorldImpl()
    {
        m_db = new DB();
        m_db->init();
        m_scripts = ScriptSystem::newScriptSystem();
        m_particles = ParticleSimulateSystem::newSimulationSystem();
        m_particles->initialize();
        m_animation = anim::AnimationSystem::newAnimationSystem();
        m_camera.resetModel();
    }

    ~WorldImpl() override
    {
        // Unbound first: the features hold pointers into the tables until the unbinding deletes them.
        unbindWindow();
        delete m_animation;
        delete m_particles;
        delete m_scripts;
        delete m_db;
    }

    // Landed view-facing slots.
    Camera* getMainCamera() override { return &m_camera; }
    MainCamera* getCamera() override { return &m_camera; }
    void updateFrame() override
    {
        assert(m_bind && "m_bind == true");
        if (!m_bind) return;
        // The same averaged step goes to every system, so one slow frame moves them little: a 116
        // ms frame among 99 of 16 ms gives 17 ms.
        const float dt = s_frameTime.average / 1000.0f;
        // Scripts run first, so what they change in the tables is seen by the particle and
        // animation steps of the same frame.
        m_scripts->update(m_db, dt);
        m_particles->update(this, m_db, dt);
        m_animation->update(m_db, dt);
        m_render->update(dt);
    }
    // Replaces the three offscreen layers when the size differs. Asking the main one is enough,
    // because the three are made at one size. The old layers are released, so pointers fetched
    // from the getters before this call must be fetched again.
    void requestOffscreenLayerSize(int width, int height) override
    {
        if (!m_bind || width <= 0 || height <= 0) return;
        Layer* main = m_layers[3 + LAYER_MAIN];
        if (main && main->getFrameSize().width == width && main->getFrameSize().height == height) return;
        LayerManager* lm = m_render->getLayerManager();
        for (int i = 3; i < 6; ++i) {
            lm->releaseLayer(m_layers[i]);
            m_layers[i] = lm->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(width),
                                       static_cast<uint16_t>(height), nullptr);
            m_layers[i]->setViewRect(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
            m_layers[i]->setProject(0, 0, width, height);
        }
    }
    // The one camera serves both targets, so drawing to the window also sees this viewport until
    // it is set again, as bindWindow and resize do.
    void setOffscreenLayerProject(int x, int y, int width, int height) override
    {
        for (int i = 3; i < 6; ++i)
            if (m_layers[i]) m_layers[i]->setProject(x, y, width, height);
        m_camera.setViewPort(static_cast<float>(width), static_cast<float>(height));
    }
    // The choice is kept even while unbound and decides which half of m_layers the getters use.
    // Selecting the offscreen target also clears its layers, back and front to their colours and
    // main to 0; selecting the window clears nothing.
    void setRenderTarget(ScreenType target) override
    {
        m_target = target;
        if (target != SCREEN_OFFSCREEN || !m_bind) return;
        LayerManager* lm = m_render->getLayerManager();
        lm->cleanLayer(m_layers[3 + LAYER_BACK], m_background, 1.0f, 0);
        lm->cleanLayer(m_layers[3 + LAYER_FRONT], m_front, 1.0f, 0);
        lm->cleanLayer(m_layers[3 + LAYER_MAIN], 0, 1.0f, 0);
    }
    // The colour is kept with its bytes reversed, and getBackgroundColor returns it that way:
    // 0x11223344 goes in, 0x44332211 comes out.
    void setBackgroundColor(uint32_t rgba) override { m_background = byteSwap(rgba); }
    uint32_t getBackgroundColor() override { return m_background; }
    void setShowFPS(bool show) override { m_showFps = show; }
    bool isShowFPS() override { return m_showFps; }
    bool isBind() override { return m_bind; }
    Tex2d* loadTex(const char* path, int a, int b, int c) override
    {
        // The explicit std::string selects the other overload. A null path ends here, since a
        // std::string cannot be built from one.
        return path ? loadTex(std::string(path), static_cast<unsigned>(a), static_cast<unsigned>(b),
                              static_cast<unsigned>(c))
                    : nullptr;
    }
    Tex2d* getTex(const char* path) override { return path ? getTex(std::string(path)) : nullptr; }
    void unload(const char* path) override
    {
        if (path) unload(std::string(path));
    }
    geom::SizeI metricsTextSize(const TextMarker* marker, TextLineLayoutDesc& desc) override
    {
        TextLayoutManager* text = m_bind && m_engine ? m_engine->getTextLayoutManager() : nullptr;
        if (!text || !text->isBound()) {
            // Without a bound text service the caller's desc is zeroed as well, so no sizes from
            // an earlier call remain in it.
            desc.width = desc.height = 0;
            desc.lineCount = 0;
            return {};
        }
        text->metrics(marker, desc);
        return {toInt(desc.width), toInt(desc.height)};
    }

    int getRenderBackend() override
    {
        switch (rkit::getRendererType()) {
        case rkit::RendererType::OpenGL: return 1;
        case rkit::RendererType::OpenGLES: return 2;
        default: return 0;
        }
    }
    DB* getDB() override { return m_db; }
    Layer* getMainLayer() override { return getLayerFromType(LAYER_MAIN); }
    Layer* getBackLayer() override { return getLayerFromType(LAYER_BACK); }
    Layer* getFrontLayer() override { return getLayerFromType(LAYER_FRONT); }
    // The entry is target * 3 + type, so target 1 with type 2 reads entry 5. The range test guards
    // that index. While unbound the entries are null, and so is the result.
    Layer* getLayerFromType(LayerType type) override
    {
        if (type < LAYER_BACK || type > LAYER_MAIN) return nullptr;
        return m_layers[m_target * 3 + type];
    }
    asset::TextureManager* getTextureManager() override { return m_textures; }
    RenderSystem* getRenderSystem() override { return m_render; }
    anim::AnimationSystem* getAnimationSystem() override { return m_animation; }
    videoeffect::BlurFboRes* getBlurRes() override { return m_blurRes; }
    Atlas* getAtlas() override { return m_atlas; }
    Tex2d* loadTex(const std::string& path, unsigned a, unsigned b, unsigned c) override
    {
        if (!m_bind || !m_textures) return nullptr;
        // The manager takes c ahead of a and b, unlike this method.
        return m_textures->load(path, c, a, b);
    }
    Tex2d* getTex(const std::string& path) override
    {
        if (!m_bind || !m_textures) return nullptr;
        return m_textures->get(path);
    }
    void unload(const std::string& path) override
    {
        // Unlike loading, this also reaches the manager without a window; m_bind tells it which
        // case it is.
        if (m_textures) m_textures->unload(path, m_bind);
    }
    void pickColor(int x, int y, int width, int height, PickColorCallback callback, LayerType type) override
    {
        request(x, y, width, height, std::move(callback), type, false);
    }
    void shotscreen(int x, int y, int width, int height, PickColorCallback callback, LayerType type) override
    {
        request(x, y, width, height, std::move(callback), type, true);
    }
    uint32_t newEntity() override { return m_db->getEntityManager()->newEntity(); }
    void destroyEntity(uint32_t id) override { m_db->getEntityManager()->destroy(id); }
    bool aliveEntity(uint32_t id) override { return m_db->getEntityManager()->alive(id); }

    void beginFrame() override
    {
        assert(m_bind && "m_bind == true");
        if (!m_bind) return;
        m_dirty = {};
        // A full atlas, or one holding pages for text drawn frames ago, is emptied (grown, when the
        // last frame's text alone filled it) before this frame's text bakes its glyphs again.
        if (m_atlas && m_atlas->wantsReset()) {
            // The reset drops the places of the baked glyphs, so the text service has to hear of
            // it before this frame's text is drawn.
            m_atlas->reset();
            if (TextLayoutManager* text = m_engine->getTextLayoutManager()) text->atlasEmptied();
        }
        LayerManager* lm = m_render->getLayerManager();
        // With a back layer, the clears wait in views of their own for the composition, which
        // leaves out a layer nothing was drawn into.
        m_composing = true;
        // The colours as they are at the frame's start, as a clear made here would take them.
        m_frameBackground = m_background;
        m_frameFront = m_front;
        if (m_engine->isEnableBackLayer()) {
            // Both views are reserved before the render system starts its frame; composeLayers
            // later clears through them or leaves them unused.
            m_frontClean = lm->reserveView();
            m_backClean = lm->reserveView();
        } else {
            // With no composition to wait for, the clear is made now, before anything is drawn.
            lm->cleanLayer(getFrontLayer(), m_front, 1.0f, 0);
        }
        m_render->beginFrame(this);
    }
    void renderFrame() override
    {
        assert(m_bind && "m_bind == true");
        if (!m_bind) return;
        composeLayers(true);
    }
    // When renderFrame was skipped, this still makes the layers whole, without mixing them; after
    // renderFrame the composeLayers call does nothing. The dirty rectangle is emptied before it is
    // passed on, so Gctx::frame receives an empty one.
    uint32_t frame() override
    {
        assert(m_bind && "m_bind == true");
        if (!m_bind) return 0;
        composeLayers(false);
        m_dirty = {};
        return Gctx::frame(m_dirty, m_mode == 2);
    }
    void endFrame(int frameNumber) override
    {
        assert(m_bind && "m_bind == true");
        if (!m_bind) return;
        m_render->endFrame(frameNumber);
        m_render->getLayerManager()->commit();
        if (m_atlas) m_atlas->frameDrawn();
    }

    // Nothing in the world changes until Gctx::init succeeds, so a failed attempt leaves it as it
    // was. The engine is kept by pointer and must outlive the binding, because unbindWindow calls
    // it again.
    bool bindWindow(IEngine* engine, void* windowHandle, int width, int height, void* context, int mode) override
    {
        if (m_bind) {
            Brush2::BrushLog::e(kTag, "world::bindWindow(hwnd:%p) but world has bind hwnd", windowHandle);
            return false;
        }
        if (!engine || width <= 0 || height <= 0) return false;
        Brush2::BrushLog::w(kTag, "world::bindWindow(hwnd:%p)", windowHandle);
        if (!Gctx::init(width, height, windowHandle, mode == 1 || mode == 3, context)) {
            Brush2::BrushLog::e(kTag, "world::bindWindow(hwnd:%p): no drawing surface, the world stays unbound",
                                windowHandle);
            return false;
        }
        m_bind = true;
        // The engine, window and size are stored early because createLayers reads them from the
        // fields.
        m_engine = engine;
        m_window = windowHandle;
        m_width = width;
        m_height = height;
        m_mode = mode;
        m_textures = engine->getTextureManager();
        if (m_textures) m_textures->rebuild();
        m_camera.setViewPort(static_cast<float>(width), static_cast<float>(height));
        // Has to come before the layers and the blur's layers, which are both made through the
        // render system.
        m_render = RenderSystem::newRenderSystem(m_textures, mode == 2, engine->getTextLayoutManager());
        // The engine's one text service follows the world that is bound, baking into its atlas.
        m_atlas = new Atlas(512, 4096);
        if (TextLayoutManager* text = engine->getTextLayoutManager()) text->bind(m_atlas);
        createLayers(true);
        m_blurRes = m_render->getBlur()->allocBlurRes(width, height);
        return true;
    }

    // Takes the binding apart from its users down to the context. It does nothing when unbound, so
    // the destructor can call it in either state. The tables, camera, colours and target stay for
    // the next binding.
    void unbindWindow() override
    {
        if (!m_bind) return;
        rkit::frame(0, 0, 0, 0, false);
        Brush2::BrushLog::d(kTag, "world::unbindWindow start (world:%p)", static_cast<void*>(this));
        // Read-backs are cancelled while the layers and the render system still exist.
        m_render->getPickColorSystem()->cancel();
        if (m_textures) m_textures->invalid();
        // The layer manager is reached through m_render, so this release and the commit below must
        // both come before m_render is deleted.
        releaseLayers(true);
        delete m_blurRes;
        m_blurRes = nullptr;
        // The text service bakes into this atlas, so it lets go before the atlas is deleted.
        if (TextLayoutManager* text = m_engine ? m_engine->getTextLayoutManager() : nullptr) text->unbind();
        delete m_atlas;
        m_atlas = nullptr;
        m_render->getLayerManager()->commit();
        delete m_render;
        m_render = nullptr;
        m_width = m_height = 0;
        Brush2::BrushLog::d(kTag, "world::unbindWindow process 1");
        // Runs once more after the releases, while the context still exists; Gctx::destroy has to
        // stay behind it.
        rkit::frame(0, 0, 0, 0, false);
        Brush2::BrushLog::d(kTag, "world::unbindWindow process 2");
        Gctx::destroy();
        m_bind = false;
        m_window = nullptr;
        Brush2::BrushLog::d(kTag, "world::unbindWindow end");
    }

    void resize(int width, int height) override
    {
        if (!m_bind || width <= 0 || height <= 0) return;
        // Read from the window half directly, since getMainLayer would give the offscreen layer
        // while that target is selected.
        Layer* main = m_layers[LAYER_MAIN];
        if (main && main->getFrameSize().width == width && main->getFrameSize().height == height) {
            Brush2::BrushLog::d(kTag, "world::resize, but size is same, ignore");
            return;
        }
        Brush2::BrushLog::d(kTag, "world::resize:%d, %d", width, height);
        m_dirty = {};
        m_camera.setViewPort(static_cast<float>(width), static_cast<float>(height));
        m_width = width;
        m_height = height;
        // The offscreen layers are left alone, as their size is set by requestOffscreenLayerSize.
        // createLayers reads m_width and m_height, so the new size must already be stored.
        releaseLayers(false);
        createLayers(false);
        if (m_blurRes) m_blurRes->resize(width, height);
        m_render->getLayerManager()->commit();
        rkit::frame(0, 0, 0, 0, false);
        Gctx::reset(width, height);
    }

    // Turns a size into edges: 10, 20, 30, 40 reaches unionOf as 10, 20, 40, 60.
    void unionDirty(unsigned x, unsigned y, unsigned width, unsigned height) override
    {
        unionOf(m_dirty, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width),
                static_cast<int>(y + height));
    }
    void cleanDirty() override { m_dirty = {}; }
    // Reports dirty drawing as off, although unionDirty still gathers the rectangle and getDirty
    // returns it.
    bool enableDirty() override { return false; }
    geom::Rect getDirty() override { return m_dirty; }
    int getRenderTarget() override { return m_target; }
    int warmUp() override { return m_bind ? m_render->warmUp(m_width, m_height) : 0; }
    // An unbound world counts as quiet. The read-back, settled picture and atlas tests return
    // early; the table walks after them visit each entry and can only turn quiet to false.
    bool isQuiet() override
    {
        if (!m_bind) return true;
        const PickColorSystem* pick = m_render->getPickColorSystem();
        if (pick->pending() || pick->waiting()) return false;
        if (m_render->settledBusy()) return false;  // slices of the settled picture remain
        // Letters the full atlas refused (a frame that drew nothing else changes nothing on
        // screen) are baked by the next frame, which empties it first.
        if (m_atlas && m_atlas->isFull()) return false;
        bool quiet = true;
        m_db->getScriptTable()->foreach([&](uint32_t, ScriptComp* c) {
            // A script that is not a ScriptTimer counts as running, whatever it does. A stopped
            // timer, or a component without a script, does not.
            const auto* timer = dynamic_cast<const ScriptTimer*>(c->getScript());
            if (c->getScript() && (!timer || timer->isRunning())) quiet = false;
        });
        // A laser keeps its systems until its operation goes: only live particles, emission by
        // rate or a completion call owed keep drawing awake.
        m_db->getParticleSystemTable()->foreach([&](uint32_t, ParticleComp* c) {
            if (c->busy()) quiet = false;
        });
        // The engine steps every flipbook until it is deleted, a pass that does not loop
        // included (it starts again at its first frame).
        if (m_db->getFlipbookTable()->count() > 0) quiet = false;
        // A finished tween still owes its end call; a stopped one keeps endPending set but waits
        // for its owner's forward(), which asks for frames itself.
        m_db->getTweenTable()->foreach([&](uint32_t, anim::tween::TweenComp* c) {
            if (c->getState() == 1 || (c->getState() == 2 && c->endPending)) quiet = false;
        });
        return quiet;
    }

    // Needs only the tables, so it also answers while unbound; a component without a simulator
    // adds nothing.
    uint32_t liveParticles() override
    {
        uint32_t n = 0;
        m_db->getParticleSystemTable()->foreach([&](uint32_t, ParticleComp* c) {
            if (particle::Simulator* simulator = c->getSimulator()) n += simulator->size();
        });
        return n;
    }

    TextsShown textsShown() override
    {
        TextsShown shown;
        TextFeature* feature = nullptr;
        // Tries the ids from 0 up and stops at the first TextFeature or the first null, so feature
        // ids must run without gaps for it to be found.
        for (int id = 0; m_render && m_render->getFeature(id) && !feature; ++id)
            feature = dynamic_cast<TextFeature*>(m_render->getFeature(id));
        m_db->getTextTable()->foreach([&](uint32_t, TextComp* c) {
            if (!c->getVisible()) return;
            ++shown.texts;
            const B16String& text = c->getText().text;
            // Counts UTF-32 characters: a surrogate pair is one character here, while both of its
            // units enter the hash.
            shown.chars += TextLayoutManager::toUtf32(reinterpret_cast<const uint16_t*>(text.data()), text.size()).size();
            for (int i = 0; i < text.size(); ++i) {
                const uint32_t unit = static_cast<uint16_t>(text.data()[i]);
                // The low byte goes in first, whatever the machine's byte order: the unit 0x0041
                // is hashed as 0x41, then 0x00.
                for (uint32_t byte : {unit & 0xFFu, unit >> 8u}) shown.hash = (shown.hash ^ byte) * 16777619u;
            }
            // Glyphs can be counted only with the render system's text feature; unbound, glyphs
            // stays 0 while the other three values are still filled.
            if (feature && m_bind) shown.glyphs += feature->glyphsOf(*c);
        });
        return shown;
    }

private:
    static uint32_t byteSwap(uint32_t v)
    {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }

    // Serves pickColor and shotscreen, which differ only in the shot flag. While unbound, the
    // callback runs inside this call with status -1, so a caller must be ready for it before the
    // request returns.
    void request(int x, int y, int width, int height, PickColorCallback callback, LayerType type, bool shot)
    {
        if (!m_bind) {
            PickColorResult result;
            result.status = -1;
            if (callback) callback(result);
            return;
        }
        m_render->getPickColorSystem()->pickColor(this, x, y, width, height, std::move(callback), type, shot);
    }

    // The layers as drawn: a back layer that nothing was drawn into nor is read back holds only
    // the background colour, which the composition takes from a texel of it; a front layer
    // likewise holds only the settled picture, which the composition takes as it stands instead
    // of clearing the layer and copying the picture onto it. Without the composition (`mix`
    // false) every layer is made whole.
    void composeLayers(bool mix)
    {
        // The work is done once per beginFrame: whichever of renderFrame and frame comes first
        // does it, and the other finds m_composing false.
        if (!m_composing) return;
        m_composing = false;
        LayerManager* lm = m_render->getLayerManager();
        Layer* front = getFrontLayer();
        Layer* back = getBackLayer();
        PickColorSystem* pick = m_render->getPickColorSystem();
        Layer* picture = m_render->settledPicture();
        mix = mix && m_engine->isEnableBackLayer();
        // The front layer can be skipped only when the composition runs, a settled picture can
        // stand in for it, nothing was drawn into it and no read-back wants it. Otherwise the
        // picture is copied onto it, or it gets a plain clear when copySettled returns false.
        const bool frontWhole = !mix || !picture || LayerManager::drawnThisFrame(front) || pick->reads(front);
        const bool backWhole = !mix || LayerManager::drawnThisFrame(back) || pick->reads(back);
        // Onto a layer cleared to transparent the picture is an exact copy; the clear then goes
        // into the picture's view, where it costs no pass of its own.
        if (frontWhole && !m_render->copySettled(m_frameFront == 0 && m_frontClean != 0xFFFF))
            lm->cleanLayerAt(m_frontClean, front, m_frameFront, 1.0f, 0);
        if (backWhole) lm->cleanLayerAt(m_backClean, back, m_frameBackground, 1.0f, 0);
        // 0xFFFF stands for no reserved view, so a number from this frame is not used again in a
        // later one.
        m_frontClean = m_backClean = 0xFFFF;
        // Without mixing the work ends here, with both layers made whole above.
        if (!mix || !front || !back) return;
        const rkit::TextureHandle backTex =
            backWhole ? rkit::getTexture(back->getFrameBuffer(), 0) : lm->solidTexture(m_frameBackground);
        if (frontWhole) {
            lm->mixTextures(backTex, rkit::getTexture(front->getFrameBuffer(), 0), getMainLayer());
            return;
        }
        // The picture is larger than the window: the part the window shows.
        const geom::PointI at = m_render->settledPictureAt();
        float part[4];
        LayerManager::partOf(picture, front->getFrameSize(), at.x, at.y, part);
        lm->mixTextures(backTex, rkit::getTexture(picture->getFrameBuffer(), 0), getMainLayer(), part);
    }

    // Without a back layer the three window layers are all back-buffer layers, and composeLayers
    // does not mix them. Offscreen layers are made for a new binding but not for a resize.
    void createLayers(bool withOffscreen)
    {
        LayerManager* lm = m_render->getLayerManager();
        const auto w = static_cast<uint16_t>(m_width);
        const auto h = static_cast<uint16_t>(m_height);
        m_layers[LAYER_MAIN] = lm->newLayer(Layer::BACK_BUFFER, m_window, w, h, "Shadow");
        if (m_engine->isEnableBackLayer()) {
            m_layers[LAYER_BACK] = lm->newLayer(Layer::OFFSCREEN, m_window, w, h, "BackgroundLayer");
            m_layers[LAYER_FRONT] = lm->newLayer(Layer::OFFSCREEN, m_window, w, h, "FrontgroundLayer");
        } else {
            m_layers[LAYER_BACK] = lm->newLayer(Layer::BACK_BUFFER, m_window, w, h, "Shadow");
            m_layers[LAYER_FRONT] = lm->newLayer(Layer::BACK_BUFFER, m_window, w, h, "Shadow");
        }
        if (withOffscreen) {
            m_layers[3 + LAYER_MAIN] = lm->newLayer(Layer::OFFSCREEN, nullptr, w, h, "OffScreenLayer");
            m_layers[3 + LAYER_BACK] = lm->newLayer(Layer::OFFSCREEN, nullptr, w, h, "OffBackgroundLayer");
            m_layers[3 + LAYER_FRONT] = lm->newLayer(Layer::OFFSCREEN, nullptr, w, h, "OffFrontgroundLayer");
        }
        // After a resize only the window layers get a new projection; the offscreen ones keep what
        // setOffscreenLayerProject gave them.
        for (int i = 0; i < (withOffscreen ? 6 : 3); ++i) m_layers[i]->setProject(0, 0, m_width, m_height);
    }

    // Entries are nulled as they are released, so the getters return null instead of a released
    // layer.
    void releaseLayers(bool withOffscreen)
    {
        LayerManager* lm = m_render->getLayerManager();
        for (int i = 0; i < 3; ++i) {
            if (withOffscreen) {
                lm->releaseLayer(m_layers[3 + i]);
                m_layers[3 + i] = nullptr;
            }
            lm->releaseLayer(m_layers[i]);
            m_layers[i] = nullptr;
        }
    }

    bool m_bind = false;
    // Owned from construction to destruction, like the three systems below.
    DB* m_db = nullptr;
    ScriptSystem* m_scripts = nullptr;
    ParticleSimulateSystem* m_particles = nullptr;
    anim::AnimationSystem* m_animation = nullptr;
    // Not owned. This and m_textures keep their values after an unbinding, so a non-null pointer
    // does not mean that the world is bound.
    IEngine* m_engine = nullptr;
    // Owned while bound and null otherwise, as are m_render and m_blurRes.
    Atlas* m_atlas = nullptr;
    asset::TextureManager* m_textures = nullptr;
    void* m_window = nullptr;
    int m_width = 0, m_height = 0;
    MainCamera m_camera;
    uint32_t m_background = 0;
    // No method changes it, so the front layer clears to 0, which is what lets composeLayers move
    // that clear into the picture's view.
    uint32_t m_front = 0;
    // Window layers are at 0 to 2 and offscreen ones at 3 to 5, each group indexed by LayerType.
    Layer* m_layers[6] = {};
    // Also a factor in the index into m_layers, so the window must stay 0 and the offscreen target
    // 1.
    int m_target = SCREEN_WINDOW;
    bool m_showFps = true;
    RenderSystem* m_render = nullptr;
    uint16_t m_frontClean = 0xFFFF, m_backClean = 0xFFFF;  // views of this frame's clears
    bool m_composing = false;                                // between beginFrame and the composition
    uint32_t m_frameBackground = 0, m_frameFront = 0;
    videoeffect::BlurFboRes* m_blurRes = nullptr;
    geom::Rect m_dirty;
    // 1 and 3 set a flag of Gctx::init; 2 sets one of the render system and one of Gctx::frame.
    int m_mode = 0;
};

}  // namespace

// The caller owns the world; deleting it unbinds the window first.
World* World::newWorld()
{
    return new WorldImpl();
}

}  // namespace gfx
