#pragma once

#include <cstdint>

#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/world/Tex2d.h"

namespace gfx {

// A textured, coloured rectangle placed by its entity's transform about its gravity anchor.
class SpriteComp : public DrawComp {
public:
    SpriteComp() { SpriteComp::reset(); }
    // Also opaque white: a fresh slot would otherwise draw with whatever colour it held.
    void reset() override;
    // Texture, batch id, texture id and size follow the texture.
    void setSprite(Tex2d* tex);
    Tex2d* getSprite() const { return m_sprite; }
    uint32_t getColor() const { return m_color; }
    void setColor(uint32_t color) { m_color = color; }
    // flipX exchanges the v coordinates (top to bottom), flipY the u coordinates.
    bool getFlipX() const { return m_flipX; }
    bool getFlipY() const { return m_flipY; }
    void setFlip(bool flipX, bool flipY)
    {
        m_flipX = flipX;
        m_flipY = flipY;
    }

private:
    Tex2d* m_sprite = nullptr;
    bool m_flipX = false;
    bool m_flipY = false;
    uint32_t m_color = 0xFFFFFFFFu;
};

class SpriteTable : public Table<SpriteComp> {
public:
    explicit SpriteTable(uint16_t capacity) : Table<SpriteComp>(capacity) {}
};
SpriteTable* newSpriteTable(int capacity);

// Writes the four vertices of one sprite's quad, transformed on the processor. Without a
// transform the identity places it.
void fillSpriteQuad(const SpriteComp& sprite, const Transform* transform, PosTexColorVertex* out);

class SpriteDrawer : public Drawer {
public:
    uint32_t vertexCount() override { return m_comp ? 4 : 0; }
    uint32_t fill(TempBuffer* buffer, uint32_t offset) override;
};

class SpriteRenderFeature : public RenderFeature {
public:
    explicit SpriteRenderFeature(RenderSystem* system);
    ~SpriteRenderFeature() override;
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    void endFrame() override;
    const char* getName() override { return "SpriteRenderFeature"; }

private:
    SpriteTable* m_sprites = nullptr;
    TransformTable* m_transforms = nullptr;
    VideoEffectTable* m_effects = nullptr;
    BatchContext2* m_context;
};

}  // namespace gfx
