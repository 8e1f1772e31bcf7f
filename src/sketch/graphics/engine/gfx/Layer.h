#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/rkit/rkit.h"
#include "graphics/world/Geometry.h"

namespace gfx {

class ShareContext;

// One render target with the kit view settings for drawing into it.
class Layer {
public:
    enum Type : int { OFFSCREEN = 0, NATIVE_WINDOW = 1, BACK_BUFFER = 2 };
    static constexpr int kNameLength = 127;

    Layer(Type type, void* nativeWindow, uint16_t width, uint16_t height, const char* name);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    void setProject(int x, int y, int width, int height);
    void setViewProject(const float* view, const float* projection);
    void setViewRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void setViewScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void setViewClean(uint32_t rgba, float depth, uint8_t stencil);
    void setName(const char* name);
    const char* getName() const { return m_name; }
    rkit::FrameBufferHandle getFrameBuffer() const { return m_frameBuffer; }
    geom::SizeI getFrameSize() const { return {m_width, m_height}; }
    Type getType() const { return m_type; }
    void bindView(uint16_t viewId);
    const float* projection() const { return m_projection; }

    // The view this layer was last bound to, and in which frame.
    uint16_t lastView = 0xFFFF;
    uint32_t lastViewFrame = 0;

private:
    Type m_type;
    char m_name[kNameLength + 1] = {};
    bool m_hasView = false, m_hasProjection = false;
    float m_view[16] = {};
    float m_projection[16] = {};
    void* m_nativeWindow;
    rkit::FrameBufferHandle m_frameBuffer;
    uint16_t m_width, m_height;
    uint16_t m_rect[4];
    uint16_t m_scissor[4] = {0, 0, 0, 0};
    uint16_t m_clearFlags = 0;
    uint32_t m_clearRgba = 0;
    uint8_t m_clearStencil = 0;
    float m_clearDepth = 0;
};

// Creates and releases layers, hands each drawing a view, clears layers and composes back and
// front into main.
class LayerManager {
public:
    LayerManager(ShareContext* share, bool captureMode);
    ~LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    Layer* newLayer(Layer::Type type, void* nativeWindow, uint16_t width, uint16_t height, const char* name);
    void releaseLayer(Layer* layer);
    void commit();
    // A fresh view for the layer; once the frame's 256 ids are used, the layer's last view of this
    // frame (or the last id, bound to it) so that nothing drawn is lost. 0xFFFF only without a layer.
    uint16_t allocViewid(Layer* layer);
    // 0xFFFF, and nothing cleared, once the frame's ids are used.
    uint16_t cleanLayer(Layer* layer, uint32_t rgba, float depth, uint8_t stencil);
    void mixLayer(Layer* back, Layer* front, Layer* main);
    // `mixLayer` of textures: back and front of the main layer's size, or 1 x 1; `frontAt`
    // (`partOf`) the part of a larger front that the main layer shows.
    void mixTextures(rkit::TextureHandle back, rkit::TextureHandle front, Layer* main, const float* frontAt = nullptr);
    // Where `to`'s size of `from` lies at texel (x, y) of it (top-down), as texture coordinates
    // (scale x, y, offset x, y) for `mixTextures`.
    static void partOf(const Layer* from, geom::SizeI to, int x, int y, float out[4]);
    // Draws `from` over `to` (premultiplied, texel for texel: `to`'s top-left texel from `from`'s
    // texel (x, y), top-down, `from` of `to`'s size or larger). Onto a layer cleared to
    // transparent it is an exact copy.
    void copyLayer(Layer* from, Layer* to, int x = 0, int y = 0);
    // A view taken now and filled later (`cleanLayerAt`, `copyLayerAt`): views run in id order,
    // so what goes into it still runs before everything drawn after it was taken. 0xFFFF once the
    // frame's ids are used.
    uint16_t reserveView();
    void cleanLayerAt(uint16_t view, Layer* layer, uint32_t rgba, float depth, uint8_t stencil);
    // `clean`: `to` is cleared to transparent in that view first (one pass over the target where
    // a clear of its own would be another).
    void copyLayerAt(uint16_t view, Layer* from, Layer* to, bool clean = false, int x = 0, int y = 0);
    // Copies `from` into `to` (of one size) moved by whole pixels (x right, y down), texel for
    // texel; only where the moved layer lies is written, the rest of `to` is left as it was.
    void shiftLayer(Layer* from, Layer* to, int dx, int dy);
    // `to` cleared and drawn from `from` seen through an affine map of pixels (top-down, a
    // pixel's corner at whole coordinates): `to`'s point p shows `from`'s point (x . p + x[2],
    // y . p + y[2]), filtered linearly; what falls outside `from` stays transparent.
    void mapLayer(Layer* from, Layer* to, const float x[3], const float y[3]);
    // Whether anything was given a view on the layer in this frame.
    static bool drawnThisFrame(const Layer* layer);
    // A 1 x 1 texture of the colour (as `cleanLayer` takes it), for a composition whose back layer
    // would hold nothing but that colour.
    rkit::TextureHandle solidTexture(uint32_t rgba);
    void resetView() {}
    // Warm-up draws (rkit::warmUp) of the copy, the moved copy, the mapped copy and the
    // composition of layers of this size (and of the 1 x 1 background texture).
    std::vector<rkit::WarmDraw> warmDraws(int width, int height) const;
    size_t pendingReleases() const { return m_released.size(); }

private:
    std::vector<Layer*> m_released;
    ShareContext* m_share;
    rkit::ProgramHandle m_program;
    rkit::ProgramHandle m_copy;
    rkit::ProgramHandle m_shift;
    rkit::UniformHandle m_shiftBy;
    rkit::ProgramHandle m_map;
    rkit::UniformHandle m_mapX, m_mapY, m_mapSize;
    rkit::UniformHandle m_frontAt;
    rkit::UniformHandle m_tex0, m_tex1;
    rkit::VertexBufferHandle m_quad;
    rkit::TextureHandle m_solid;
    uint32_t m_solidRgba = 0;
    uint32_t m_overflowLogged = 0xFFFFFFFF;
};

}  // namespace gfx
