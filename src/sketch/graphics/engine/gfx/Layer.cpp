/*
 * Keeps render targets with their view settings and draws full-target passes between them: clear,
 * copy, shift, affine map and the mix of back and front into main. A layer only stores its
 * settings; `bindView` writes them into a kit view and stamps the layer with the view id and frame
 * generation. The manager takes ids from `ViewCounter`, and since views run in id order, the order
 * of taking ids is the order of drawing. Released layers wait in a queue until `commit` deletes
 * them.
 */
#include "graphics/engine/gfx/Layer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "graphics/engine/asset/ShaderManager.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "icore/BrushLog.h"

namespace gfx {

Layer::Layer(Type type, void* nativeWindow, uint16_t width, uint16_t height, const char* name)
    : m_type(type), m_nativeWindow(nativeWindow), m_width(width), m_height(height), m_rect{0, 0, width, height}
{
    setName(name);
    // A BACK_BUFFER layer creates no frame buffer and keeps the default handle, which is why the
    // destructor tests the handle before destroying it.
    if (type == OFFSCREEN) {
        m_frameBuffer = rkit::createFrameBuffer(width, height, rkit::TextureFormat::RGBA8,
                                                rkit::SAMPLER_U_CLAMP | rkit::SAMPLER_V_CLAMP);
    } else if (type == NATIVE_WINDOW) {
        assert(nativeWindow != nullptr);
        m_frameBuffer = rkit::createFrameBuffer(nativeWindow, width, height);
    }
    setProject(0, 0, width, height);
}

Layer::~Layer()
{
    if (rkit::isValid(m_frameBuffer)) rkit::destroy(m_frameBuffer);
}

// The first two arguments are ignored. Bottom is passed as the height and top as 0, so y grows
// downwards in pixels: at 800 x 600, (0, 0) lands on clip (-1, 1) and (800, 600) on (1, -1).
void Layer::setProject(int, int, int width, int height)
{
    const glm::mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    std::memcpy(m_projection, glm::value_ptr(ortho), sizeof(m_projection));
    m_hasProjection = true;
}

// Each matrix is taken on its own: a null one leaves the earlier matrix in force rather than
// removing it.
void Layer::setViewProject(const float* view, const float* projection)
{
    if (view) {
        std::memcpy(m_view, view, sizeof(m_view));
        m_hasView = true;
    }
    if (projection) {
        std::memcpy(m_projection, projection, sizeof(m_projection));
        m_hasProjection = true;
    }
}

void Layer::setViewRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    m_rect[0] = x, m_rect[1] = y, m_rect[2] = width, m_rect[3] = height;
}

void Layer::setViewScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    m_scissor[0] = x, m_scissor[1] = y, m_scissor[2] = width, m_scissor[3] = height;
}

// Takes effect at the next `bindView` and stays set, so each later view bound to this layer
// carries the same clear unless the caller overrides it on the view.
void Layer::setViewClean(uint32_t rgba, float depth, uint8_t stencil)
{
    m_clearFlags = rkit::CLEAR_COLOR | rkit::CLEAR_DEPTH | rkit::CLEAR_STENCIL;
    m_clearRgba = rgba;
    m_clearDepth = depth;
    m_clearStencil = stencil;
}

void Layer::setName(const char* name)
{
    std::memset(m_name, 0, sizeof(m_name));
    // `strncpy` writes no terminator for a name of 127 characters or more; the zeroed extra byte
    // of `m_name` ends the string.
    if (name) std::strncpy(m_name, name, kNameLength);
}

