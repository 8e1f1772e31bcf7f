// Fonts of the packaged face, text blocks and line breaking, measured without a GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ResourceReader.h"
#include "icore/AssetIO.h"
#include "textlayout/FontManager.h"
#include "textlayout/TextLayout.h"
#include "textlayout/TextLayoutManager.h"

namespace {

using namespace gfx;

using DirReader = test::ResourceReader;

// Records what the font manager stores; hands out region indices in order.
class RecordingAtlas : public IAtlas {
public:
    // Filled by position in addRegion, so the field order matters: outline comes before type here,
    // while addRegion takes them the other way round.
    struct Call {
        uint16_t width, height, outline;
        AtlasRegion::Type type;
    };
    uint16_t addRegion(uint16_t w, uint16_t h, const uint8_t*, AtlasRegion::Type type, uint16_t outline) override
    {
        calls.push_back({w, h, outline, type});
        // The index is the position of the call just recorded, so a test can go from a glyph to
        // its stored bitmap with calls[glyph.regionIndex].
        return static_cast<uint16_t>(calls.size() - 1);
    }
    void updateRegion(const AtlasRegion&, const uint8_t*) override {}
    void packUV(uint16_t, uint8_t*, uint32_t, uint32_t) const override {}
    void packUV(const AtlasRegion&, uint8_t*, uint32_t, uint32_t) const override {}
    void packFaceLayerUV(uint32_t, uint8_t*, uint32_t, uint32_t) const override {}
    uint16_t getTextureHandle() const override { return 0; }
    // One default region answers for whatever index is asked; tests read sizes from calls, not
    // from here.
    const AtlasRegion& getRegion(uint16_t) const override { return region; }
    uint16_t getTextureSize() const override { return 512; }
    uint16_t getRegionCount() const override { return static_cast<uint16_t>(calls.size()); }
    const AtlasRegion* getRegionBuffer() const override { return &region; }
    uint32_t getTextureBufferSize() const override { return 0; }
    const uint8_t* getTextureBuffer() const override { return nullptr; }
    std::vector<Call> calls;
    AtlasRegion region;
};


TEST(TextBlocks, CutsByClass)
{
    struct Case {
        std::u32string text;
        std::vector<std::vector<uint32_t>> blocks;  // start, count, type
    };
    // The blocks cover the text without gaps. In the first case the five letters at 0 are type 1,
    // the comma at 5 type 2, the space at 6 type 0, the two ideographs at 7 type 4 and the two
    // newlines at 12 type 3. Type 4 also takes the digit, the accented letter, the tab and the
    // carriage return.
    const std::vector<Case> cases = {
        {U"Hello, \u4F60\u597D ab\n\n", {{0, 5, 1}, {5, 1, 2}, {6, 1, 0}, {7, 2, 4}, {9, 1, 0}, {10, 2, 1}, {12, 2, 3}}},
        {U"a1", {{0, 1, 1}, {1, 1, 4}}},
        {U"\u00E4", {{0, 1, 4}}},
        {U"!!!", {{0, 3, 2}}},
        {U"\t\r", {{0, 2, 4}}},
        {U"", {}},
    };
    TextLayout layout;
    for (const Case& c : cases) {
        const std::vector<TextBlock> got = layout.SpliteTextBlock(c.text);
        // Must stop the test on a mismatch, since the loop below indexes the expected blocks by
        // the actual count.
        ASSERT_EQ(got.size(), c.blocks.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.blocks[i][0]) << i;
            EXPECT_EQ(got[i].count, c.blocks[i][1]) << i;
            EXPECT_EQ(static_cast<uint32_t>(got[i].type), c.blocks[i][2]) << i;
        }
    }
}

