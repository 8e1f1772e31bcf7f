/*
 * Stamps smile sprites at even spacing along a stroke, with SmileBrush turning touch calls into
 * moveTo, lineTo and close on one owned implementation. A down places the first stamp and fixes
 * the spacing, moves add stamps each time the distance exceeds that spacing, and an up marks the
 * sprite component as finished. Size and gap should therefore be set before the down.
 */
#pragma once

#include <cstdint>

#include "graphics/effects/brush/IBrushEffect.h"
#include "graphics/world/Geometry.h"

namespace gfx {
class World;
class Tex2d;
class EntityManager;
class TransformTable;
class PartSpriteTable;
}  // namespace gfx

namespace effects {

extern const char* const SMILE_PATH;

// Smiles stamped along the stroke at a fixed spacing, all parts of one part-sprite component.
class SmileImplPartSprite {
public:
    // At the default spacing of 62 this allows a single move of 4096 * 62 = 253,952 pixels.
    static constexpr int kMaxStampsPerMove = 4096;
    // As many as one part sprite draws: a stroke's further stamps would only take memory.
    static constexpr int kMaxStampsPerStroke = 100001;
    SmileImplPartSprite(gfx::World* world, int zOrder);
    ~SmileImplPartSprite();
    SmileImplPartSprite(const SmileImplPartSprite&) = delete;
    SmileImplPartSprite& operator=(const SmileImplPartSprite&) = delete;

    // The stamp size changes from the next stamp on, but the spacing is recomputed only in
    // moveTo().
    void setSize(int size) { stampSize = size; }
    void setGap(int gap) { stampGap = gap; }
    void setVisible(bool visible);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void close();
    int getStampCount() const { return stampCount; }
    uint32_t getEntity() const { return entity; }

private:
    void addSmile(float x, float y);

    gfx::World* world;
    // The manager and tables are fetched from the world once, in the constructor, and are not
    // owned here.
    gfx::EntityManager* entities;
    gfx::TransformTable* transforms;
    gfx::PartSpriteTable* partSprites;
    gfx::Tex2d* texture = nullptr;
    uint32_t entity = 0xFFFFFFFFu;
    // Also picks the picture: the count modulo 3 selects one of three side-by-side frames, so
    // stamps 0, 1, 2, 3 use frames 0, 1, 2, 0.
    int stampCount = 0;
    int stampSize = 50;
    int stampGap = 12;
    // Equals the default size plus gap, 50 + 12.
    int stampStep = 62;
    float lastX = 0, lastY = 0;
    int zOrder;
    // Union of the stamps' boxes, only ever enlarged; moveTo() does not clear it.
    geom::Rect dirtyBound;
};

class SmileBrush : public ISmileBrush {
public:
    SmileBrush(gfx::World* world, int zOrder) : m_impl(new SmileImplPartSprite(world, zOrder)) {}
    ~SmileBrush() override { delete m_impl; }
    SmileBrush(const SmileBrush&) = delete;
    SmileBrush& operator=(const SmileBrush&) = delete;

    void setVisible(bool visible) override { m_impl->setVisible(visible); }
    void onTouchDown(float x, float y, int) override
    {
        // The component is created hidden and is shown only once the first stamp has been added.
        m_impl->moveTo(x, y);
        m_impl->setVisible(true);
    }
    void onTouchMove(float x, float y, int) override { m_impl->lineTo(x, y); }
    void onTouchUp(float, float, int) override { m_impl->close(); }
    void setSize(int pixels) override { m_impl->setSize(pixels); }
    void setGap(int pixels) override { m_impl->setGap(pixels); }
    SmileImplPartSprite* impl() { return m_impl; }

private:
    SmileImplPartSprite* m_impl;
};

}  // namespace effects
