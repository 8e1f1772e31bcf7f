/*
 * Turns styled characters into textured quads and draws them with one call per glyph atlas page.
 * The caller sets colours, style and pen on a text buffer and appends characters; each one becomes
 * up to four decoration quads and a glyph quad, written into arrays of fixed size. The manager
 * lends such buffers out by handle, and on submit copies one buffer's vertices and indices into
 * transient GPU buffers. Quads remember atlas coordinates and a page number, not a texture, so the
 * atlas must not be emptied between appending and submitting.
 */
#include "graphics/engine/gfx/text/TextBufferManager.h"

#include <algorithm>
#include <cstring>

#include "graphics/engine/gfx/text/TextShaders.h"
#include "icore/BrushLog.h"
#include "textlayout/IAtlas.h"
#include "textlayout/TextLayoutManager.h"

namespace gfx {

namespace {
constexpr const char* kTag = "TextBufferManager";
constexpr uint64_t kAlphaBlend = rkit::STATE_WRITE_RGB | rkit::STATE_WRITE_A |
                                 rkit::stateBlend(rkit::BLEND_SRC_ALPHA, rkit::BLEND_INV_SRC_ALPHA,
                                                  rkit::BLEND_SRC_ALPHA, rkit::BLEND_INV_SRC_ALPHA);

rkit::ProgramHandle makeProgram(const char* vs, const char* fs)
{
    const rkit::ShaderHandle v = rkit::createShader(rkit::copy(vs, static_cast<uint32_t>(std::strlen(vs))));
    const rkit::ShaderHandle f = rkit::createShader(rkit::copy(fs, static_cast<uint32_t>(std::strlen(fs))));
    return rkit::createProgram(v, f, true);
}
}  // namespace

// The arrays get their full size here and are then written by index, so appending never allocates.
// That costs about 0.8 MB per buffer: 32748 vertices of 20 bytes take 655 KB and 49122 indices of
// 2 bytes another 98 KB.
TextBuffer::TextBuffer(TextLayoutManager* manager)
    : m_manager(manager), m_vertices(kMaxVertices), m_indices(kMaxIndices), m_styles(kMaxVertices),
      m_quadPages(kMaxQuads)
{
}

// Only counters, pen and line metrics are reset. Old array contents stay and are overwritten
// later, and style flags and colours carry over, so a caller must set them again for the next
// text.
void TextBuffer::clearTextBuffer()
{
    m_penX = m_penY = 0;
    m_originX = m_originY = 0;
    m_lineAscender = m_lineDescender = m_lineGap = 0;
    m_rectangleWidth = m_rectangleHeight = 0;
    m_indexCount = 0;
    m_lineStartIndex = 0;
    m_vertexCount = 0;
    m_pageSpan = 0;
}

void TextBuffer::appendText(FontHandle font, const char32_t* begin, const char32_t* end)
{
    if (!begin) return;
    // The test is for quads, not characters: as long as nothing has produced a quad, each call
    // takes the current pen as origin and starts the line metrics afresh.
    if (m_vertexCount == 0) {
        m_originX = m_penX;
        m_originY = m_penY;
        m_lineAscender = m_lineDescender = m_lineGap = 0;
    }
    if (!end) end = begin + 1;
    for (const char32_t* c = begin; c < end; ++c) appendGlyph(font, *c);
}

// The style tag lies in an array beside the vertices, so it is not uploaded with them. Texture
// coordinates are left to addQuad.
void TextBuffer::setVertex(uint32_t i, float x, float y, uint32_t rgba, uint8_t style)
{
    m_vertices[i].x = x;
    m_vertices[i].y = y;
    m_vertices[i].rgba = rgba;
    m_styles[i] = style;
}

// Appends one quad without checking for room; appendGlyph has to do that first. Corners run top
// left, bottom left, bottom right, top right.
void TextBuffer::addQuad(float x0, float y0, float x1, float y1, uint32_t rgba, uint8_t style, uint16_t region)
{
    const uint32_t first = m_vertexCount;
    setVertex(first + 0, x0, y0, rgba, style);
    setVertex(first + 1, x0, y1, rgba, style);
    setVertex(first + 2, x1, y1, rgba, style);
    setVertex(first + 3, x1, y0, rgba, style);
    // packUV writes nothing for a region that does not exist, and nothing is packed without an
    // atlas. Zeroing first keeps coordinates of an earlier text in this reused buffer from showing
    // through.
    for (uint32_t k = 0; k < 4; ++k) {
        TextVertex& v = m_vertices[first + k];
        v.u = v.v = v.w = v.t = 0;
    }
    uint16_t page = 0;
    // The 8 skips x and y, so packing begins at u. The second quad starts at vertex 4 and thus at
    // byte 4 * 20 + 8 = 88.
    if (IAtlas* atlas = m_manager->getAtlas()) {
        atlas->packUV(region, reinterpret_cast<uint8_t*>(m_vertices.data()), sizeof(TextVertex) * first + 8,
                      sizeof(TextVertex));
        if (region != kInvalidRegion) page = atlas->getRegionPage(region);
    }
    // One byte is enough, since the atlas opens at most 255 pages.
    m_quadPages[first / 4] = static_cast<uint8_t>(std::min<uint16_t>(page, 0xFF));
    m_pageSpan = std::max<uint32_t>(m_pageSpan, page + 1u);
    // The highest vertex index is 32747, which fits 16 bits. The quad becomes two triangles; for
    // first = 4 the indices are 4, 5, 6 and 4, 6, 7.
    const uint16_t base = static_cast<uint16_t>(first);
    const uint16_t idx[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                             static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
    std::memcpy(&m_indices[m_indexCount], idx, sizeof idx);
    m_indexCount += 6;
    m_vertexCount += 4;
}

void TextBuffer::appendGlyph(FontHandle font, char32_t codePoint)
{
    // Each of the four spaces passes through the full path, so a tab also carries background and
    // lines.
    if (codePoint == U'\t') {
        for (int i = 0; i < 4; ++i) appendGlyph(font, U' ');
        return;
    }
    const GlyphInfo* glyph = m_manager->getGlyphInfo(font, static_cast<uint32_t>(codePoint));
    if (!glyph) return;
    // Counts the most quads this character can need, so that it is added whole or not at all. With
    // background and underline that is 3 quads, or 12 vertices. A character that does not fit
    // leaves the pen where it was.
    uint32_t quads = 1;
    for (uint32_t flag : {STYLE_BACKGROUND, STYLE_UNDERLINE, STYLE_OVERLINE, STYLE_STRIKE_THROUGH})
        quads += (m_styleFlags & flag) ? 1 : 0;
    if (m_vertexCount / 4 >= kMaxQuads || m_vertexCount + quads * 4 > kMaxVertices) return;
    // A line feed neither draws nor moves the pen; the caller starts a new line through
    // setPenPosition.
    if (codePoint == U'\n') return;

    const FontInfo& fi = m_manager->getFontInfo(font);
    if (fi.ascender > m_lineAscender || fi.descender < m_lineDescender) {
        if (fi.descender < m_lineDescender) {
            m_lineDescender = fi.descender;
            m_lineGap = fi.lineGap;
        }
        const float dy = fi.ascender - m_lineAscender;
        m_lineAscender = fi.ascender;
        m_lineGap = fi.lineGap;
        // A taller font moves everything drawn before it down to the new baseline.
        for (uint32_t q = m_lineStartIndex; q + 3 < m_vertexCount; q += 4) {
            if (m_styles[q] == STYLE_BACKGROUND) {
                const float top = m_penY - m_lineAscender;
                const float bottom = m_penY + m_lineAscender - m_lineDescender + m_lineGap;
                m_vertices[q].y = top;
                m_vertices[q + 1].y = bottom;
                m_vertices[q + 2].y = bottom;
                m_vertices[q + 3].y = top;
            } else {
                for (uint32_t k = 0; k < 4; ++k) m_vertices[q + k].y += dy;
            }
        }
    }

    // The pen's y is the top of the line, and the baseline lies m_lineAscender below it.
    // Descenders are negative, hence the subtraction: pen 100, ascender 20, descender -5 and gap 2
    // put the line's bottom at 127 and the underline's top at 122.5.
    const float advance = glyph->advance_x;
    const float x0 = m_penX, x1 = m_penX + advance;
    const float lineBottom = m_penY + m_lineAscender - m_lineDescender + m_lineGap;
    const GlyphInfo* black = m_manager->getBlackGlyph();
    const uint16_t blackRegion = black ? black->regionIndex : kInvalidRegion;
    // Background goes first because quads on the same page are drawn in the order they were added;
    // the lines and the glyph then cover it.
    if (m_styleFlags & STYLE_BACKGROUND)
        addQuad(x0, m_penY, x1, lineBottom, m_backgroundColor, STYLE_BACKGROUND, blackRegion);
    if (m_styleFlags & STYLE_UNDERLINE) {
        const float y0 = m_penY + m_lineAscender - 0.5f * m_lineDescender;
        addQuad(x0, y0, x1, y0 + fi.underlineThickness, m_underlineColor, STYLE_UNDERLINE, blackRegion);
    }
    if (m_styleFlags & STYLE_OVERLINE)
        addQuad(x0, m_penY, x1, m_penY + fi.underlineThickness, m_overlineColor, STYLE_OVERLINE, blackRegion);
    if (m_styleFlags & STYLE_STRIKE_THROUGH) {
        const float y0 = m_penY + 0.666667f * fi.ascender;
        addQuad(x0, y0, x1, y0 + fi.underlineThickness, m_strikeThroughColor, STYLE_STRIKE_THROUGH, blackRegion);
    }
    // A glyph the atlas had no room for keeps its place and waits for the emptied atlas.
    if (glyph->regionIndex != kInvalidRegion) {
        const float gx0 = m_penX + glyph->offset_x;
        const float gy0 = m_penY + m_lineAscender + glyph->offset_y;
        addQuad(gx0, gy0, gx0 + glyph->width, gy0 + glyph->height, m_textColor, STYLE_NORMAL, glyph->regionIndex);
    }
    m_penX += advance;
    // Both extents are absolute positions that include the starting pen, not sizes measured from
    // the origin.
    m_rectangleWidth = std::max(m_rectangleWidth, m_penX);
    m_rectangleHeight = std::max(m_rectangleHeight, lineBottom);
}

TextBufferManager::TextBufferManager(TextLayoutManager* manager) : m_manager(manager)
{
    // Must match TextVertex in order and size: 8 bytes of position, 8 of texture coordinates, 4 of
    // colour.
    m_layout.begin()
        .add(rkit::Attrib::Position, 2, rkit::AttribType::Float)
        .add(rkit::Attrib::TexCoord0, 4, rkit::AttribType::Int16, true)
        .add(rkit::Attrib::Color0, 4, rkit::AttribType::Uint8, true)
        .end();
    // Without a running renderer the handles keep their defaults; submitTextBuffer and the
    // destructor check validity before using them.
    if (!rkit::isInitialized()) return;
    m_sampler = rkit::createUniform("s_texColor", rkit::UniformType::Sampler);
    m_basic = makeProgram(text_shaders::kVertex, text_shaders::kBasic);
    m_distance = makeProgram(text_shaders::kVertex, text_shaders::kDistance);
}

TextBufferManager::~TextBufferManager()
{
    for (rkit::ProgramHandle* p : {&m_basic, &m_distance})
        if (rkit::isValid(*p)) rkit::destroy(*p);
    if (rkit::isValid(m_sampler)) rkit::destroy(m_sampler);
}

TextBufferManager::Handle TextBufferManager::createTextBuffer(uint32_t fontType)
{
    Handle h;
    if (!m_free.empty()) {
        h = m_free.back();
        m_free.pop_back();
    } else {
        h = static_cast<Handle>(m_buffers.size());
        // Entries own their buffers through pointers, so a TextBuffer obtained from get stays
        // where it is when the pool grows.
        m_buffers.push_back({std::make_unique<TextBuffer>(m_manager), 0, false});
    }
    Entry& e = m_buffers[h];
    e.fontType = fontType;
    e.live = true;
    e.buffer->clearTextBuffer();
    return h;
}

void TextBufferManager::destroyTextBuffer(Handle handle)
{
    // The live check also stops a second destroy from putting the handle on the free list twice,
    // which would give two texts the same buffer.
    if (handle >= m_buffers.size() || !m_buffers[handle].live) return;
    m_buffers[handle].live = false;
    m_free.push_back(handle);
}

TextBuffer* TextBufferManager::get(Handle handle)
{
    return handle < m_buffers.size() && m_buffers[handle].live ? m_buffers[handle].buffer.get() : nullptr;
}

bool TextBufferManager::submitTextBuffer(const float* transform, Handle handle, uint16_t viewId, int32_t depth)
{
    TextBuffer* buffer = get(handle);
    if (!buffer || buffer->indexCount() == 0 || buffer->vertexCount() == 0) return false;
    rkit::ProgramHandle program;
    switch (m_buffers[handle].fontType) {
    case FONT_TYPE_ALPHA: program = m_basic; break;
    case FONT_TYPE_DISTANCE: program = m_distance; break;
    default:
        // Subpixel text blends by a constant factor, which the kit does not offer; nothing makes it.
        Brush2::BrushLog::w(kTag, "text buffer of font type %u is not drawn", m_buffers[handle].fontType);
        return false;
    }
    IAtlas* atlas = m_manager->getAtlas();
    if (!rkit::isValid(program) || !atlas) return false;
    rkit::TransientVertexBuffer tvb;
    rkit::TransientIndexBuffer tib;
    // Both allocations must succeed, otherwise the whole text is skipped for this call.
    if (!rkit::allocTransientVertexBuffer(&tvb, buffer->vertexCount(), m_layout) ||
        !rkit::allocTransientIndexBuffer(&tib, buffer->indexCount())) {
        Brush2::BrushLog::w(kTag, "no transient room for a text of %u vertices", buffer->vertexCount());
        return false;
    }
    std::memcpy(tvb.data, buffer->vertices(), buffer->vertexCount() * sizeof(TextVertex));
    const uint32_t pages = std::max<uint32_t>(buffer->pageSpan(), 1);
    // Quads of one page keep their order; a glyph on a later page draws over what came before.
    std::vector<uint32_t> firstIndex(pages + 1, 0);
    if (pages == 1) {
        std::memcpy(tib.data, buffer->indices(), buffer->indexCount() * sizeof(uint16_t));
        firstIndex[1] = buffer->indexCount();
    } else {
        // A member rather than a local, so its capacity is reused between calls. Every quad's page
        // is below the page span, so the regrouped list is as long as the original and fits the
        // index buffer.
        m_pageIndices.clear();
        const uint32_t quads = buffer->indexCount() / 6;
        // Gathers indices page by page; page p owns the range from firstIndex[p] to firstIndex[p +
        // 1]. Quads on pages 0, 2, 0 give 0, 12, 12, 18, so page 1 is empty and gets no draw.
        for (uint32_t p = 0; p < pages; ++p) {
            firstIndex[p] = static_cast<uint32_t>(m_pageIndices.size());
            for (uint32_t q = 0; q < quads; ++q)
                if (buffer->quadPages()[q] == p)
                    m_pageIndices.insert(m_pageIndices.end(), buffer->indices() + q * 6, buffer->indices() + q * 6 + 6);
        }
        firstIndex[pages] = static_cast<uint32_t>(m_pageIndices.size());
        std::memcpy(tib.data, m_pageIndices.data(), m_pageIndices.size() * sizeof(uint16_t));
    }
    bool drawn = false;
    for (uint32_t p = 0; p < pages; ++p) {
        const uint32_t count = firstIndex[p + 1] - firstIndex[p];
        if (count == 0) continue;
        rkit::TextureHandle texture;
        texture.idx = atlas->getPageTextureHandle(static_cast<uint16_t>(p));
        rkit::setTexture(0, m_sampler, texture);
        rkit::setState(kAlphaBlend);
        // Each page binds all vertices, because the regrouped indices still count from the start
        // of the buffer.
        rkit::setVertexBuffer(0, &tvb, 0, buffer->vertexCount());
        rkit::setIndexBuffer(&tib, firstIndex[p], count);
        if (transform) rkit::setTransform(transform);
        rkit::submit(viewId, program, static_cast<uint32_t>(depth));
        drawn = true;
    }
    return drawn;
}

}  // namespace gfx
