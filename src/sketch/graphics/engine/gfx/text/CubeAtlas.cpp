/*
 * Packs gray and colour bitmaps into the faces of a cube texture and hands out region indices that
 * packUV turns into vertex coordinates. Atlas::addRegion looks for room in the layers in use, then
 * takes a new face, then opens a new page; each layer has a RectanglePacker that chooses the
 * place. Pixels go to a CPU copy of the open page first and are uploaded from there. Emptying the
 * atlas ends the life of all region indices and destroys the filled pages, so reset belongs
 * between frames.
 */
#include "graphics/engine/gfx/text/CubeAtlas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace gfx {

void RectanglePacker::init(uint32_t width, uint32_t height)
{
    m_width = width;
    m_height = height;
    m_usedSpace = 0;
    m_skyline.clear();
    // The skyline is a list of nodes (x, y, width) from left to right, each giving the first free
    // row above its span. It starts one texel in and ends one texel early: a width of 512 gives
    // columns 1 to 510.
    m_skyline.push_back({1, 1, static_cast<int32_t>(width) - 2});
}

// Finds the row at which a rectangle can rest when its left edge is at the given node, or -1 if it
// would touch the border. It walks the nodes below the rectangle and keeps the highest y: width 15
// over nodes (1, 1, 10) and (11, 6, 20) rests at 6.
int RectanglePacker::fit(uint32_t index, uint16_t width, uint16_t height) const
{
    const Node& base = m_skyline[index];
    if (base.x + width > static_cast<int32_t>(m_width) - 1) return -1;
    int y = base.y;
    int remaining = width;
    for (uint32_t i = index; remaining > 0; ++i) {
        if (i >= m_skyline.size()) return -1;
        const Node& node = m_skyline[i];
        if (node.y > y) y = node.y;
        // Checked again at each node because y may have risen.
        if (y + height > static_cast<int32_t>(m_height) - 1) return -1;
        remaining -= node.width;
    }
    return y;
}

bool RectanglePacker::addRectangle(uint16_t width, uint16_t height, uint16_t& outX, uint16_t& outY)
{
    int bestHeight = INT_MAX, bestWidth = INT_MAX, bestIndex = -1;
    outX = outY = 0;
    for (uint32_t i = 0; i < m_skyline.size(); ++i) {
        const int y = fit(i, width, height);
        if (y < 0) continue;
        const Node& node = m_skyline[i];
        // The lowest resulting top edge wins. On a tie the narrower node is taken, which keeps
        // wide spans for wide rectangles: equal tops over nodes 30 and 12 wide choose the 12.
        if (y + height < bestHeight || (y + height == bestHeight && node.width < bestWidth)) {
            bestIndex = static_cast<int>(i);
            bestWidth = node.width;
            bestHeight = y + height;
            outX = static_cast<uint16_t>(node.x);
            outY = static_cast<uint16_t>(y);
        }
    }
    if (bestIndex < 0) {
        outX = outY = 0;
        return false;
    }
    m_skyline.insert(m_skyline.begin() + bestIndex,
                     Node{static_cast<int16_t>(outX), static_cast<int16_t>(outY + height), width});
    // The nodes now covered by the new one are cut from the left or removed, so that spans do not
    // overlap. A new node at x 1 of width 15 removes (1, 1, 10) and turns (11, 6, 20) into (16, 6,
    // 15).
    for (size_t i = static_cast<size_t>(bestIndex) + 1; i < m_skyline.size(); ++i) {
        Node& node = m_skyline[i];
        const Node& prev = m_skyline[i - 1];
        if (node.x >= prev.x + prev.width) break;
        const int shrink = prev.x + prev.width - node.x;
        node.x = static_cast<int16_t>(node.x + shrink);
        node.width -= shrink;
        if (node.width > 0) break;
        m_skyline.erase(m_skyline.begin() + static_cast<long>(i));
        // The next node has slid into this slot, so the index steps back to look at it too.
        --i;
    }
    merge();
    m_usedSpace += static_cast<uint32_t>(width) * height;
    return true;
}

void RectanglePacker::merge()
{
    // The index stays put after a merge, so a run of three or more equal heights collapses into
    // one node.
    for (size_t i = 0; i + 1 < m_skyline.size();) {
        if (m_skyline[i].y == m_skyline[i + 1].y) {
            m_skyline[i].width += m_skyline[i + 1].width;
            m_skyline.erase(m_skyline.begin() + static_cast<long>(i) + 1);
        } else {
            ++i;
        }
    }
}