// Settings reach the view only here. A change made to the layer afterwards does not touch a view
// already bound, which `shiftLayer` relies on for its temporary scissor.
void Layer::bindView(uint16_t viewId)
{
    rkit::setViewMode(viewId, rkit::ViewMode::Sequential);
    rkit::setViewRect(viewId, m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
    rkit::setViewScissor(viewId, m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
    rkit::setViewClear(viewId, m_clearFlags, m_clearRgba, m_clearDepth, m_clearStencil);
    rkit::setViewTransform(viewId, m_hasView ? m_view : nullptr, m_hasProjection ? m_projection : nullptr);
    rkit::setViewFrameBuffer(viewId, m_frameBuffer);
    lastView = viewId;
    // Ids start over at 0 in each frame, so `lastView` alone could be mistaken for a view of the
    // current frame.
    lastViewFrame = ViewCounter::instance().generation();
}

namespace {

// Field order and types must match the vertex layout built in the `LayerManager` constructor: two
// floats of position, then two of texture coordinates.
struct LayerPosUvVertex {
    float x, y, u, v;
};

}  // namespace

LayerManager::LayerManager(ShareContext* share, bool captureMode) : m_share(share)
{
    m_program = asset::loadProgram("vs_mix", captureMode ? "fs_mix_win7" : "fs_mix");
    m_copy = asset::loadProgram("vs_mix", "fs_copy");
    m_shift = asset::loadProgram("vs_mix", "fs_copy_shift");
    m_shiftBy = rkit::createUniform("u_shift", rkit::UniformType::Vec4);
    m_map = asset::loadProgram("vs_mix", "fs_copy_map");
    m_mapX = rkit::createUniform("u_mapX", rkit::UniformType::Vec4);
    m_mapY = rkit::createUniform("u_mapY", rkit::UniformType::Vec4);
    m_mapSize = rkit::createUniform("u_size", rkit::UniformType::Vec4);
    m_frontAt = rkit::createUniform("u_front", rkit::UniformType::Vec4);
    m_tex0 = rkit::createUniform("s_texColor0", rkit::UniformType::Sampler);
    m_tex1 = rkit::createUniform("s_texColor1", rkit::UniformType::Sampler);
    // Corners in clip space, with v = 0 along the top edge. The array is static because `makeRef`
    // is given its address, which must outlive this constructor.
    static const LayerPosUvVertex kQuad[4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
    rkit::VertexLayout layout;
    layout.begin()
        .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
        .add(rkit::Attrib::TexCoord0, 2, rkit::AttribType::Float)
        .end();
    m_quad = rkit::createVertexBuffer(rkit::makeRef(kQuad, sizeof(kQuad)), layout);
}

LayerManager::~LayerManager()
{
    // Deletes the layers still queued. The manager keeps no list of the layers it created, so one
    // never passed to `releaseLayer` remains the caller's to delete.
    commit();
    rkit::destroy(m_quad);
    // Created on the first `solidTexture` call, so it may not exist.
    if (rkit::isValid(m_solid)) rkit::destroy(m_solid);
    rkit::destroy(m_tex0);
    rkit::destroy(m_tex1);
    rkit::destroy(m_shiftBy);
    rkit::destroy(m_mapX);
    rkit::destroy(m_mapY);
    rkit::destroy(m_mapSize);
    rkit::destroy(m_frontAt);
    if (rkit::isValid(m_map)) rkit::destroy(m_map);
    if (rkit::isValid(m_shift)) rkit::destroy(m_shift);
    if (rkit::isValid(m_program)) rkit::destroy(m_program);
    if (rkit::isValid(m_copy)) rkit::destroy(m_copy);
}

Layer* LayerManager::newLayer(Layer::Type type, void* nativeWindow, uint16_t width, uint16_t height, const char* name)
{
    return new Layer(type, nativeWindow, width, height, name);
}

void LayerManager::releaseLayer(Layer* layer)
{
    if (!layer) return;
    // A layer queued twice would be deleted twice in `commit`.
    if (std::find(m_released.begin(), m_released.end(), layer) != m_released.end()) return;
    m_released.push_back(layer);
}

// Until this runs, a released layer's pointer and frame buffer remain valid, so views already
// bound to it can still be rendered. Afterwards no pointer to it may be used.
void LayerManager::commit()
{
    for (Layer* layer : m_released) delete layer;
    m_released.clear();
}

uint16_t LayerManager::allocViewid(Layer* layer)
{
    if (!layer) return 0xFFFF;
    ViewCounter& counter = ViewCounter::instance();
    uint16_t id = counter.req();
    if (id == 0xFFFF) {
        // Warns once per frame, however many allocations overflow. The initial 0xFFFFFFFF differs
        // from generation 0, so an overflow in the very first frame is logged too.
        if (m_overflowLogged != counter.generation()) {
            m_overflowLogged = counter.generation();
            Brush2::BrushLog::w("Engine", "view ids used up in this frame; draws share the layers' last views");
        }
        // Views run in id order: the layer's own last view keeps its draws before later views.
        id = layer->lastViewFrame == counter.generation() && layer->lastView != 0xFFFF
                 ? layer->lastView
                 : static_cast<uint16_t>(rkit::kMaxViews - 1);
    }
    layer->bindView(id);
    return id;
}

uint16_t LayerManager::cleanLayer(Layer* layer, uint32_t rgba, float depth, uint8_t stencil)
{
    if (!layer) return 0xFFFF;
    // Takes a plain id rather than calling `allocViewid`, whose fallback can return a view that
    // already holds draws.
    const uint16_t id = reserveView();
    cleanLayerAt(id, layer, rgba, depth, stencil);
    return id;
}

void LayerManager::mixLayer(Layer* back, Layer* front, Layer* main)
{
    if (!back || !front || !main) return;
    mixTextures(rkit::getTexture(back->getFrameBuffer(), 0), rkit::getTexture(front->getFrameBuffer(), 0), main);
}

// Example: for a 500 x 400 part at (100, 50) of a 1000 x 800 layer, the scale is 0.5, 0.5 and the
// offset 0.1, 0.4375, the latter from (800 - 400 - 50) / 800. `from` must not have a zero side,
// since both sides are divisors.
void LayerManager::partOf(const Layer* from, geom::SizeI to, int x, int y, float out[4])
{
    const geom::SizeI size = from->getFrameSize();
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    // Texture rows run bottom up: the part's first row lies above what is below it.
    out[0] = static_cast<float>(to.width) / w;
    out[1] = static_cast<float>(to.height) / h;
    out[2] = static_cast<float>(x) / w;
    out[3] = static_cast<float>(size.height - to.height - y) / h;
}

void LayerManager::mixTextures(rkit::TextureHandle backTex, rkit::TextureHandle frontTex, Layer* main,
                               const float* frontAt)
{
    if (!main || !rkit::isValid(m_program)) return;
    static const float kWhole[4] = {1, 1, 0, 0};
    rkit::setUniform(m_frontAt, frontAt ? frontAt : kWhole);
    // No blending, so the program's output replaces what main held. That also makes the strip
    // harmless here: a half covered twice receives the same pixels again.
    rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A | rkit::STATE_PT_TRISTRIP);
    rkit::setTexture(0, m_tex0, backTex);
    rkit::setTexture(1, m_tex1, frontTex);
    rkit::setVertexBuffer(0, m_quad);
    rkit::setIndexBuffer(m_share->sharedIndexBuffer().handle, 0, 6);
    const uint16_t id = allocViewid(main);
    if (id == 0xFFFF) {
        // Drops the state, textures and buffers set above, which would otherwise carry over into
        // the next submitted draw.
        rkit::discard();
        return;
    }
    rkit::submit(id, m_program, 0);
}

// One texture serves all calls: another colour is written into it in place, so the handle stays
// the same and handles returned earlier show the new colour too. 0xFF8000FF becomes the bytes FF
// 80 00 FF.
rkit::TextureHandle LayerManager::solidTexture(uint32_t rgba)
{
    // The bytes a clear to this colour leaves in a layer (the colour is read as R G B A from the top).
    const uint8_t texel[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                              static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    if (!rkit::isValid(m_solid)) {
        m_solid = rkit::createTexture2D(1, 1, false, 1, rkit::TextureFormat::RGBA8,
                                        rkit::SAMPLER_U_CLAMP | rkit::SAMPLER_V_CLAMP, rkit::copy(texel, 4));
        m_solidRgba = rgba;
    } else if (rgba != m_solidRgba) {
        rkit::updateTexture2D(m_solid, 0, 0, 1, 1, rkit::copy(texel, 4));
        m_solidRgba = rgba;
    }
    return m_solid;
}

void LayerManager::copyLayer(Layer* from, Layer* to, int x, int y)
{
    copyLayerAt(to ? allocViewid(to) : 0xFFFF, from, to, false, x, y);
}

// The result is `from` + `to` * (1 - `from` alpha). Where `to` is zero the second term vanishes,
// which is what makes a copy onto a transparent layer exact.
void LayerManager::copyLayerAt(uint16_t view, Layer* from, Layer* to, bool clean, int x, int y)
{
    if (view == 0xFFFF || !from || !to || !rkit::isValid(m_copy)) return;
    // The frame buffers' rows run bottom up, as gl_FragCoord does.
    const int below = from->getFrameSize().height - to->getFrameSize().height - y;
    const float shift[4] = {static_cast<float>(-x), static_cast<float>(-below), 0, 0};
    rkit::setUniform(m_shiftBy, shift);
    to->bindView(view);
    // Must follow `bindView`, which writes the layer's own clear settings into the view. Without
    // `clean` those settings stay in force.
    if (clean) rkit::setViewClear(view, rkit::CLEAR_COLOR | rkit::CLEAR_DEPTH | rkit::CLEAR_STENCIL, 0, 1.0f, 0);
    // Two triangles of the quad's six indices: a strip of them would blend one half twice.
    rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A |
                   rkit::stateBlend(rkit::BLEND_ONE, rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE,
                                    rkit::BLEND_INV_SRC_ALPHA));
    rkit::setTexture(0, m_tex0, rkit::getTexture(from->getFrameBuffer(), 0), rkit::SAMPLER_POINT);
    rkit::setVertexBuffer(0, m_quad);
    rkit::setIndexBuffer(m_share->sharedIndexBuffer().handle, 0, 6);
    rkit::submit(view, m_copy, 0);
}

void LayerManager::shiftLayer(Layer* from, Layer* to, int dx, int dy)
{
    if (!from || !to || !rkit::isValid(m_shift)) return;
    const geom::SizeI size = to->getFrameSize();
    // The part of `to` that the moved picture still covers. For 100 x 80 moved by (10, -5) it runs
    // from (10, 0) to (100, 75). A move by a full side or more leaves nothing and returns before a
    // view id is spent.
    const int left = std::max(0, dx), top = std::max(0, dy);
    const int right = std::min(size.width, size.width + dx), bottom = std::min(size.height, size.height + dy);
    if (right <= left || bottom <= top) return;
    // Texels fetched from outside `from` are undefined: the view's scissor keeps to the moved layer.
    to->setViewScissor(static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right - left),
                       static_cast<uint16_t>(bottom - top));
    const uint16_t view = allocViewid(to);
    // The view has its scissor by now; the layer goes back to all zeros, its initial state, so
    // that later views on it are not cut to this part. A scissor set on the layer before this call
    // is not kept.
    to->setViewScissor(0, 0, 0, 0);
    if (view == 0xFFFF) return;
    // Removes any clear the layer's settings brought along, since the pixels outside the moved
    // part must survive.
    rkit::setViewClear(view, 0);
    rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A);
    rkit::setTexture(0, m_tex0, rkit::getTexture(from->getFrameBuffer(), 0), rkit::SAMPLER_POINT);
    // The frame buffer's rows run bottom up, as gl_FragCoord does.
    const float shift[4] = {static_cast<float>(dx), static_cast<float>(-dy), 0, 0};
    rkit::setUniform(m_shiftBy, shift);
    rkit::setVertexBuffer(0, m_quad);
    rkit::setIndexBuffer(m_share->sharedIndexBuffer().handle, 0, 6);
    rkit::submit(view, m_shift, 0);
}

