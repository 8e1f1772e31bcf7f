#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/rkit/rkit.h"
#include "textlayout/FontManager.h"

namespace gfx {

class TextLayoutManager;

// One text vertex: position, the atlas's cube direction and channel (normalised 16-bit), colour.
struct TextVertex {
    float x, y;
    int16_t u, v, w, t;
    uint32_t rgba;
};
static_assert(sizeof(TextVertex) == 20, "text vertices are 20 bytes");

// Quads of glyphs and decorations along a pen; colours are 0xAABBGGRR, y grows downwards.
class TextBuffer {
public:
    enum Style : uint32_t { STYLE_NORMAL = 0, STYLE_OVERLINE = 1, STYLE_UNDERLINE = 2, STYLE_STRIKE_THROUGH = 4,
                            STYLE_BACKGROUND = 8 };
    static constexpr uint32_t kMaxQuads = 8187;
    static constexpr uint32_t kMaxVertices = kMaxQuads * 4;
    static constexpr uint32_t kMaxIndices = kMaxQuads * 6;

    explicit TextBuffer(TextLayoutManager* manager);
    void setStyle(uint32_t flags) { m_styleFlags = flags; }
    void setTextColor(uint32_t rgba) { m_textColor = rgba; }
    void setBackgroundColor(uint32_t rgba) { m_backgroundColor = rgba; }
    void setOverlineColor(uint32_t rgba) { m_overlineColor = rgba; }
    void setUnderlineColor(uint32_t rgba) { m_underlineColor = rgba; }
    void setStrikeThroughColor(uint32_t rgba) { m_strikeThroughColor = rgba; }
    void setPenPosition(float x, float y, float maxLineWidth)
    {
        m_penX = x;
        m_penY = y;
        m_maxLineWidth = maxLineWidth;
    }
    // Code points from begin up to end; a null end appends exactly one.
    void appendText(FontHandle font, const char32_t* begin, const char32_t* end = nullptr);
    void clearTextBuffer();
    float getRectangleWidth() const { return m_rectangleWidth; }
    // The text colour with its bytes reversed (0xRRGGBBAA).
    uint32_t getTextColor() const { return __builtin_bswap32(m_textColor); }

    const TextVertex* vertices() const { return m_vertices.data(); }
    const uint16_t* indices() const { return m_indices.data(); }
    const uint8_t* styleTags() const { return m_styles.data(); }
    // The atlas page each quad samples.
    const uint8_t* quadPages() const { return m_quadPages.data(); }
    // Pages up to the highest one a quad samples: 1 when every quad samples the first.
    uint32_t pageSpan() const { return m_pageSpan; }
    uint32_t vertexCount() const { return m_vertexCount; }
    uint32_t indexCount() const { return m_indexCount; }

private:
    void appendGlyph(FontHandle font, char32_t codePoint);
    void setVertex(uint32_t i, float x, float y, uint32_t rgba, uint8_t style);
    void addQuad(float x0, float y0, float x1, float y1, uint32_t rgba, uint8_t style, uint16_t region);

    uint32_t m_styleFlags = STYLE_NORMAL;
    uint32_t m_textColor = 0xFFFFFFFF;
    uint32_t m_backgroundColor = 0xFFFFFFFF;
    uint32_t m_overlineColor = 0xFFFFFFFF;
    uint32_t m_underlineColor = 0xFFFFFFFF;
    uint32_t m_strikeThroughColor = 0xFFFFFFFF;
    float m_maxLineWidth = 0;
    float m_penX = 0, m_penY = 0;
    float m_originX = 0, m_originY = 0;
    float m_lineAscender = 0, m_lineDescender = 0, m_lineGap = 0;
    float m_rectangleWidth = 0, m_rectangleHeight = 0;
    TextLayoutManager* m_manager;
    std::vector<TextVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<uint8_t> m_styles;
    std::vector<uint8_t> m_quadPages;
    uint32_t m_pageSpan = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_lineStartIndex = 0;
    uint32_t m_vertexCount = 0;
};

// Text buffers by handle and the programs that draw them. Handles are 32-bit into a pool that
// grows, so any number of texts can be drawn in a frame; a buffer of a destroyed handle is kept
// for the next text.
class TextBufferManager {
public:
    using Handle = uint32_t;
    static constexpr Handle kInvalid = 0xFFFFFFFF;

    explicit TextBufferManager(TextLayoutManager* manager);
    ~TextBufferManager();
    TextBufferManager(const TextBufferManager&) = delete;
    TextBufferManager& operator=(const TextBufferManager&) = delete;

    Handle createTextBuffer(uint32_t fontType);
    void destroyTextBuffer(Handle handle);
    TextBuffer* get(Handle handle);
    // One draw of the buffer's quads into the view for each atlas page they sample, the pages in
    // order; an empty buffer or an unknown font type draws nothing.
    bool submitTextBuffer(const float* transform, Handle handle, uint16_t viewId, int32_t depth = 0);
    size_t poolSize() const { return m_buffers.size(); }

private:
    struct Entry {
        std::unique_ptr<TextBuffer> buffer;
        uint32_t fontType = 0;
        bool live = false;
    };
    TextLayoutManager* m_manager;
    std::vector<Entry> m_buffers;
    std::vector<Handle> m_free;
    rkit::VertexLayout m_layout;
    rkit::UniformHandle m_sampler;
    rkit::ProgramHandle m_basic, m_distance;
    std::vector<uint16_t> m_pageIndices;
};

}  // namespace gfx