float RectanglePacker::getUsageRatio() const
{
    const uint32_t total = m_width * m_height;
    return total ? static_cast<float>(m_usedSpace) / static_cast<float>(total) : 0.0f;
}

Atlas::Atlas(uint16_t textureSize, uint16_t maxRegionCount)
{
    allocate(textureSize, maxRegionCount);
}

Atlas::~Atlas()
{
    destroyClosedPages();
    if (rkit::isValid(m_texture)) rkit::destroy(m_texture);
}

void Atlas::destroyClosedPages()
{
    // A page closed while the kit was not initialised holds an invalid handle.
    for (rkit::TextureHandle& t : m_closedPages)
        if (rkit::isValid(t)) rkit::destroy(t);
    m_closedPages.clear();
}

void Atlas::allocate(uint16_t textureSize, uint16_t maxRegionCount)
{
    m_textureSize = textureSize;
    m_maxRegionCount = maxRegionCount;
    // Each page brings as many regions again.
    const size_t regions = std::min<size_t>(static_cast<size_t>(maxRegionCount) * maxPages(), kInvalidRegion);
    // The cap at kInvalidRegion keeps that value from being a usable index.
    m_regions.assign(regions, AtlasRegion());
    m_regionPages.assign(regions, 0);
    destroyClosedPages();
    // Four bytes per texel on six faces: a size of 512 takes 6,291,456 bytes.
    m_textureBuffer.assign(static_cast<size_t>(textureSize) * textureSize * 4 * 6, 0);
    m_texelSize = 65535.0f / static_cast<float>(textureSize);
    const float half = m_texelSize / 2.0f;
    // OpenGL (and every renderer this kit has) samples with the vertical half-texel flipped.
    m_texelOffset[0] = half;
    m_texelOffset[1] = -half;
    for (PackedLayer& layer : m_layers) layer.packer.init(textureSize, textureSize);
    if (rkit::isValid(m_texture)) rkit::destroy(m_texture);
    m_texture = {};
    if (rkit::isInitialized())
        m_texture = rkit::createTextureCube(textureSize, false, 1, rkit::TextureFormat::BGRA8, 0);
    empty();
}

void Atlas::reset()
{
    // Grows only if the atlas filled up at most one frame after it was emptied; otherwise emptying
    // is enough. Doubling the side gives four times the area, hence four times the regions: 1000
    // become 4000, within the caps.
    if (m_full && m_framesSinceEmpty <= 1 && m_textureSize < kMaxTextureSize) {
        const uint32_t regions = std::min<uint32_t>(static_cast<uint32_t>(m_maxRegionCount) * 4, kInvalidRegion - 1u);
        allocate(static_cast<uint16_t>(std::min<uint32_t>(m_textureSize * 2u, kMaxTextureSize)),
                 static_cast<uint16_t>(regions));
        return;
    }
    empty();
}

void Atlas::clearLayers()
{
    for (PackedLayer& layer : m_layers) {
        layer.packer.clear();
        layer.faceRegion = AtlasRegion();
    }
    // updateRegion uploads whole texels from this copy, so bytes left from the old page would
    // reach the new texture.
    std::memset(m_textureBuffer.data(), 0, m_textureBuffer.size());
    m_usedLayers = m_usedFaces = 0;
}

void Atlas::empty()
{
    // Called between frames: nothing drawn still samples the filled pages.
    destroyClosedPages();
    clearLayers();
    m_regionCount = 0;
    m_full = false;
    m_pagedLate = false;
    m_framesSinceEmpty = 0;
}

bool Atlas::openPage()
{
    // The open page counts too: with a limit of 4, three closed pages already refuse another.
    if (m_closedPages.size() + 1 >= maxPages()) return false;
    // The kit uploads at once but draws at the frame's end, so the filled texture is kept (and
    // its regions stay valid) rather than written over; the CPU copy only serves the open page.
    if (m_framesSinceEmpty > 0) m_pagedLate = true;
    // A page's place in this list is the number addRegion stored in m_regionPages while it was
    // open, so the order must not change.
    m_closedPages.push_back(m_texture);
    m_texture = {};
    if (rkit::isInitialized())
        m_texture = rkit::createTextureCube(m_textureSize, false, 1, rkit::TextureFormat::BGRA8, 0);
    clearLayers();
    return true;
}

