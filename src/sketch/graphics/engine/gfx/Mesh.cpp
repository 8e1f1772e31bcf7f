/*
 * Turns draw records into kit draw calls. MeshRenderFeature looks up the component tables at the
 * start of a frame, adds visible components to the view as sortable objects, and later builds a
 * Mesh from each for the render system. MeshRender takes such records: drawNormal and drawBlur
 * both go through submit, which obtains a view, sets the kit's state and picks the program. World
 * and layer manager must be set before a draw, or nothing is submitted.
 */
#include "graphics/engine/gfx/Mesh.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "graphics/engine/asset/ShaderManager.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/VideoEffect.h"
#include "graphics/engine/gfx/World.h"

namespace gfx {

void Mesh::reset()
{
    vertexBuffer = indexBuffer = texture = 0xFFFF;
    type = 0;
    layer = LAYER_MAIN;
    firstVertex = vertexCount = firstIndex = indexCount = 0;
    depth = 0;
    blend = BLEND_ALPHA;
    // An inverted rectangle, so the first union by min takes the new left and top. It also counts
    // as empty in the right > left tests.
    bound = {INT_MAX, INT_MAX, 0, 0};
    untextured = false;
}

// Gives only the blend bits; callers add the colour and alpha write bits. Mode 0 adds none. Mode 5
// multiplies: source 0.5 over destination 0.4 gives 0.5 * 0.4 + 0 = 0.2.
uint64_t getBlendMode(int blend)
{
    using namespace rkit;
    switch (blend) {
    case 0: return 0;
    case 1: return stateBlend(BLEND_ONE, BLEND_ONE, BLEND_ONE, BLEND_ONE);
    case 3: return stateBlend(BLEND_ONE, BLEND_ONE, BLEND_ONE, BLEND_ONE) | STATE_BLEND_EQ_MIN;
    case 4: return stateBlend(BLEND_ONE, BLEND_ONE, BLEND_ONE, BLEND_ONE) | STATE_BLEND_EQ_MAX;
    case 5: return stateBlend(BLEND_DST_COLOR, BLEND_ZERO, BLEND_DST_COLOR, BLEND_ZERO);
    case 6:
    case 13:
    // Source factor one takes the colour as already multiplied by its alpha; the default case
    // multiplies it here instead.
    case 14: return stateBlend(BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_ONE, BLEND_INV_SRC_ALPHA);
    case 7: return stateBlend(BLEND_ONE, BLEND_INV_SRC_COLOR, BLEND_ONE, BLEND_INV_SRC_COLOR);
    case 8:
        return stateBlend(BLEND_DST_COLOR, BLEND_INV_DST_COLOR, BLEND_DST_COLOR, BLEND_INV_DST_COLOR) |
               STATE_BLEND_EQ_SUB;
    case 9: return stateBlend(BLEND_ONE, BLEND_ZERO, BLEND_ONE, BLEND_ZERO);
    case 10: return stateBlend(BLEND_INV_DST_ALPHA, BLEND_ONE, BLEND_INV_DST_ALPHA, BLEND_ONE);
    case 11: return stateBlend(BLEND_ONE, BLEND_ZERO, BLEND_ONE, BLEND_ZERO) | STATE_BLEND_EQ_MAX;
    // Colour blends by source alpha, while the factors zero and one for alpha leave the
    // destination's alpha as it was.
    case 12: return stateBlend(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_ZERO, BLEND_ONE);
    default: return stateBlend(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    }
}

VideoEffectTable* newVideoEffectTable(uint16_t capacity)
{
    return new VideoEffectTable(capacity);
}

void MeshComp::reset()
{
    DrawComp::reset();
    vertexBuffer = indexBuffer = 0xFFFF;
    firstVertex = vertexCount = firstIndex = indexCount = 0;
    // The texture pointer is only dropped, not deleted: the component does not own it.
    m_tex2d = nullptr;
}

MeshTable* newMeshTable(uint16_t capacity)
{
    return new MeshTable(capacity);
}

rkit::VertexLayout MeshRender::makeLayout()
{
    rkit::VertexLayout layout;
    // The order and sizes must match PosTexColorVertex: 8 bytes of position, 8 of texture
    // coordinates and 4 of colour make its 20.
    layout.begin()
        .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
        .add(rkit::Attrib::TexCoord0, 2, rkit::AttribType::Float)
        .add(rkit::Attrib::Color0, 4, rkit::AttribType::Uint8, true)
        .end();
    return layout;
}

MeshRender::MeshRender(const char* vertexProgram, const char* fragmentProgram) : m_layout(makeLayout())
{
    m_program = asset::loadProgram(vertexProgram, fragmentProgram);
    m_solid = asset::loadProgram("vs_mesh_solid", "fs_mesh_solid");
    m_texColor = rkit::createUniform("s_texColor", rkit::UniformType::Sampler);
    m_type = rkit::createUniform("type", rkit::UniformType::Vec4);
}

MeshRender::~MeshRender()
{
    // Either program may be invalid if it could not be loaded, hence the checks. Copying is
    // deleted, so each handle is destroyed once.
    if (rkit::isValid(m_program)) rkit::destroy(m_program);
    if (rkit::isValid(m_solid)) rkit::destroy(m_solid);
    rkit::destroy(m_texColor);
    rkit::destroy(m_type);
}

rkit::ProgramHandle MeshRender::programFor(const Mesh& mesh, bool withType) const
{
    // The blur's scene pass comes with withType false and so gets the mesh program even for an
    // untextured mesh.
    return m_solidOn && mesh.untextured && withType && rkit::isValid(m_solid) ? m_solid : m_program;
}

rkit::WarmDraw MeshRender::warmDraw(Blend blend, rkit::IndexBufferHandle indices) const
{
    Mesh untextured;
    untextured.untextured = true;
    rkit::WarmDraw d;
    d.program = programFor(untextured, true);
    // Must stay the same state as drawNormal builds, since a warm-up with other bits would prepare
    // a different draw from the real one.
    d.state = rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A | getBlendMode(blend);
    d.layout = m_layout;
    d.indices = indices;
    return d;
}

// A camera scissor that is not empty wins unchanged. Otherwise all four corners go through the
// matrix, because under rotation any of them may be the outermost. A bound of 0, 0, 10, 20 moved
// by (-5, 3) spans -5..5 and 3..23, and comes back as {0, 3, 5, 23}.
geom::Rect MeshRender::getScissor(const Mesh& mesh, const glm::mat4& matrix, const geom::Rect& camera)
{
    if (camera.right > camera.left && camera.bottom > camera.top) return camera;
    const geom::Rect& b = mesh.bound;
    const glm::vec4 corners[4] = {matrix * glm::vec4(b.left, b.top, 0, 1), matrix * glm::vec4(b.left, b.bottom, 0, 1),
                                  matrix * glm::vec4(b.right, b.top, 0, 1),
                                  matrix * glm::vec4(b.right, b.bottom, 0, 1)};
    float lo[2] = {corners[0].x, corners[0].y}, hi[2] = {corners[0].x, corners[0].y};
    for (const glm::vec4& c : corners) {
        lo[0] = std::min(lo[0], c.x), lo[1] = std::min(lo[1], c.y);
        hi[0] = std::max(hi[0], c.x), hi[1] = std::max(hi[1], c.y);
    }
    // A scissor is 16-bit: far (or not finite) corners are held to it before the conversion.
    auto clamp0 = [](float v) { return v > 0 ? static_cast<int>(std::min(v, 65535.0f)) : 0; };
    return {clamp0(lo[0]), clamp0(lo[1]), clamp0(hi[0]), clamp0(hi[1])};
}

glm::mat4 MeshRender::modelOf(const Transform* transform)
{
    const glm::mat4 camera = m_world && m_world->getCamera() ? m_world->getCamera()->getModelMat() : glm::mat4(1.0f);
    // The camera acts on a point first and the entity's transform second; swapping the factors
    // would change the result once either one scales or rotates.
    return transform ? transform->getTransform() * camera : camera;
}

// The result has three meanings: an untouched rectangle when there is no target or layer manager,
// or no scissor was set; all -1 when no view was left; otherwise the scissor used. drawBlur relies
// on the negative left to stop.
geom::Rect MeshRender::submit(const Mesh* mesh, const Transform* transform, Layer* target, uint64_t state,
                              uint32_t samplerFlags, bool withType)
{
    geom::Rect used;
    if (!target || !m_layers) return used;
    const uint16_t view = m_layers->allocViewid(target);
    // Nothing is set on the kit before the view is known, so a skipped draw leaks no state.
    if (view == 0xFFFF) return {-1, -1, -1, -1};
    const glm::mat4 model = modelOf(transform);
    rkit::setTransform(glm::value_ptr(model));
    rkit::setIndexBuffer(rkit::IndexBufferHandle{mesh->indexBuffer}, mesh->firstIndex, mesh->indexCount);
    rkit::setVertexBuffer(0, rkit::DynamicVertexBufferHandle{mesh->vertexBuffer}, mesh->firstVertex,
                          mesh->vertexCount);
    rkit::setState(state);
    if (mesh->texture != 0xFFFF) rkit::setTexture(0, m_texColor, rkit::TextureHandle{mesh->texture}, samplerFlags);
    // Only with dirty tracking on is a scissor set, and the same rectangle is joined to the
    // world's dirty area. The kit takes width and height, so edges 10 and 50 are passed as 10 and
    // 40.
    if (m_world->enableDirty()) {
        const geom::Rect s = getScissor(*mesh, model, m_world->getCamera()->getScissor());
        if (s.right > s.left && s.bottom > s.top) {
            rkit::setScissor(static_cast<uint16_t>(s.left), static_cast<uint16_t>(s.top),
                             static_cast<uint16_t>(s.right - s.left), static_cast<uint16_t>(s.bottom - s.top));
            m_world->unionDirty(static_cast<unsigned>(s.left), static_cast<unsigned>(s.top),
                                static_cast<unsigned>(s.right - s.left), static_cast<unsigned>(s.bottom - s.top));
            used = s;
        }
    }
    if (withType) {
        // The uniform is a vec4, so the mode travels in its first component and the rest are
        // filled with zero.
        const float type[4] = {static_cast<float>(mesh->type), 0, 0, 0};
        rkit::setUniform(m_type, type);
    }
    const rkit::ProgramHandle program = programFor(*mesh, withType);
    // Counted only when the solid program differs from the mesh program; equal handles would say
    // nothing about which was chosen.
    if (program.idx == m_solid.idx && program.idx != m_program.idx) ++m_solidDraws;
    rkit::submit(view, program, mesh->depth);
    return used;
}

void MeshRender::drawNormal(const Mesh* mesh, const Transform* transform)
{
    assert(mesh != nullptr && "_mesh != NULL");
    // Records without vertices or indices are dropped here, before they use up a view.
    if (!mesh || mesh->vertexCount == 0 || mesh->indexCount == 0 || !m_world) return;
    Layer* target = m_frontTarget && mesh->layer == LAYER_FRONT ? m_frontTarget : m_world->getLayerFromType(mesh->layer);
    submit(mesh, transform, target,
           rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A | getBlendMode(mesh->blend), 0, true);
}

// Three steps in a fixed order: the mesh is drawn into the scene layer of res, that scene is
// blurred within the scissor the draw used, and the result is mixed onto the mesh's own layer.
// Blending is left out of the first step, so mesh->blend has no effect there.
void MeshRender::drawBlur(const Mesh* mesh, const Transform* transform, const VideoEffectComp* effect,
                          videoeffect::BlurFboRes* res)
{
    assert(mesh != nullptr && "_mesh != NULL");
    assert(effect != nullptr && "_videoEffect != NULL");
    assert(res != nullptr && "_blurRes != NULL");
    if (!mesh || !effect || !res || !m_blur || mesh->vertexCount == 0 || mesh->indexCount == 0 || !m_world) return;
    const geom::Rect scissor =
        submit(mesh, transform, res->scene(), rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A, UINT32_MAX, false);
    if (scissor.left < 0) return;  // no view left: neither blur nor composite
    m_blur->blurScene(effect, res, scissor);
    // The composite lands where the mesh was drawn: its bound through the camera and transform,
    // held to the 16-bit scissor (a bound left of the origin, or a panned board, hid the blur).
    const geom::Rect& b = mesh->bound;
    // The empty camera rectangle makes getScissor use the bound even when the camera has a
    // scissor. An empty bound is passed on as it is, since its INT_MAX corners mean nothing as
    // positions.
    const geom::Rect area = b.right > b.left && b.bottom > b.top ? getScissor(*mesh, modelOf(transform), {}) : b;
    m_blur->mixToLayer(m_world->getLayerFromType(mesh->layer), res, area);
}

// The table pointers are fetched anew each frame. Without a world or database they become null,
// and extract and draw then do nothing.
void MeshRenderFeature::beginFrame(World* world)
{
    DB* db = world ? world->getDB() : nullptr;
    m_meshes = db ? db->getMeshTable() : nullptr;
    m_transforms = db ? db->getTransformTable() : nullptr;
    m_effects = db ? db->getVideoEffectTable() : nullptr;
}

void MeshRenderFeature::extract(View* view)
{
    if (!m_meshes) return;
    // The feature's base plus the table index makes the object's key; draw gets the index back
    // through position().
    const uint64_t base = SortObject::base(getFeatureId());
    m_meshes->foreach([&](uint32_t j, MeshComp* c) {
        if (c->getVisible()) view->add(c->sortKey(), base + j);
    });
}

void MeshRenderFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    if (!m_meshes) return;
    RenderSystem* rs = getRenderSystem();
    for (int i = begin; i < end; ++i) {
        MeshComp* c = m_meshes->at(objects[static_cast<size_t>(i)].position());
        if (!c) continue;
        // Starts from the defaults, so untextured stays false and these meshes are drawn with the
        // mesh program, never the solid one.
        Mesh mesh;
        mesh.vertexBuffer = c->vertexBuffer;
        mesh.indexBuffer = c->indexBuffer;
        mesh.firstVertex = c->firstVertex;
        mesh.vertexCount = c->vertexCount;
        mesh.firstIndex = c->firstIndex;
        mesh.indexCount = c->indexCount;
        // 0xFFFF tells submit to bind no texture.
        mesh.texture = c->getTex2d() ? rs->getRealTexId(c->getTex2d()) : 0xFFFF;
        mesh.blend = c->getBlend();
        mesh.layer = c->getLayer();
        mesh.type = c->getType();
        mesh.depth = c->getZOrder();
        // Both lookups may give null: without a transform, modelOf uses the camera's matrix alone.
        Transform* t = m_transforms ? m_transforms->comp(c->getEntity()) : nullptr;
        VideoEffectComp* e = m_effects ? m_effects->comp(c->getEntity()) : nullptr;
        rs->drawMesh(&mesh, t, e);
    }
}

}  // namespace gfx