void LayerManager::mapLayer(Layer* from, Layer* to, const float x[3], const float y[3])
{
    if (!from || !to || !rkit::isValid(m_map)) return;
    const uint16_t view = allocViewid(to);
    if (view == 0xFFFF) return;
    rkit::setViewClear(view, rkit::CLEAR_COLOR, 0, 1.0f, 0);
    rkit::setState(rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A);
    rkit::setTexture(0, m_tex0, rkit::getTexture(from->getFrameBuffer(), 0), rkit::SAMPLER_U_CLAMP | rkit::SAMPLER_V_CLAMP);
    // The frame buffers' rows run bottom up, as gl_FragCoord does: the map turned to them.
    const geom::SizeI size = from->getFrameSize();
    const float h = static_cast<float>(to->getFrameSize().height), hf = static_cast<float>(size.height);
    // With rows counted from below, a top-down y is h - row. Putting that into the caller's map
    // flips the sign of x[1] and adds x[1] * h to the constant.
    const float mapX[4] = {x[0], -x[1], x[1] * h + x[2], 0};
    // Here the result is turned as well, by subtracting it from the height of `from`. For an
    // identity map with heights 600 and 800 this gives {0, 1, 200}: the bottom row of `to` reads
    // row 200 from below, which is 600 from the top in both.
    const float mapY[4] = {-y[0], y[1], hf - y[1] * h - y[2], 0};
    const float extent[4] = {static_cast<float>(size.width), hf, 0, 0};
    rkit::setUniform(m_mapX, mapX);
    rkit::setUniform(m_mapY, mapY);
    rkit::setUniform(m_mapSize, extent);
    rkit::setVertexBuffer(0, m_quad);
    rkit::setIndexBuffer(m_share->sharedIndexBuffer().handle, 0, 6);
    rkit::submit(view, m_map, 0);
}

