// Quads of text buffers on the CPU side: decorations in order, tabs, a taller font moving what
// came before, and lines drawn only as far as the owner's array and the text reach.
#include <gtest/gtest.h>

#include <memory>

#include "ResourceReader.h"
#include "graphics/engine/gfx/text/CubeAtlas.h"
#include "graphics/engine/gfx/text/RenderText.h"
#include "textlayout/TextLayoutManager.h"

namespace {

using namespace gfx;

class TextBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        asset::setGlobalFileReader(std::make_shared<test::ResourceReader>());
        manager.bind(&atlas);
        ASSERT_TRUE(isValid(manager.getFontHandle(20, false, false)));
    }
    void TearDown() override
    {
        manager.unbind();
        asset::setGlobalFileReader(nullptr);
    }
    Atlas atlas{512, 4096};
    TextLayoutManager manager;
    TextBuffer buffer{&manager};
};

TEST_F(TextBuffers, DecoratedCharacterIsFiveQuadsInOrder)
{
    const FontHandle font = manager.getFontHandle(20, false, false);
    buffer.setStyle(TextBuffer::STYLE_BACKGROUND | TextBuffer::STYLE_UNDERLINE | TextBuffer::STYLE_OVERLINE |
                    TextBuffer::STYLE_STRIKE_THROUGH);
    buffer.setPenPosition(10, 5, 1000000);
    const char32_t h = U'H';
    buffer.appendText(font, &h);
    ASSERT_EQ(buffer.vertexCount(), 20u);
    EXPECT_EQ(buffer.indexCount(), 30u);
    const uint8_t order[] = {8, 2, 1, 4, 0};
    for (int q = 0; q < 5; ++q) EXPECT_EQ(buffer.styleTags()[q * 4], order[q]) << q;
    const FontInfo& fi = manager.getFontInfo(font);
    const TextVertex* v = buffer.vertices();
    EXPECT_FLOAT_EQ(v[0].y, 5);                                             // background top
    EXPECT_FLOAT_EQ(v[1].y, 5 + fi.ascender - fi.descender + fi.lineGap);  // and bottom
    EXPECT_FLOAT_EQ(v[4].y, 5 + fi.ascender - 0.5f * fi.descender);          // underline
    EXPECT_FLOAT_EQ(v[2].x - v[0].x, manager.getGlyphInfo(font, 'H')->advance_x);
    // Corners (x0, y0), (x0, y1), (x1, y1), (x1, y0); indices 0 1 2 0 2 3 per quad.
    EXPECT_EQ(v[16].x, v[17].x);
    EXPECT_EQ(v[17].y, v[18].y);
    const uint16_t* idx = buffer.indices();
    EXPECT_EQ(idx[24], 16);
    EXPECT_EQ(idx[29], 19);
}

TEST_F(TextBuffers, TabIsFourSpacesAndLineFeedDrawsNothing)
{
    const FontHandle font = manager.getFontHandle(20, false, false);
    const char32_t text[] = U"\t\n";
    buffer.appendText(font, text, text + 2);
    EXPECT_EQ(buffer.vertexCount(), 16u);
    EXPECT_FLOAT_EQ(buffer.getRectangleWidth(), 4 * manager.getGlyphInfo(font, ' ')->advance_x);
}

TEST_F(TextBuffers, TallerFontMovesEarlierQuadsDown)
{
    const FontHandle small = manager.getFontHandle(20, false, false);
    const FontHandle big = manager.getFontHandle(30, false, false);
    const float dy = manager.getFontInfo(big).ascender - manager.getFontInfo(small).ascender;
    ASSERT_GT(dy, 0);
    buffer.setStyle(TextBuffer::STYLE_BACKGROUND);
    const char32_t a = U'a';
    buffer.appendText(small, &a);
    const float glyphY = buffer.vertices()[4].y;
    buffer.setPenPosition(0, 40, 1000000);
    buffer.appendText(big, &a);
    EXPECT_FLOAT_EQ(buffer.vertices()[4].y, glyphY + dy);
    const FontInfo& fi = manager.getFontInfo(big);
    EXPECT_FLOAT_EQ(buffer.vertices()[0].y, 40 - fi.ascender);
    EXPECT_FLOAT_EQ(buffer.vertices()[1].y, 40 + fi.ascender - fi.descender + fi.lineGap);
}

