/*
 * Draws components made of many small textured quads. The feature collects visible components and
 * passes the sorted range to a batch context, which asks PartSpriteBatchObject for vertex counts
 * and has it write the vertices, four per part. The resulting groups go to the render system as
 * meshes.
 */
#include "graphics/engine/gfx/PartSprite.h"

#include <algorithm>

#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"

namespace gfx {

void PartSpriteComp::reset()
{
    SpriteComp::reset();
    // The vector is kept across resets and only emptied; it is created here on first use or after
    // destroy.
    if (!m_parts) m_parts = new TinyVector<PartSprite>();
    m_parts->clear();
}

void PartSpriteComp::destroy()
{
    delete m_parts;
    // Null lets a later reset or addPartSprite create a new vector instead of using the deleted
    // one.
    m_parts = nullptr;
}

void PartSpriteComp::addPartSprite(const PartSprite& part)
{
    if (!m_parts) m_parts = new TinyVector<PartSprite>();
    m_parts->push_back(part);
}

PartSpriteTable* newPartSpriteTable(int capacity)
{
    return new PartSpriteTable(static_cast<uint16_t>(capacity));
}

// The caller provides room for count * 4 vertices, with count no larger than the component's
// number of parts. Each position is the quad's centre: x 100 with width 40 spans 80 to 120. endV
// goes to the smaller y and startV to the larger.
void fillPartQuads(const PartSpriteComp& comp, uint32_t count, PosTexColorVertex* out)
{
    const PartSprite* parts = comp.getPartSprites();
    const uint32_t colour = comp.getColor();
    for (uint32_t j = 0; j < count; ++j, out += 4) {
        const PartSprite& p = parts[j];
        // Held to +-2^29: a peer's far stamp past the int range would wrap its corners to both
        // ends, a quad across the whole view.
        const int cx = saturateCoordinate(p.x), cy = saturateCoordinate(p.y);
        const int hw = saturateCoordinate(p.width / 2), hh = saturateCoordinate(p.height / 2);
        out[0].init(static_cast<float>(cx - hw), static_cast<float>(cy - hh), p.startU, p.endV, colour);
        out[1].init(static_cast<float>(cx + hw), static_cast<float>(cy - hh), p.endU, p.endV, colour);
        out[2].init(static_cast<float>(cx + hw), static_cast<float>(cy + hh), p.endU, p.startV, colour);
        out[3].init(static_cast<float>(cx - hw), static_cast<float>(cy + hh), p.startU, p.startV, colour);
    }
}

// Vertex count, size test and fill all take their number from here, so the cap applies equally and
// a buffer sized by one suits the other.
uint32_t PartSpriteBatchObject::parts()
{
    if (!m_comp) return 0;
    const uint32_t n = static_cast<PartSpriteComp*>(m_comp)->getPartSpriteCount();
    // Remembers the last entity logged, so one oversized sprite does not repeat the warning at
    // every call.
    if (n > PartSpriteComp::kMaxParts && m_loggedDrop != m_comp->getEntity()) {
        m_loggedDrop = m_comp->getEntity();
        Brush2::BrushLog::w("Engine", "part sprite of %u parts: the parts beyond %u are not drawn", n,
                            PartSpriteComp::kMaxParts);
    }
    return std::min(n, PartSpriteComp::kMaxParts);
}

bool PartSpriteBatchObject::isBigMesh()
{
    return parts() * 4 >= kBatchVertexLimit;
}

uint32_t PartSpriteBatchObject::vertexCount()
{
    return parts() * 4;
}

uint32_t PartSpriteBatchObject::fill(TempBuffer* buffer, uint32_t offset)
{
    const uint32_t n = parts();
    if (!buffer || n == 0) return 0;
    const auto& comp = *static_cast<PartSpriteComp*>(m_comp);
    // A buffer without mapped data is filled whole from its start, and offset is not used.
    if (!buffer->data()) {
        // A big stroke's own buffer: the kit takes a copy.
        m_scratch.resize(static_cast<size_t>(n) * 4);
        fillPartQuads(comp, n, m_scratch.data());
        rkit::update(buffer->handle(), 0,
                     rkit::copy(m_scratch.data(), static_cast<uint32_t>(m_scratch.size() * sizeof(PosTexColorVertex))));
        return n * 4;
    }
    // Offset and capacity are counted in vertices. If the quads do not fit, nothing is written and
    // 0 is returned, never a partial sprite.
    if (offset + n * 4 > buffer->capacity()) return 0;
    fillPartQuads(comp, n, reinterpret_cast<PosTexColorVertex*>(buffer->data()) + offset);
    return n * 4;
}

PartSpriteFeature::PartSpriteFeature(RenderSystem* system)
    : RenderFeature(system), m_context(system->newBatchContext(new PartSpriteBatchObject()))
{
}

PartSpriteFeature::~PartSpriteFeature()
{
    // The context obtained in the constructor belongs to this feature.
    delete m_context;
}

void PartSpriteFeature::beginFrame(World* world)
{
    DB* db = world ? world->getDB() : nullptr;
    m_parts = db ? db->getPartSpriteTable() : nullptr;
    m_transforms = db ? db->getTransformTable() : nullptr;
    m_effects = db ? db->getVideoEffectTable() : nullptr;
}

void PartSpriteFeature::extract(View* view)
{
    if (!m_parts) return;
    const uint64_t base = SortObject::base(getFeatureId());
    m_parts->foreach([&](uint32_t j, PartSpriteComp* c) {
        if (c->getVisible()) view->add(c->sortKey(), base + j);
    });
}

void PartSpriteFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    if (!m_parts) return;
    batch_helper2<PartSpriteTable, PartSpriteComp>(m_parts, m_transforms, m_effects, m_context, objects, begin, end);
    RenderSystem* rs = getRenderSystem();
    // Each group carries one transform and one effect, because a draw has a single model matrix
    // for all its vertices.
    m_context->draw(
        [rs](BatchGroup& g) { rs->drawMesh(&g.mesh, g.condition.transform, g.condition.videoEffect); });
}

void PartSpriteFeature::endFrame()
{
    m_context->swap();
}

}  // namespace gfx