TEST(TextBlocks, PositionsPastSixteenBits)
{
    // 70000 is past 65535: a count kept in 16 bits would come back as 70000 - 65536 = 4464.
    std::u32string text(70000, U'a');
    text += U"!";
    const std::vector<TextBlock> got = TextLayout().SpliteTextBlock(text);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].count, 70000u);
    EXPECT_EQ(got[1].start, 70000u);
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Font lookup depends on this process-wide reader, so it is set before the manager is
        // bound; TearDown undoes the two in reverse order.
        asset::setGlobalFileReader(std::make_shared<DirReader>());
        manager.bind(&atlas);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can take a valid
        // font for granted.
        ASSERT_TRUE(isValid(manager.getFontHandle(24, false, false))) << "the build's font is missing";
    }
    void TearDown() override
    {
        manager.unbind();
        asset::setGlobalFileReader(nullptr);
    }
    // Builds a text with a single style run over all its units. Without a size it uses 20, the
    // same default as advance(), so widths summed from advance() match what the layout measures.
    TextMarker marker(const std::u32string& text, float size = 20)
    {
        TextMarker m;
        std::vector<short> units;
        // One unit per character, with no surrogate pairs: only characters up to U+FFFF survive
        // the cast.
        for (char32_t c : text) units.push_back(static_cast<short>(c));
        m.text = B16String(units.data(), static_cast<int>(units.size()));
        TextStyleField run;
        run.start = 0;
        run.end = static_cast<int>(units.size());
        run.markup.fontSizeF = size;
        m.styles.push_back(run);
        return m;
    }
    float advance(char32_t c, int size = 20) { return manager.metrics(size, false, false, c).first; }
    // Declared before the manager so that it is destroyed after it; the manager is bound to its
    // address.
    RecordingAtlas atlas;
    TextLayoutManager manager;
};

TEST_F(Fonts, ScaledFontBorrowsTheMastersGlyphs)
{
    FontManager* fonts = manager.getGlyphLoader()->getFontManager();
    const FontHandle small = manager.getFontHandle(24, false, false);
    const FontHandle master = manager.getFontHandle(48, false, false);
    const FontInfo& info = manager.getFontInfo(small);
    // The descender is negative, below the baseline, so the difference is the full line height and
    // equals the requested size.
    EXPECT_NEAR(info.ascender - info.descender, 24.0f, 1e-3);
    // 24 / 48: scaled sizes derive from a master of size 48.
    EXPECT_FLOAT_EQ(info.scale, 0.5f);
    EXPECT_GE(manager.getFontInfo(manager.getFontHandle(2, false, false)).underlineThickness, 1.0f);

    const GlyphInfo m = *fonts->getGlyphInfo(master, 'H');
    // Taken after the master's glyph is fetched, so that its own bitmap is already counted and
    // only a second one would change the number.
    const size_t stored = atlas.calls.size();
    const GlyphInfo s = *fonts->getGlyphInfo(small, 'H');
    EXPECT_EQ(atlas.calls.size(), stored) << "a second size must not rasterise again";
    EXPECT_FLOAT_EQ(s.width, m.width * 0.5f);
    EXPECT_FLOAT_EQ(s.height, m.height * 0.5f);
    EXPECT_FLOAT_EQ(s.offset_x, m.offset_x * 0.5f);
    EXPECT_FLOAT_EQ(s.offset_y, m.offset_y * 0.5f);
    EXPECT_FLOAT_EQ(s.advance_x, m.advance_x * 0.5f);
    // The two sizes share one bitmap; only the metrics are scaled.
    EXPECT_EQ(s.regionIndex, m.regionIndex);
}

