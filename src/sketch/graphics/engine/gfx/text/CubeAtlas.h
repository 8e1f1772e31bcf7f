#pragma once

#include <algorithm>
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

// The glyph atlas: cube-map textures (pages) whose six faces hold four gray layers (one per
// channel) or one colour layer each. Regions are only added; when the open page's layers run out
// another page opens, so a frame's text draws whole (one draw per page). Once regions or pages
// run out the atlas says so (`isFull`) and its owner empties it with `reset` before the next
// frame's text. An atlas that one frame's text filled on its own is too small for that text: its
// reset doubles it.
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
    uint16_t getRegionPage(uint16_t index) const override { return index < m_regionCount ? m_regionPages[index] : 0; }
    uint16_t getPageTextureHandle(uint16_t page) const override
    {
        return page < m_closedPages.size() ? m_closedPages[page].idx : m_texture.idx;
    }
    // Pages in use, the open one included.
    uint32_t getPageCount() const { return static_cast<uint32_t>(m_closedPages.size()) + 1; }

    // A region was refused for lack of regions or pages (not for being larger than a layer).
    bool isFull() const { return m_full; }
    // Full, or a page was opened after the first frame since the atlas was emptied: glyphs of
    // text long gone would keep their pages, so it is emptied before the next frame, whose text
    // then takes the pages it needs. Either way the owner calls `reset` before the next frame.
    bool wantsReset() const { return m_full || m_pagedLate; }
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
    // Each page is a texture of 6 x size^2 x 4 bytes (24 MiB at 1024, 6 MiB at 512) and brings
    // the atlas's region count again; the pages together take at most the texels of four pages
    // of the largest size: some 24000 distinct ideographs, whatever the size.
    static constexpr uint32_t kLargestPages = 4;
    uint32_t maxPages() const
    {
        const uint32_t ratio = std::max<uint32_t>(kMaxTextureSize / std::max<uint16_t>(m_textureSize, 1), 1);
        return std::min<uint32_t>(ratio * ratio * kLargestPages, 255);
    }

private:
    struct PackedLayer {
        RectanglePacker packer;
        AtlasRegion faceRegion;
    };
    // Empty layers, regions and texture of the given size.
    void allocate(uint16_t textureSize, uint16_t maxRegionCount);
    // No region, no layer in use; the texture keeps its size.
    void empty();
    // No layer in use on a fresh texture; the filled one stays for what the frame draws from it.
    bool openPage();
    void clearLayers();
    void destroyClosedPages();
    PackedLayer m_layers[kMaxLayers];
    std::vector<AtlasRegion> m_regions;
    std::vector<uint8_t> m_regionPages;
    // Filled pages' textures, in page order; the open page's is m_texture.
    std::vector<rkit::TextureHandle> m_closedPages;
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
    bool m_pagedLate = false;
    uint32_t m_framesSinceEmpty = 0;
};

}  // namespace gfx