uint16_t Atlas::addRegion(uint16_t width, uint16_t height, const uint8_t* bitmap, AtlasRegion::Type type,
                          uint16_t outline)
{
    // The limit rises with the page count: at 1000 regions per page, a second page allows 2000.
    // Setting m_full lets reset consider growing.
    if (m_regionCount >= std::min<size_t>(m_regions.size(), static_cast<size_t>(m_maxRegionCount) * getPageCount())) {
        m_full = true;
        return kInvalidRegion;
    }
    uint16_t x = 0, y = 0;
    int index = -1;
    for (uint32_t i = 0; i < m_usedLayers; ++i) {
        // Gray and colour bitmaps do not share a layer. The extra texel in each direction keeps
        // neighbours from touching.
        if (m_layers[i].faceRegion.getType() == type &&
            m_layers[i].packer.addRectangle(static_cast<uint16_t>(width + 1), static_cast<uint16_t>(height + 1), x, y)) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        // A face is four layer slots: four gray layers, one per channel, or one colour layer
        // over all four channels (its other slots take no regions).
        if (m_usedLayers + 4 > kMaxLayers || m_usedFaces >= 6) {
            // A bitmap larger than a layer fits no page: it opens none.
            if (width + 1u > m_textureSize - 2u || height + 1u > m_textureSize - 2u) return kInvalidRegion;
            // A new page sets m_usedLayers and m_usedFaces back to 0, so the code below starts at
            // its first face.
            if (!openPage()) {
                m_full = true;
                return kInvalidRegion;
            }
        }
        for (uint32_t c = 0; c < 4; ++c) {
            AtlasRegion& face = m_layers[m_usedLayers + c].faceRegion;
            face.x = face.y = 0;
            face.width = face.height = m_textureSize;
            if (type == AtlasRegion::TYPE_GRAY || c == 0)
                face.setMask(type, m_usedFaces, c);
            else
                face.setMask(0, m_usedFaces, c);
        }
        // The first of the four slots is used now. For gray, the search above reaches the other
        // three channels once this one has no room.
        index = static_cast<int>(m_usedLayers);
        m_usedLayers += 4;
        ++m_usedFaces;
        if (!m_layers[index].packer.addRectangle(static_cast<uint16_t>(width + 1), static_cast<uint16_t>(height + 1),
                                                 x, y))
            return kInvalidRegion;
    }
    AtlasRegion region;
    region.x = x;
    region.y = y;
    region.width = width;
    region.height = height;
    region.mask = m_layers[index].faceRegion.mask;
    // Must come before the outline is taken off, because the bitmap's rows are as long as the full
    // width.
    updateRegion(region, bitmap);
    // The reported rectangle leaves the outline out; an empty bitmap stays empty.
    region.x = static_cast<uint16_t>(region.x + outline);
    region.y = static_cast<uint16_t>(region.y + outline);
    // Width 20 with outline 2 reports 16; width 3 gives 0, where a plain subtraction would wrap to
    // 65535.
    region.width = static_cast<uint16_t>(width > 2 * outline ? width - 2 * outline : 0);
    region.height = static_cast<uint16_t>(height > 2 * outline ? height - 2 * outline : 0);
    m_regions[m_regionCount] = region;
    m_regionPages[m_regionCount] = static_cast<uint8_t>(m_closedPages.size());
    return m_regionCount++;
}

void Atlas::updateRegion(const AtlasRegion& region, const uint8_t* bitmap)
{
    // Without a bitmap the region keeps its reserved place but no pixels are written.
    if (!bitmap || region.width == 0 || region.height == 0) return;
    const uint32_t size = m_textureSize;
    const uint32_t face = region.getFaceIndex();
    if (face >= 6 || region.x + region.width > size || region.y + region.height > size) return;
    uint8_t* faceBuffer = m_textureBuffer.data() + static_cast<size_t>(face) * size * size * 4;
    const uint32_t w = region.width, h = region.height;
    const rkit::Memory* mem = rkit::isValid(m_texture) ? rkit::alloc(w * h * 4) : nullptr;
    if (region.getType() == AtlasRegion::TYPE_BGRA8) {
        for (uint32_t r = 0; r < h; ++r)
            std::memcpy(faceBuffer + ((region.y + r) * size + region.x) * 4, bitmap + static_cast<size_t>(r) * w * 4,
                        w * 4);
    } else {
        // A gray bitmap has one byte per pixel, written to a single channel: column 3 of row 0 in
        // channel 2 is byte 14 of the face.
        const uint32_t component = region.getComponentIndex();
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c)
                faceBuffer[((region.y + r) * size + region.x + c) * 4 + component] = bitmap[r * w + c];
    }
    if (!mem) return;
    // The whole texels as they now stand, so the other channels keep their glyphs.
    for (uint32_t r = 0; r < h; ++r)
        std::memcpy(mem->data + static_cast<size_t>(r) * w * 4, faceBuffer + ((region.y + r) * size + region.x) * 4,
                    w * 4);
    rkit::updateTextureCube(m_texture, static_cast<uint8_t>(face), region.x, region.y, region.width, region.height,
                            mem);
}

