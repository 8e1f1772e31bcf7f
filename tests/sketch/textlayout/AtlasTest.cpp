// The glyph atlas on the CPU side: packing, layers and faces, texture coordinates, and the
// full-atlas reset that lets text bake its glyphs again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ResourceReader.h"
#include "graphics/engine/gfx/text/CubeAtlas.h"
#include "textlayout/TextLayoutManager.h"

namespace {

using namespace gfx;

std::vector<uint8_t> gray(int w, int h, uint8_t v = 200) { return std::vector<uint8_t>(static_cast<size_t>(w) * h, v); }

TEST(Atlas, FirstRegionSitsInsideTheBorderWithoutItsOutline)
{
    Atlas atlas(512, 4096);
    const auto bitmap = gray(10, 8);
    const uint16_t r = atlas.addRegion(10, 8, bitmap.data(), AtlasRegion::TYPE_GRAY, 2);
    ASSERT_EQ(r, 0);
    const AtlasRegion& region = atlas.getRegion(r);
    EXPECT_EQ(region.x, 3);
    EXPECT_EQ(region.y, 3);
    EXPECT_EQ(region.width, 6);
    EXPECT_EQ(region.height, 4);
    EXPECT_EQ(region.getFaceIndex(), 0u);
    EXPECT_EQ(region.getComponentIndex(), 0u);
    // Written into channel 0 of face 0 only.
    const uint8_t* texel = atlas.getTextureBuffer() + (1 * 512 + 1) * 4;
    EXPECT_EQ(texel[0], 200);
    EXPECT_EQ(texel[1], 0);
}

TEST(Atlas, GrayLayersFillChannelByChannelBeforeANewFace)
{
    Atlas atlas(512, 4096);
    const auto big = gray(509, 509);
    const auto wide = gray(510, 1);
    EXPECT_EQ(atlas.addRegion(510, 1, wide.data(), AtlasRegion::TYPE_GRAY, 0), kInvalidRegion);
    EXPECT_FALSE(atlas.isFull()) << "too large for a layer is not a full atlas";

    Atlas fresh(512, 4096);
    for (uint32_t i = 0; i < 8; ++i) {
        const uint16_t r = fresh.addRegion(509, 509, big.data(), AtlasRegion::TYPE_GRAY, 0);
        ASSERT_NE(r, kInvalidRegion) << i;
        EXPECT_EQ(fresh.getRegion(r).getFaceIndex(), i / 4) << i;
        EXPECT_EQ(fresh.getRegion(r).getComponentIndex(), i % 4) << i;
    }
    // A colour region takes a whole face of its own.
    const std::vector<uint8_t> colour(8 * 8 * 4, 255);
    const uint16_t c = fresh.addRegion(8, 8, colour.data(), AtlasRegion::TYPE_BGRA8, 0);
    ASSERT_NE(c, kInvalidRegion);
    EXPECT_EQ(fresh.getRegion(c).getFaceIndex(), 2u);
    for (int i = 0; i < 12; ++i) ASSERT_NE(fresh.addRegion(509, 509, big.data(), AtlasRegion::TYPE_GRAY, 0), kInvalidRegion);
    EXPECT_FALSE(fresh.isFull());
    const std::vector<uint8_t> bigColour(509 * 509 * 4, 255);
    const uint16_t next = fresh.addRegion(509, 509, bigColour.data(), AtlasRegion::TYPE_BGRA8, 0);
    ASSERT_NE(next, kInvalidRegion) << "the colour face has no room and no face is left: another page takes it";
    EXPECT_EQ(fresh.getRegionPage(next), 1);
    EXPECT_EQ(fresh.getRegion(next).getFaceIndex(), 0u);
    EXPECT_FALSE(fresh.isFull());
}

// A page whose faces are all used opens another: the regions already handed out keep their page
// and place (a frame still draws them), and the atlas is full only once the last page is.
TEST(Atlas, FilledPageOpensAnotherKeepingItsRegions)
{
    struct Case {
        uint16_t size;
        uint32_t pages;
    };
    for (const Case c : {Case{512, 16}, Case{1024, 4}}) {
        Atlas atlas(c.size, 4096);
        EXPECT_EQ(atlas.maxPages(), c.pages);
        const uint16_t side = static_cast<uint16_t>(c.size - 3);
        const auto big = gray(side, side, 9);
        std::vector<uint16_t> regions;
        for (uint32_t i = 0; i < c.pages * Atlas::kMaxLayers; ++i) {
            const uint16_t r = atlas.addRegion(side, side, big.data(), AtlasRegion::TYPE_GRAY, 0);
            ASSERT_NE(r, kInvalidRegion) << c.size << " region " << i;
            regions.push_back(r);
        }
        EXPECT_EQ(atlas.getPageCount(), c.pages);
        for (uint32_t i = 0; i < regions.size(); ++i) {
            const AtlasRegion& region = atlas.getRegion(regions[i]);
            ASSERT_EQ(atlas.getRegionPage(regions[i]), i / Atlas::kMaxLayers) << c.size << " region " << i;
            EXPECT_EQ(region.getFaceIndex(), i % Atlas::kMaxLayers / 4) << i;
            EXPECT_EQ(region.getComponentIndex(), i % 4) << i;
            EXPECT_EQ(region.x, 1);
        }
        EXPECT_FALSE(atlas.isFull());
        EXPECT_FALSE(atlas.wantsReset()) << "pages opened within the first frame are that frame's text";
        EXPECT_EQ(atlas.addRegion(side, side, big.data(), AtlasRegion::TYPE_GRAY, 0), kInvalidRegion);
        EXPECT_TRUE(atlas.isFull());
        atlas.reset();
        EXPECT_EQ(atlas.getPageCount(), 1u);
        EXPECT_EQ(atlas.getRegionCount(), 0);
    }
    // A page opened in a later frame holds text of frames gone by as well: emptied at the next one.
    Atlas atlas(512, 4096);
    const auto big = gray(509, 509);
    for (uint32_t i = 0; i < Atlas::kMaxLayers; ++i) atlas.addRegion(509, 509, big.data(), AtlasRegion::TYPE_GRAY, 0);
    atlas.frameDrawn();
    EXPECT_FALSE(atlas.wantsReset());
    ASSERT_NE(atlas.addRegion(509, 509, big.data(), AtlasRegion::TYPE_GRAY, 0), kInvalidRegion);
    EXPECT_TRUE(atlas.wantsReset());
    EXPECT_FALSE(atlas.isFull());
    atlas.reset();
    EXPECT_FALSE(atlas.wantsReset());
    EXPECT_EQ(atlas.getTextureSize(), 512) << "not full: emptied, not grown";
}

TEST(Atlas, PackerPrefersTheLowestTopThenTheNarrowerNode)
{
    RectanglePacker packer;
    packer.init(32, 32);
    uint16_t x = 0, y = 0;
    ASSERT_TRUE(packer.addRectangle(4, 2, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    ASSERT_TRUE(packer.addRectangle(6, 4, x, y));  // lower on the wide node than across both
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 1);
    ASSERT_TRUE(packer.addRectangle(20, 2, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 1);
    // Skyline (1, 3, w 4), (5, 5, w 6), (11, 3, w 20): tops tie at 4, the narrower node wins.
    ASSERT_TRUE(packer.addRectangle(4, 1, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 3);
    EXPECT_FALSE(packer.addRectangle(31, 1, x, y));
    EXPECT_GT(packer.getUsageRatio(), 0.0f);
}

TEST(Atlas, TextureCoordinatesNameFaceAndChannel)
{
    Atlas atlas(512, 4096);
    AtlasRegion region;
    region.x = 10;
    region.y = 20;
    region.width = 30;
    region.height = 40;
    region.setMask(AtlasRegion::TYPE_GRAY, 1, 2);
    int16_t v[4][4];
    std::memset(v, 0, sizeof v);
    atlas.packUV(region, reinterpret_cast<uint8_t*>(v), 0, 8);
    const float s = 65535.0f / 512, half = s / 2;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k][0], -32768);
        EXPECT_EQ(v[k][3], 16383);
    }
    EXPECT_EQ(v[0][2], static_cast<int16_t>(static_cast<int>(10 * s + half - 32767)));
    EXPECT_EQ(v[0][1], static_cast<int16_t>(-static_cast<int>(20 * s - half - 32767)));
    EXPECT_EQ(v[2][2], static_cast<int16_t>(static_cast<int>(40 * s + half - 32767)));

    // An index naming no region writes nothing.
    std::memset(v, 0x55, sizeof v);
    atlas.packUV(uint16_t{kInvalidRegion}, reinterpret_cast<uint8_t*>(v), 0, 8);
    EXPECT_EQ(v[0][0], 0x5555);
}

TEST(Atlas, FullAtlasIsEmptiedAndGlyphsBakeAgain)
{
    asset::setGlobalFileReader(std::make_shared<test::ResourceReader>());
    Atlas atlas(128, 6);  // the black glyph and five glyphs
    TextLayoutManager manager;
    manager.bind(&atlas);
    const FontHandle font = manager.getFontHandle(20, false, false);
    ASSERT_TRUE(isValid(font));
    const char32_t text[] = U"abcdefgh";
    int refused = 0;
    for (int i = 0; i < 8; ++i) {
        const GlyphInfo* g = manager.getGlyphInfo(font, text[i]);
        ASSERT_TRUE(g);
        EXPECT_GT(g->advance_x, 0) << "the advance is kept without a region";
        refused += g->regionIndex == kInvalidRegion;
    }
    EXPECT_EQ(refused, 3);
    ASSERT_TRUE(atlas.isFull());

    // What the world does at the next frame's start.
    atlas.reset();
    manager.atlasEmptied();
    EXPECT_FALSE(atlas.isFull());
    const GlyphInfo* again = manager.getGlyphInfo(font, 'h');
    ASSERT_TRUE(again);
    EXPECT_NE(again->regionIndex, kInvalidRegion);
    EXPECT_LT(again->regionIndex, atlas.getRegionCount());
    manager.unbind();
    asset::setGlobalFileReader(nullptr);
}

// Filled before one frame had been drawn since it was emptied, the atlas is too small for one
// frame's text and grows at its reset (up to 1024 texels); filled over several frames it is
// only emptied, at the size it has.
TEST(Atlas, AtlasFilledWithinOneFrameGrowsAtItsReset)
{
    struct Case {
        uint16_t size;
        int framesBeforeFull;
        uint16_t sizeAfter;
        uint16_t regionsAfter;
    };
    const Case cases[] = {{128, 0, 256, 24}, {128, 1, 256, 24}, {128, 2, 128, 6}, {1024, 0, 1024, 6}};
    const uint8_t texel = 7;
    for (const Case& c : cases) {
        Atlas atlas(c.size, 6);
        for (int f = 0; f < c.framesBeforeFull; ++f) atlas.frameDrawn();
        while (!atlas.isFull()) atlas.addRegion(1, 1, &texel, AtlasRegion::TYPE_GRAY);
        atlas.reset();
        EXPECT_FALSE(atlas.isFull());
        EXPECT_EQ(atlas.getTextureSize(), c.sizeAfter) << c.size << " after " << c.framesBeforeFull;
        EXPECT_EQ(atlas.getRegionCount(), 0);
        int taken = 0;
        while (atlas.addRegion(1, 1, &texel, AtlasRegion::TYPE_GRAY) != kInvalidRegion) ++taken;
        EXPECT_EQ(taken, c.regionsAfter) << c.size << " after " << c.framesBeforeFull;
        const AtlasRegion& last = atlas.getRegion(static_cast<uint16_t>(taken - 1));
        const uint8_t* at = atlas.getTextureBuffer() +
                            (static_cast<size_t>(last.y) * atlas.getTextureSize() + last.x) * 4;
        EXPECT_EQ(*at, texel) << "written into the texture of the new size";
    }
}

}  // namespace