// Only describes draws and submits nothing. Program, state, vertex layout and samplers repeat
// those of `copyLayerAt`, `shiftLayer`, `mapLayer` and `mixTextures`, so a change to one of them
// has to be made here too, or the warm-up prepares a different draw.
std::vector<rkit::WarmDraw> LayerManager::warmDraws(int width, int height) const
{
    // Stand-ins of a layer's texture: a driver may build another variant for a texture whose
    // sides are powers of two, so theirs are when the layer's are.
    auto isPow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    rkit::WarmTexture layer;
    // Each side is judged separately: a 1024 x 600 layer gets a 2 x 3 texture.
    layer.width = isPow2(width) ? 2 : 3;
    layer.height = isPow2(height) ? 2 : 3;
    layer.flags = rkit::SAMPLER_U_CLAMP | rkit::SAMPLER_V_CLAMP;
    rkit::WarmTexture solid = layer;
    solid.width = solid.height = 1;
    const rkit::IndexBufferHandle indices = m_share->sharedIndexBuffer().handle;
    auto quad = [&](rkit::ProgramHandle program, uint64_t state,
                    std::initializer_list<rkit::WarmTexture> textures) {
        rkit::WarmDraw d;
        d.program = program;
        d.state = state;
        d.layout.begin()
            .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
            .add(rkit::Attrib::TexCoord0, 2, rkit::AttribType::Float)
            .end();
        d.indices = indices;
        // The position in the list is the texture slot, so textures must come in the order the
        // real draw binds them.
        for (const rkit::WarmTexture& t : textures) d.textures[d.numTextures++] = t;
        return d;
    };
    // Takes the texture by value, so the same `layer` description can serve both samplers of the
    // mix.
    auto on = [](rkit::WarmTexture t, rkit::UniformHandle sampler) {
        t.sampler = sampler;
        return t;
    };
    const uint64_t write = rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A;
    using rkit::BLEND_INV_SRC_ALPHA, rkit::BLEND_ONE;
    const uint64_t over =
        write | rkit::stateBlend(BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_ONE, BLEND_INV_SRC_ALPHA);
    // Draws whose program is not valid are left out, so the list can be shorter than the five
    // described.
    std::vector<rkit::WarmDraw> draws;
    for (const rkit::WarmDraw& d :
         {quad(m_copy, over, {on(layer, m_tex0)}), quad(m_shift, write, {on(layer, m_tex0)}),
          quad(m_map, write, {on(layer, m_tex0)}),
          quad(m_program, write | rkit::STATE_PT_TRISTRIP, {on(solid, m_tex0), on(layer, m_tex1)}),
          quad(m_program, write | rkit::STATE_PT_TRISTRIP, {on(layer, m_tex0), on(layer, m_tex1)})})
        if (rkit::isValid(d.program)) draws.push_back(d);
    return draws;
}

// Binds no layer. The id counts against the frame's limit even if it is never filled, and a 0xFFFF
// can be passed on as it is, because `cleanLayerAt` and `copyLayerAt` ignore it.
uint16_t LayerManager::reserveView()
{
    return ViewCounter::instance().req();
}

void LayerManager::cleanLayerAt(uint16_t view, Layer* layer, uint32_t rgba, float depth, uint8_t stencil)
{
    if (view == 0xFFFF || !layer) return;
    layer->bindView(view);
    // Overrides the clear just written by `bindView` for this view alone; the layer's stored
    // settings stay unchanged.
    rkit::setViewClear(view, rkit::CLEAR_COLOR | rkit::CLEAR_DEPTH | rkit::CLEAR_STENCIL, rgba, depth, stencil);
    // Nothing is drawn into this view, so it has to be touched for its clear to run.
    rkit::touch(view);
}

// A clear counts as drawing, since it binds the layer as well. The test for 0xFFFF is needed
// because a new layer's `lastViewFrame` of 0 equals the counter's first generation.
bool LayerManager::drawnThisFrame(const Layer* layer)
{
    return layer && layer->lastView != 0xFFFF && layer->lastViewFrame == ViewCounter::instance().generation();
}

}  // namespace gfx