TEST_F(Fonts, GlyphsAreStoredPaddedAndMissingOnesAreGlyphZero)
{
    // The black glyph: a white 3 x 3 block with outline 1.
    ASSERT_FALSE(atlas.calls.empty());
    // This entry was recorded during SetUp, before the body asks for a glyph.
    EXPECT_EQ(atlas.calls[0].width, 3);
    EXPECT_EQ(atlas.calls[0].outline, 1);

    const FontHandle font = manager.getFontHandle(48, false, false);
    const GlyphInfo* h = manager.getGlyphInfo(font, 'H');
    ASSERT_TRUE(h);
    EXPECT_GT(h->glyphIndex, 0);
    const RecordingAtlas::Call& stored = atlas.calls[h->regionIndex];
    EXPECT_EQ(stored.outline, 2);
    EXPECT_EQ(stored.type, AtlasRegion::TYPE_GRAY);
    EXPECT_EQ(stored.width, static_cast<uint16_t>(std::ceil(h->width)));
    // Offsets grow downwards from the baseline, so a top edge above it is negative.
    EXPECT_LT(h->offset_y, -30.0f) << "a capital's top sits high above the baseline";

    const GlyphInfo* space = manager.getGlyphInfo(font, ' ');
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance_x, 0);

    const GlyphInfo* emoji = manager.getGlyphInfo(font, 0x1F600);
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->glyphIndex, 0);
    EXPECT_EQ(manager.getGlyphInfo(font, 0x1F600), emoji) << "cached under its code point";

    // h is still read below, after several more lookups and the creation of another font: the test
    // counts on cached glyphs keeping their address.
    const GlyphInfo* bold = manager.getGlyphInfo(manager.getFontHandle(48, true, false), 'H');
    ASSERT_TRUE(bold);
    EXPECT_GT(bold->width, h->width);
    // Bold has a bitmap of its own rather than borrowing the regular one.
    EXPECT_NE(bold->regionIndex, h->regionIndex);
}

TEST_F(Fonts, DistanceFieldRunsFromInsideToOutside)
{
    // Straight from the font: across the stem of an "I" the field rises from the padded border
    // (6 pixels outside of a radius of 8: about 32) to well above the edge's 127 in the middle of
    // the stem, crossing 128 once on each side.
    std::vector<uint8_t> file;
    {
        DirReader r;
        ASSERT_TRUE(r.open("font/SourceHanSansCNVF-emoji.ttf", nullptr));
        file.resize(static_cast<size_t>(r.seek(0, asset::Whence::End)));
        // The seek to the end only measured the file; without going back the read would start
        // there and return nothing.
        r.seek(0, asset::Whence::Begin);
        ASSERT_EQ(r.read(file.data(), static_cast<int>(file.size()), nullptr), static_cast<int>(file.size()));
        r.close();
    }
    TrueTypeFont font;
    ASSERT_TRUE(font.init(file.data(), static_cast<uint32_t>(file.size()), 2, 48, false, false));
    std::vector<uint8_t> bitmap(FontManager::kBakeBufferSize);
    GlyphInfo g;
    ASSERT_TRUE(font.bakeGlyphDistance('I', g, bitmap.data(), bitmap.size()));
    const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
    const uint8_t* mid = &bitmap[static_cast<size_t>(h / 2) * w];
    // 128 spread over a radius of 8 is 16 per pixel, so 6 pixels outside gives 128 - 6 * 16 = 32.
    // The tolerance of 8 is half a pixel.
    EXPECT_NEAR(mid[0], 32, 8);
    EXPECT_GT(mid[w / 2], 150);
    int crossings = 0;
    // Counts changes of side around 128 along the middle row: one on entering the stem and one on
    // leaving it.
    for (int x = 1; x < w; ++x) crossings += (mid[x - 1] < 128) != (mid[x] < 128);
    EXPECT_EQ(crossings, 2);
    EXPECT_FALSE(font.bakeGlyphDistance('I', g, bitmap.data(), 16)) << "a glyph larger than the buffer";
}

TEST_F(Fonts, SixteenthSizeEvictsTheOldest)
{
    GlyphLoader* loader = manager.getGlyphLoader();
    // Puts the bitmap of 'x' in the master first, so the lookup at size 1 further down has
    // something to reuse.
    manager.getGlyphInfo(manager.getFontHandle(48, false, false), 'x');
    // SetUp already asked for size 24. With the oldest going first, these sixteen sizes push out
    // 24 and then 1, which leaves 2 to 16: fifteen fonts.
    for (int size = 1; size <= 16; ++size) manager.getFontHandle(size, false, false);
    EXPECT_EQ(loader->scaledFontCount(), 15u);
    EXPECT_FALSE(loader->hasScaledFont(GlyphLoader::genCacheKey(false, false, 1)));
    const size_t stored = atlas.calls.size();
    const GlyphInfo* again = manager.getGlyphInfo(manager.getFontHandle(1, false, false), 'x');
    ASSERT_TRUE(again);
    EXPECT_EQ(atlas.calls.size(), stored) << "the master's bitmap is reused";
    // Bringing size 1 back needs a place again, and 2 is now the oldest.
    EXPECT_FALSE(loader->hasScaledFont(GlyphLoader::genCacheKey(false, false, 2)));
}

