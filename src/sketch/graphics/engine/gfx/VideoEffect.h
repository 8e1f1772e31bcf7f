/*
 * Declares the two halves of the blur: BlurFboRes holds the layers and quad for one size, and
 * GaussianBlur holds the programs and uniforms that work on them. One GaussianBlur can therefore
 * serve several BlurFboRes objects. Layers come from a LayerManager that neither class owns, so it
 * must outlive both.
 */
#pragma once

#include <cstdint>

#include "graphics/rkit/rkit.h"
#include "graphics/world/Geometry.h"

namespace gfx {

class Layer;
class LayerManager;
class ShareContext;
class VideoEffectComp;

namespace videoeffect {

// The field order is the vertex format: the layout built in the GaussianBlur constructor describes
// these 16 bytes.
struct PosUvVertex {
    float x, y, u, v;
    void set(float px, float py, float pu, float pv) { x = px, y = py, u = pu, v = pv; }
};

// The blur's three full-size off-screen layers of one world and their quad.
class BlurFboRes {
public:
    BlurFboRes() = default;
    ~BlurFboRes() { destroy(); }
    // A copy would release the same layers and destroy the same vertex buffer a second time.
    BlurFboRes(const BlurFboRes&) = delete;
    BlurFboRes& operator=(const BlurFboRes&) = delete;
    void init(LayerManager* layers, rkit::IndexBufferHandle index, const rkit::VertexLayout& layout, int width,
              int height);
    // New layers of the new size; the old ones are released.
    void resize(int width, int height);
    void setViewSize(int width, int height);
    void destroy();
    // Null before init, after destroy, or when init got no layer manager; pass skips a null layer.
    Layer* scene() const { return m_layers[0]; }
    Layer* glow0() const { return m_layers[1]; }
    Layer* glow1() const { return m_layers[2]; }
    rkit::DynamicVertexBufferHandle vertexBuffer() const { return m_vertices; }
    rkit::IndexBufferHandle indexBuffer() const { return m_index; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void createLayers(Layer** out);
    LayerManager* m_manager = nullptr;
    PosUvVertex m_quad[4] = {};
    int m_width = 0, m_height = 0;
    Layer* m_layers[3] = {};
    rkit::DynamicVertexBufferHandle m_vertices;
    // Borrowed: its owner must outlive the drawing done with it.
    rkit::IndexBufferHandle m_index;
};

// Two separable Gaussian passes (x, then y) and a premultiplied composite.
class GaussianBlur {
public:
    GaussianBlur(LayerManager* layers, ShareContext* share);
    ~GaussianBlur();
    GaussianBlur(const GaussianBlur&) = delete;
    GaussianBlur& operator=(const GaussianBlur&) = delete;
    BlurFboRes* allocBlurRes(int width, int height);
    void blurScene(const VideoEffectComp* effect, BlurFboRes* res, const geom::Rect& scissor);
    void mixToLayer(Layer* layer, BlurFboRes* res, const geom::Rect& scissor);

private:
    void pass(Layer* source, Layer* target, BlurFboRes* res, const float* params, const float* direction,
              const geom::Rect& scissor, rkit::ProgramHandle program, uint64_t state);
    rkit::ProgramHandle m_blur, m_blit;
    rkit::UniformHandle m_params, m_direction, m_texColor;
    LayerManager* m_layers;
    rkit::VertexLayout m_layout;
    ShareContext* m_share;
};

}  // namespace videoeffect
}  // namespace gfx
