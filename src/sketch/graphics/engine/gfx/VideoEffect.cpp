/*
 * Blurs an off-screen scene layer and blends the result onto another layer. allocBlurRes makes the
 * three layers and the quad; blurScene then runs scene to glow0 along x and glow0 to glow1 along
 * y, and mixToLayer draws glow1 onto the target. The three steps share pass, which draws one
 * full-size quad with the given program and state. The scene must be drawn before blurScene, and
 * mixToLayer reads what blurScene left in glow1.
 */
#include "graphics/engine/gfx/VideoEffect.h"

#include "graphics/engine/asset/ShaderManager.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/ShareContext.h"

namespace gfx::videoeffect {

namespace {
const char* const kNames[3] = {"scene1_blur", "glow0", "glow1"};
}

void BlurFboRes::init(LayerManager* layers, rkit::IndexBufferHandle index, const rkit::VertexLayout& layout,
                      int width, int height)
{
    m_manager = layers;
    m_index = index;
    m_vertices = rkit::createDynamicVertexBuffer(4, layout);
    m_width = width;
    m_height = height;
    // createLayers reads m_width and m_height, so both are set before it runs.
    createLayers(m_layers);
    setViewSize(width, height);
}

void BlurFboRes::createLayers(Layer** out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = m_manager ? m_manager->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(m_width),
                                                 static_cast<uint16_t>(m_height), kNames[i])
                           : nullptr;
}

void BlurFboRes::resize(int width, int height)
{
    // A size of zero or less, or a call before init, keeps the current layers.
    if (!m_manager || width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    Layer* fresh[3];
    createLayers(fresh);
    for (int i = 0; i < 3; ++i) {
        m_manager->releaseLayer(m_layers[i]);
        m_layers[i] = fresh[i];
    }
    setViewSize(width, height);
}

// Fits the quad, projection and view rectangle to the size. It does not store the size, so
// blurScene still takes its steps from what init or resize stored.
void BlurFboRes::setViewSize(int width, int height)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const bool d3d = false;  // the kit renders through OpenGL
    // OpenGL texture rows start at the bottom, so the vertices at y = h get v = 0 and those at y =
    // 0 get v = 1.
    const float a = d3d ? 1.0f : 0.0f, b = d3d ? 0.0f : 1.0f;
    m_quad[0].set(0, h, 0, a);
    m_quad[1].set(w, h, 1, a);
    m_quad[2].set(w, 0, 1, b);
    m_quad[3].set(0, 0, 0, b);
    if (rkit::isValid(m_vertices)) rkit::update(m_vertices, 0, rkit::makeRef(m_quad, sizeof(m_quad)));
    for (Layer* l : m_layers) {
        if (!l) continue;
        l->setProject(0, 0, width, height);
        l->setViewRect(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        l->setViewClean(0, 0.0f, 0);
    }
}

void BlurFboRes::destroy()
{
    // The index buffer is borrowed from the ShareContext, so it is not destroyed here.
    if (rkit::isValid(m_vertices)) rkit::destroy(m_vertices);
    m_vertices = {};
    for (Layer*& l : m_layers) {
        if (l && m_manager) m_manager->releaseLayer(l);
        // Nulled so that the destructor's own call does not release the layer twice.
        l = nullptr;
    }
}

GaussianBlur::GaussianBlur(LayerManager* layers, ShareContext* share) : m_layers(layers), m_share(share)
{
    // Must match PosUvVertex: two position floats, then two texture floats.
    m_layout.begin()
        .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
        .add(rkit::Attrib::TexCoord0, 2, rkit::AttribType::Float)
        .end();
    m_blur = asset::loadProgram("vs_blur", "fs_blur");
    m_blit = asset::loadProgram("vs_blit", "fs_blit");
    m_texColor = rkit::createUniform("s_texColor", rkit::UniformType::Sampler);
    m_params = rkit::createUniform("u_params", rkit::UniformType::Vec4);
    m_direction = rkit::createUniform("u_direction", rkit::UniformType::Vec4);
}

GaussianBlur::~GaussianBlur()
{
    rkit::destroy(m_texColor);
    rkit::destroy(m_params);
    rkit::destroy(m_direction);
    if (rkit::isValid(m_blur)) rkit::destroy(m_blur);
    if (rkit::isValid(m_blit)) rkit::destroy(m_blit);
}

// The caller owns the result and must delete it; this class keeps no record of it.
BlurFboRes* GaussianBlur::allocBlurRes(int width, int height)
{
    auto* res = new BlurFboRes();
    res->init(m_layers, m_share ? m_share->sharedIndexBuffer().handle : rkit::IndexBufferHandle{}, m_layout, width,
              height);
    return res;
}

void GaussianBlur::pass(Layer* source, Layer* target, BlurFboRes* res, const float* params, const float* direction,
                        const geom::Rect& scissor, rkit::ProgramHandle program, uint64_t state)
{
    // Both checks come before any binding, so a skipped pass leaves nothing set for the next
    // submit.
    if (!source || !target) return;
    const uint16_t view = m_layers->allocViewid(target);
    if (view == 0xFFFF) return;
    rkit::setTexture(0, m_texColor, rkit::getTexture(source->getFrameBuffer(), 0));
    rkit::setVertexBuffer(0, res->vertexBuffer(), 0, 4);
    // Six indices make the two triangles of one quad.
    rkit::setIndexBuffer(res->indexBuffer(), 0, 6);
    rkit::setState(state);
    if (params) rkit::setUniform(m_params, params);
    if (direction) rkit::setUniform(m_direction, direction);
    // An empty rectangle sets no scissor. Left 10 and right 110 give a width of 100.
    if (scissor.right > scissor.left && scissor.bottom > scissor.top)
        rkit::setViewScissor(view, static_cast<uint16_t>(scissor.left), static_cast<uint16_t>(scissor.top),
                             static_cast<uint16_t>(scissor.right - scissor.left),
                             static_cast<uint16_t>(scissor.bottom - scissor.top));
    rkit::submit(view, program);
}

void GaussianBlur::blurScene(const VideoEffectComp* effect, BlurFboRes* res, const geom::Rect& scissor)
{
    if (!effect || !res) return;
    const float w = static_cast<float>(res->width()), h = static_cast<float>(res->height());
    // The third value is one texel along the blurred axis: for 200 by 100 it is 0.005 in the first
    // pass and 0.01 in the second.
    float params[4] = {effect->strength, static_cast<float>(effect->taps), w > 0 ? 1.0f / w : 0.0f, 0};
    const float first[4] = {1, 0, 0.1f * w, 0.1f * h};
    const float second[4] = {0, 1, 0.1f * w, 0.1f * h};
    // No blending, so a pass overwrites its target instead of adding to the last frame's blur.
    const uint64_t state = rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A;
    pass(res->scene(), res->glow0(), res, params, first, scissor, m_blur, state);
    params[2] = h > 0 ? 1.0f / h : 0.0f;
    pass(res->glow0(), res->glow1(), res, params, second, scissor, m_blur, state);
}

void GaussianBlur::mixToLayer(Layer* layer, BlurFboRes* res, const geom::Rect& scissor)
{
    if (!res) return;
    // Colour is already multiplied by alpha: source 0.25 with alpha 0.5 over 0.8 gives 0.25 + 0.8
    // * 0.5 = 0.65.
    const uint64_t state = rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A |
                           rkit::stateBlend(rkit::BLEND_ONE, rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE,
                                            rkit::BLEND_INV_SRC_ALPHA);
    pass(res->glow1(), layer, res, nullptr, nullptr, scissor, m_blit, state);
}

}  // namespace gfx::videoeffect