TEST_F(Fonts, LinesBreak)
{
    TextLineDesc lines[8];
    auto layout = [&](const TextMarker& m, float maxWidth) {
        TextLineLayoutDesc d;
        d.maxWidth = maxWidth;
        // Goes in as the capacity of the array and comes back as the number of lines, so it must
        // be set again before each call.
        d.lineCount = 8;
        d.lines = lines;
        // The array is shared by all the layouts below. Resetting it to -1 shows which entries a
        // call left alone and keeps results of the previous call out.
        for (auto& l : lines) l = {-1, -1, -1, -1};
        manager.metrics(&m, d);
        return d;
    };
    // The largest finite float, used as a width without limit.
    const float huge = 3.4028235e38f;

    TextLineLayoutDesc d = layout(marker(U""), 100);
    EXPECT_EQ(d.lineCount, 0);
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(lines[0].start, -1) << "an empty text touches no entry";

    d = layout(marker(U"\n\n"), 100);
    ASSERT_EQ(d.lineCount, 3);
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[1].start, 0);
    EXPECT_EQ(lines[2].start, 1);
    EXPECT_EQ(lines[2].count, 1);

    std::u32string longText;
    for (int i = 0; i < 300; ++i) longText += U"\u4F60 word, ";
    d = layout(marker(longText), huge);
    EXPECT_EQ(d.lineCount, 1);

    // A word that does not fit the rest of the line moves down whole.
    const float ab = advance('a') + advance('b');
    // Room for "ab a" but not for the last b. The second word therefore moves down whole from
    // index 3, and the space at index 2 stays counted in the first line.
    d = layout(marker(U"ab ab"), ab + advance(' ') + advance('a'));
    ASSERT_EQ(d.lineCount, 2);
    EXPECT_EQ(lines[1].start, 3);
    EXPECT_EQ(lines[0].count, 3);

    // A word wider than the line starts a new line, then breaks by character.
    d = layout(marker(U"a bbbbbb"), 3 * advance('b') + 0.5f);
    // The b's begin at index 2 and three fit on a line, giving "a ", then 2 to 4, then 5 to 7. The
    // extra 0.5 in the width keeps rounding from pushing the third b out.
    ASSERT_EQ(d.lineCount, 3);
    EXPECT_EQ(lines[1].start, 2);
    EXPECT_EQ(lines[2].start, 5);

    // A closing comma stays on its line past the width.
    d = layout(marker(U"ab,"), ab);
    EXPECT_EQ(d.lineCount, 1);
    // The reported width includes the comma, so it can exceed the maximum that was asked for.
    EXPECT_FLOAT_EQ(d.width, ab + advance(','));

    // CJK breaks between any two characters.
    d = layout(marker(U"\u4F60\u597D\u4F60"), advance(0x4F60) * 2.5f);
    // Two and a half characters of room hold two, so the third, at index 2, opens the next line.
    ASSERT_EQ(d.lineCount, 2);
    EXPECT_EQ(lines[1].start, 2);
}