TEST_F(TextBuffers, LinesStopAtTheStoreAndTheText)
{
    RenderText render(&manager);
    TextMarker marker;
    const short chars[] = {'a', 'b', 'c'};
    marker.text = B16String(chars, 3);
    TextStyleField run;
    run.end = 2;
    run.markup.fontSizeF = 20;
    marker.styles.push_back(run);
    TextLineDesc lines[2] = {{20, 0, 0, 2}, {20, 0, 2, 50}};  // the second reaches past the text
    TextLineLayoutDesc desc;
    desc.lines = lines;
    desc.lineCount = 5;  // more lines than the array holds
    desc.lineCapacity = 2;
    TextBuffer out(&manager);
    render.layOut(out, {0, 0}, marker, desc);
    EXPECT_EQ(out.vertexCount(), 12u);
    desc.lineCapacity = 1;
    render.layOut(out, {0, 0}, marker, desc);
    EXPECT_EQ(out.vertexCount(), 8u);
}

TEST_F(TextBuffers, EachCharacterDrawsInItsOwnRun)
{
    // A run per character, listed last to first, under a run over all that is listed after them.
    // Runs count positions from 1, as the editor and the peers write them: character j is at j + 1.
    RenderText render(&manager);
    TextMarker marker;
    const short chars[] = {'a', 'b', 'c', 'd'};
    marker.text = B16String(chars, 4);
    const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u};
    for (int j = 3; j >= 0; --j) {
        TextStyleField run;
        run.start = run.end = j + 1;
        run.markup.fontSizeF = 20;
        run.markup.fontColor = static_cast<int>(colours[j]);
        marker.styles.push_back(run);
    }
    TextStyleField all;
    all.start = 1;
    all.end = 4;
    all.markup.fontSizeF = 20;
    all.markup.fontColor = 0xFF123456;
    marker.styles.push_back(all);
    TextLineDesc lines[1] = {{20, 0, 0, 4}};
    TextLineLayoutDesc desc;
    desc.lines = lines;
    desc.lineCount = 1;
    desc.lineCapacity = 1;
    TextBuffer out(&manager);
    render.layOut(out, {0, 0}, marker, desc);
    ASSERT_EQ(out.vertexCount(), 16u);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out.vertices()[j * 4].rgba, colours[j]) << j;
}

TEST_F(TextBuffers, ManyTextsInAFrameShareOneBuffer)
{
    // Each buffer holds room for 8187 quads (some 0.8 MB): one kept per text until the frame's end
    // made the pool as large as the board's count of texts, for good.
    RenderText render(&manager);
    TextMarker marker;
    const short chars[] = {'a', 'b'};
    marker.text = B16String(chars, 2);
    TextStyleField run;
    run.end = 2;
    run.markup.fontSizeF = 20;
    marker.styles.push_back(run);
    TextLineDesc lines[1] = {{20, 0, 0, 2}};
    TextLineLayoutDesc desc;
    desc.lines = lines;
    desc.lineCount = 1;
    desc.lineCapacity = 1;
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int frame = 0; frame < 2; ++frame) {
        render.beginFrame();
        for (int text = 0; text < 40; ++text) render.render(model, {0, text * 30}, 0, marker, desc);
        render.endFrame();
    }
    EXPECT_EQ(render.bufferPoolSize(), 1u);
}

TEST_F(TextBuffers, PoolGrowsPastTheOldHandleTable)
{
    TextBufferManager buffers(&manager);
    std::vector<TextBufferManager::Handle> handles;
    for (int i = 0; i < 300; ++i) handles.push_back(buffers.createTextBuffer(FONT_TYPE_DISTANCE));
    EXPECT_NE(buffers.get(handles.back()), nullptr);
    for (auto h : handles) buffers.destroyTextBuffer(h);
    buffers.createTextBuffer(FONT_TYPE_DISTANCE);
    EXPECT_EQ(buffers.poolSize(), 300u) << "freed buffers are reused";
}

}  // namespace