const AtlasRegion& Atlas::getRegion(uint16_t index) const
{
    // An unknown index yields a blank region instead of a read past the used entries.
    static const AtlasRegion none;
    return index < m_regionCount ? m_regions[index] : none;
}

void Atlas::packUV(uint16_t regionIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const
{
    if (regionIndex >= m_regionCount) return;
    packUV(m_regions[regionIndex], vertexBuffer, offset, stride);
}

void Atlas::packFaceLayerUV(uint32_t layerIndex, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const
{
    if (layerIndex >= kMaxLayers) return;
    packUV(m_layers[layerIndex].faceRegion, vertexBuffer, offset, stride);
}

void Atlas::packUV(const AtlasRegion& region, uint8_t* vertexBuffer, uint32_t offset, uint32_t stride) const
{
    const float s = m_texelSize;
    // Maps texels to the signed 16-bit range. At size 512 a texel spans about 128 units, so with
    // the positive shift texel 0 gives -32703, 256 gives 64, and 512 saturates at 32767.
    auto coord = [&](uint32_t texel, float shift) {
        // A whole face's edge lies half a texel outside the 16-bit range: saturate, never wrap.
        const int32_t v = static_cast<int32_t>(static_cast<float>(texel) * s + shift - 32767.0f);
        return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    };
    const int16_t x0 = coord(region.x, m_texelOffset[0]);
    const int16_t x1 = coord(region.x + region.width, m_texelOffset[0]);
    const int16_t y0 = coord(region.y, m_texelOffset[1]);
    const int16_t y1 = coord(region.y + region.height, m_texelOffset[1]);
    // The fourth component tells which channel holds the pixels: 0, 8191, 16383 or 24575.
    const int16_t t = static_cast<int16_t>(static_cast<int32_t>(region.getComponentIndex() * 8191.75f));
    const int16_t corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const uint32_t face = region.getFaceIndex();
    if (face > 5) return;
    for (int k = 0; k < 4; ++k) {
        const int16_t x = corners[k][0], y = corners[k][1];
        int16_t uvw[3];
        // The component held at an extreme selects the cube face, in the order +X, -X, +Y, -Y, +Z,
        // -Z; the other two carry x and y with the signs that face's orientation needs.
        switch (face) {
        case 0: uvw[0] = 32767, uvw[1] = static_cast<int16_t>(-y), uvw[2] = static_cast<int16_t>(-x); break;
        case 1: uvw[0] = -32768, uvw[1] = static_cast<int16_t>(-y), uvw[2] = x; break;
        case 2: uvw[0] = x, uvw[1] = 32767, uvw[2] = y; break;
        case 3: uvw[0] = x, uvw[1] = -32768, uvw[2] = static_cast<int16_t>(-y); break;
        case 4: uvw[0] = x, uvw[1] = static_cast<int16_t>(-y), uvw[2] = 32767; break;
        default: uvw[0] = static_cast<int16_t>(-x), uvw[1] = static_cast<int16_t>(-y), uvw[2] = -32768; break;
        }
        // Each vertex receives four 16-bit values here, so the buffer must reach eight bytes past
        // offset + 3 * stride, and offset and stride must keep the address aligned for them.
        int16_t* v = reinterpret_cast<int16_t*>(vertexBuffer + offset + static_cast<size_t>(k) * stride);
        v[0] = uvw[0];
        v[1] = uvw[1];
        v[2] = uvw[2];
        v[3] = t;
    }
}

}  // namespace gfx
