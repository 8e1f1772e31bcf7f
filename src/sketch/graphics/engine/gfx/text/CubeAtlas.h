#pragma once

#include <cstdint>
#include <vector>

#include "graphics/rkit/rkit.h"
#include "textlayout/IAtlas.h"

namespace gfx {

// Skyline bottom-left packer over one layer, keeping a one-texel border.
class RectanglePacker {
public:
    void init(uint32_t width, uint32_t height);
    bool addRectangle(uint16_t width, uint16_t height, uint16_t& outX, uint16_t& outY);
    float getUsageRatio() const;
    void clear() { init(m_width, m_height); }

private:
    struct Node {
        int16_t x, y;
        int32_t width;
    };
    int fit(uint32_t index, uint16_t width, uint16_t height) const;
    void merge();

    uint32_t m_width = 0, m_height = 0, m_usedSpace = 0;
    std::vector<Node> m_skyline;
};

// The glyph atlas: one cube-map texture whose six faces hold four gray layers (one per channel)
// or one colour layer each. Regions are only added; once regions or layers run out the atlas
// says so (`isFull`) and its owner empties it with `reset` before the next frame's text. An atlas
// that one frame's text filled on its own is too small for that text: its reset doubles it.
class Atlas : public IAtlas {
public:
    Atlas(uint16_t textureSize, uint16_t maxRegionCount = 4096);
    ~Atlas() override;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    uint16_t addRegion(uint16_t width, uint16_t height, const uint8_t* bitmap,
                       AtlasRegion::Type type = AtlasRegion::TYPE_BGRA8, uint16_t outline = 0) override;
    void updateRegion(const AtlasRegion& region, const uint8_t* bitmap) override;
    // An index that names no region writes nothing.
    void packUV(uint16_t regionIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const override;
    void packUV(const AtlasRegion& region, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const override;
    void packFaceLayerUV(uint32_t layerIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const override;
    uint16_t getTextureHandle() const override { return m_texture.idx; }
    rkit::TextureHandle getTexture() const { return m_texture; }
    const AtlasRegion& getRegion(uint16_t index) const override;
    uint16_t getTextureSize() const override { return m_textureSize; }
    uint16_t getRegionCount() const override { return m_regionCount; }
    const AtlasRegion* getRegionBuffer() const override { return m_regions.data(); }
    uint32_t getTextureBufferSize() const override { return static_cast<uint32_t>(m_textureBuffer.size()); }
    const uint8_t* getTextureBuffer() const override { return m_textureBuffer.data(); }

    // A region was refused for lack of regions or layers (not for being larger than a layer).
    bool isFull() const { return m_full; }
    // Forgets every region and layer; the texture is written again as regions come. When the
    // atlas filled before a frame had been drawn since it was last emptied, that frame's glyphs
    // alone did not fit (baking them again would fill it again, and drop the same tail, every
    // frame): the texture then doubles its size, up to kMaxTextureSize, with four times the regions.
    void reset();
    // The owner's frame that drew from the atlas has ended.
    void frameDrawn()
    {
        if (m_framesSinceEmpty < 2) ++m_framesSinceEmpty;
    }

    static constexpr uint32_t kMaxLayers = 24;
    static constexpr uint16_t kMaxTextureSize = 1024;

private:
    struct PackedLayer {
        RectanglePacker packer;
        AtlasRegion faceRegion;
    };
    // Empty layers, regions and texture of the given size.
    void allocate(uint16_t textureSize, uint16_t maxRegionCount);
    // No region, no layer in use; the texture keeps its size.
    void empty();
    PackedLayer m_layers[kMaxLayers];
    std::vector<AtlasRegion> m_regions;
    std::vector<uint8_t> m_textureBuffer;
    uint32_t m_usedLayers = 0;
    uint32_t m_usedFaces = 0;
    rkit::TextureHandle m_texture;
    uint16_t m_textureSize;
    float m_texelSize;
    float m_texelOffset[2];
    uint16_t m_regionCount = 0;
    uint16_t m_maxRegionCount;
    bool m_full = false;
    uint32_t m_framesSinceEmpty = 0;
};

}  // namespace gfx
