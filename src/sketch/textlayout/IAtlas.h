#pragma once

#include <cstdint>

namespace gfx {

// One stored bitmap of the glyph atlas; mask = component * 256 + face * 16 + type.
#pragma pack(push, 1)
struct AtlasRegion {
    enum Type : uint32_t { TYPE_GRAY = 1, TYPE_BGRA8 = 4 };
    uint16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t mask = 0;
    uint32_t getType() const { return mask & 0x0000000F; }
    uint32_t getFaceIndex() const { return (mask & 0x000000F0) >> 4; }
    uint32_t getComponentIndex() const { return (mask & 0x00000F00) >> 8; }
    void setMask(uint32_t type, uint32_t face, uint32_t component) { mask = component << 8 | face << 4 | type; }
};
#pragma pack(pop)
static_assert(sizeof(AtlasRegion) == 12, "regions are stored packed");

constexpr uint16_t kInvalidRegion = 0xFFFF;

// Where glyph bitmaps go; the font manager and the text buffers see the atlas only through this.
class IAtlas {
public:
    virtual ~IAtlas() = default;
    // The region index, or kInvalidRegion when the bitmap cannot be stored.
    virtual uint16_t addRegion(uint16_t width, uint16_t height, const uint8_t* bitmap,
                               AtlasRegion::Type type = AtlasRegion::TYPE_BGRA8, uint16_t outline = 0) = 0;
    virtual void updateRegion(const AtlasRegion& region, const uint8_t* bitmap) = 0;
    virtual void packUV(uint16_t regionIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const = 0;
    virtual void packUV(const AtlasRegion& region, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const = 0;
    virtual void packFaceLayerUV(uint32_t layerIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const = 0;
    // The kit's texture handle index.
    virtual uint16_t getTextureHandle() const = 0;
    virtual const AtlasRegion& getRegion(uint16_t index) const = 0;
    virtual uint16_t getTextureSize() const = 0;
    virtual uint16_t getRegionCount() const = 0;
    virtual const AtlasRegion* getRegionBuffer() const = 0;
    virtual uint32_t getTextureBufferSize() const = 0;
    virtual const uint8_t* getTextureBuffer() const = 0;
    // An atlas may fill more than one texture of its size (pages): the page a region lies on
    // and a page's texture handle index. One page unless an atlas says otherwise.
    virtual uint16_t getRegionPage(uint16_t) const { return 0; }
    virtual uint16_t getPageTextureHandle(uint16_t) const { return getTextureHandle(); }
};

}  // namespace gfx
