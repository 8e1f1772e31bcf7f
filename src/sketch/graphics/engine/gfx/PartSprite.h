#pragma once

#include <cstdint>
#include <vector>

#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Sprite.h"

namespace gfx {

// One stamp: centre, full size and texture region.
struct PartSprite {
    float x, y, width, height;
    float startU, startV, endU, endV;
};

// Many stamps from regions of one texture, drawn as one mesh in local coordinates.
class PartSpriteComp : public SpriteComp {
public:
    static constexpr uint32_t kMaxParts = 100001;  // the shared 32-bit quad index buffer
    void reset() override;
    void destroy() override;
    void addPartSprite(const PartSprite& part);
    const PartSprite* getPartSprites() const { return m_parts ? m_parts->getData() : nullptr; }
    uint32_t getPartSpriteCount() const { return m_parts ? m_parts->getSize() : 0; }

private:
    TinyVector<PartSprite>* m_parts = nullptr;
};

class PartSpriteTable : public Table<PartSpriteComp> {
public:
    explicit PartSpriteTable(uint16_t capacity) : Table<PartSpriteComp>(capacity) {}
    ~PartSpriteTable() override
    {
        foreach([](uint32_t, PartSpriteComp* c) { c->destroy(); });
    }
};
PartSpriteTable* newPartSpriteTable(int capacity);

// Corners in integers: centre and half sizes truncated toward zero.
void fillPartQuads(const PartSpriteComp& comp, uint32_t count, PosTexColorVertex* out);

class PartSpriteBatchObject : public Drawer {
public:
    // 8192 parts or more cannot share a batch: such a stroke is drawn alone.
    bool isBigMesh() override;
    uint32_t vertexCount() override;
    uint32_t fill(TempBuffer* buffer, uint32_t offset) override;

private:
    uint32_t parts();
    std::vector<PosTexColorVertex> m_scratch;
    uint32_t m_loggedDrop = 0;
};

class PartSpriteFeature : public RenderFeature {
public:
    explicit PartSpriteFeature(RenderSystem* system);
    ~PartSpriteFeature() override;
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    void endFrame() override;
    const char* getName() override { return "PartSpriteFeature"; }

private:
    PartSpriteTable* m_parts = nullptr;
    TransformTable* m_transforms = nullptr;
    VideoEffectTable* m_effects = nullptr;
    BatchContext2* m_context;
};

}  // namespace gfx
