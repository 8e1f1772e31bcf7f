/*
 * Turns visible sprite components into textured quads that are placed on the processor and drawn
 * in batches. beginFrame picks up the world's tables, extract adds a sort key for each visible
 * sprite, and draw passes a range of the sorted objects to the batch helper, whose context was
 * built around a SpriteDrawer. endFrame then swaps that context. Without a world or a database the
 * sprite table is null, and extract and draw do nothing.
 */
#include "graphics/engine/gfx/Sprite.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace gfx {

void SpriteComp::reset()
{
    DrawComp::reset();
    m_sprite = nullptr;
    m_flipX = m_flipY = false;
    m_color = 0xFFFFFFFFu;
}

void SpriteComp::setSprite(Tex2d* tex)
{
    assert(tex != nullptr && "spt != nullptr");
    // With asserts compiled out, a null texture leaves the previous sprite, ids and size in place.
    if (!tex) return;
    m_sprite = tex;
    // The batch id keeps the low 16 bits, so id 70000 gives 4464, while the texture id below keeps
    // the whole value.
    setBatchId(static_cast<uint16_t>(tex->id & 0xFFFF));
    setTexId(tex->id < 0 ? kNoTexture : static_cast<uint32_t>(tex->id));
    setSize({tex->width, tex->height});
}

SpriteTable* newSpriteTable(int capacity)
{
    return new SpriteTable(static_cast<uint16_t>(capacity));
}

void fillSpriteQuad(const SpriteComp& s, const Transform* t, PosTexColorVertex* out)
{
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (const Tex2d* tex = s.getSprite()) u0 = tex->region[0], v0 = tex->region[1], u1 = tex->region[2], v1 = tex->region[3];
    if (s.getFlipX()) std::swap(v0, v1);
    if (s.getFlipY()) std::swap(u0, u1);
    const auto w = static_cast<float>(s.getSize().width), h = static_cast<float>(s.getSize().height);
    const float ax = w * s.getGravity().x, ay = h * s.getGravity().y;
    const float x = t ? t->getPosition().x : 0, y = t ? t->getPosition().y : 0;
    const float r = t ? t->getRotation() : 0;
    const float sx = t ? t->getScale().x : 1, sy = t ? t->getScale().y : 1;
    const float c = std::cos(r), sn = std::sin(r);
    // Moves a corner relative to the anchor, scales, rotates, then adds the position. A 100 by 50
    // sprite with gravity 0.5, 0.5, scale 2, no rotation and position (10, 20) has its first
    // corner at (-90, -30).
    auto at = [&](float px, float py, float u, float v, PosTexColorVertex& o) {
        const float lx = (px - ax) * sx, ly = (py - ay) * sy;
        o.init(c * lx - sn * ly + x, sn * lx + c * ly + y, u, v, s.getColor());
    };
    at(0, 0, u0, v0, out[0]);
    at(w, 0, u1, v0, out[1]);
    at(w, h, u1, v1, out[2]);
    at(0, h, u0, v1, out[3]);
}

uint32_t SpriteDrawer::fill(TempBuffer* buffer, uint32_t offset)
{
    // The offset counts vertices, not bytes: with a capacity of 8, offset 4 fits and offset 5
    // writes nothing.
    if (!m_comp || !buffer || !buffer->data() || offset + 4 > buffer->capacity()) return 0;
    auto* out = reinterpret_cast<PosTexColorVertex*>(buffer->data()) + offset;
    fillSpriteQuad(*static_cast<SpriteComp*>(m_comp), m_transform, out);
    return 4;
}

SpriteRenderFeature::SpriteRenderFeature(RenderSystem* system)
    : RenderFeature(system), m_context(system->newBatchContext(new SpriteDrawer()))
{
}

SpriteRenderFeature::~SpriteRenderFeature()
{
    delete m_context;
}

void SpriteRenderFeature::beginFrame(World* world)
{
    DB* db = world ? world->getDB() : nullptr;
    m_sprites = db ? db->getSpriteTable() : nullptr;
    m_transforms = db ? db->getTransformTable() : nullptr;
    m_effects = db ? db->getVideoEffectTable() : nullptr;
}

void SpriteRenderFeature::extract(View* view)
{
    if (!m_sprites) return;
    const uint64_t base = SortObject::base(getFeatureId());
    m_sprites->foreach([&](uint32_t j, SpriteComp* c) {
        if (c->getVisible()) view->add(c->sortKey(), base + j);
    });
}

void SpriteRenderFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    if (!m_sprites) return;
    batch_helper2<SpriteTable, SpriteComp>(m_sprites, m_transforms, m_effects, m_context, objects, begin, end);
    RenderSystem* rs = getRenderSystem();
    // The quads are placed already: no transform for the draw.
    m_context->draw([rs](BatchGroup& g) { rs->drawMesh(&g.mesh, nullptr, g.condition.videoEffect); });
}

void SpriteRenderFeature::endFrame()
{
    m_context->swap();
}

}  // namespace gfx