// A tab counts four of its glyph's widths in its block's width, but the block broken character by
// character steps by the tab's advance: with a line that ends between the two, the tab's place
// at the first line's end follows its advance alone.
TEST_F(Fonts, TabBreaksByItsAdvanceInsideABlock)
{
    const FontHandle font = manager.getFontHandle(20, false, false);
    const GlyphInfo* tab = manager.getGlyphInfo(font, '\t');
    ASSERT_TRUE(tab);
    const float ideograph = advance(0x4F60), step = tab->advance_x, counted = 4.0f * tab->width;
    ASSERT_GT(std::abs(counted - step), 1.0f) << "the font's tab must tell the two apart";
    TextLineDesc lines[4];
    TextLineLayoutDesc d;
    // Say the advance is 10 and the four widths are 30: the room left after the ideograph is 20,
    // so the tab fits by its advance and would not by its widths. With the values swapped the
    // outcome flips, which the comparison at the end allows for.
    d.maxWidth = ideograph + (step + counted) / 2;  // between a tab's advance and its four widths
    d.lineCount = 4;
    d.lines = lines;
    const TextMarker text = marker(U"\u4F60\t\u4F60\u4F60");
    manager.metrics(&text, d);
    ASSERT_GE(d.lineCount, 2);
    const bool tabOnFirstLine = lines[0].count >= 2;
    EXPECT_EQ(tabOnFirstLine, step < counted) << "tab advance " << step << ", four widths " << counted;
}

TEST_F(Fonts, LinesBeyondTheStoreAreCountedNotStored)
{
    // One entry more than the capacity passed below; the last one must keep its -1.
    std::vector<TextLineDesc> lines(101, TextLineDesc{-1, -1, -1, -1});
    TextLineLayoutDesc d;
    d.maxWidth = 500;
    d.lineCount = 100;
    d.lines = lines.data();
    const TextMarker m = marker(std::u32string(149, U'\n'));
    manager.metrics(&m, d);
    // The count goes beyond the capacity, so a caller must limit it to the array's size before
    // walking the entries.
    EXPECT_EQ(d.lineCount, 150);
    EXPECT_EQ(lines[99].start, 98);
    EXPECT_EQ(lines[99].count, 0);
    EXPECT_EQ(lines[100].start, -1) << "nothing written past the store";
    // The height covers all 150 lines, including the 50 that were not stored.
    EXPECT_NEAR(d.height, 150 * (lines[1].height + lines[1].gap), 1e-2);
}

TEST_F(Fonts, PeerShapedMarkersLayOut)
{
    TextLineDesc lines[4];
    TextLineLayoutDesc d;
    d.maxWidth = 100;
    d.lineCount = 4;
    d.lines = lines;
    TextMarker noRuns = marker(U"ab\ncd");
    // Text without a style run must still be measured and broken at its newline.
    noRuns.styles.clear();
    manager.metrics(&noRuns, d);
    EXPECT_EQ(d.lineCount, 2);

    TextMarker wild = marker(U"abc");
    // The run starts before the text and ends far beyond its three units, with a size that is not
    // a number; a second run over the same range adds a huge size. The text must still come out as
    // one line.
    wild.styles[0].start = -50;
    wild.styles[0].end = 1 << 30;
    wild.styles[0].markup.fontSizeF = std::nanf("");
    TextStyleField huge = wild.styles[0];
    huge.markup.fontSizeF = 1e30f;
    wild.styles.push_back(huge);
    // The previous call left its line count of 2 here, so the capacity is set anew.
    d.lineCount = 4;
    manager.metrics(&wild, d);
    EXPECT_EQ(d.lineCount, 1);
    // Sizes are held within 0 to 65535 and fractions are cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(TextLayoutManager::pixelSizeOf(1e30f), 65535);
    EXPECT_EQ(TextLayoutManager::pixelSizeOf(-3), 0);
    EXPECT_EQ(TextLayoutManager::pixelSizeOf(12.9f), 12);
}

TEST(TextLayoutManagerUnbound, NoFontFileGivesNoFonts)
{
    // The reader is global to the process, so it is cleared here instead of relying on which test
    // ran before.
    asset::setGlobalFileReader(nullptr);
    TextLayoutManager manager;
    manager.bind(nullptr);
    EXPECT_FALSE(isValid(manager.getFontHandle(20, false, false)));
    TextMarker m;
    const short a[] = {'a'};
    m.text = B16String(a, 1);
    TextLineLayoutDesc d;
    // With no font to measure by, the call must return normally and leave the width at 0.
    manager.metrics(&m, d);
    EXPECT_EQ(d.width, 0);
}

}  // namespace
