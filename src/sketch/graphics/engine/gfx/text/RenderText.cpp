#include "graphics/engine/gfx/text/RenderText.h"

#include <algorithm>

#include "textlayout/TextLayoutManager.h"

namespace gfx {

namespace {

int nextPenY(int y, float advance)
{
    const double v = static_cast<double>(y) + static_cast<double>(advance);
    if (!(v > -2147483520.0)) return -2147483520;
    return v >= 2147483520.0 ? 2147483520 : static_cast<int>(v);
}

}  // namespace

// Font colour 0 is opaque black.
void RenderText::appendToTextBuffer(TextBuffer& buffer, const Markup& m, FontHandle font, char32_t c)
{
    uint32_t flags = TextBuffer::STYLE_NORMAL;
    if (m.background) {
        flags |= TextBuffer::STYLE_BACKGROUND;
        buffer.setBackgroundColor(static_cast<uint32_t>(m.backgroundColor));
    }
    if (m.overline) {
        flags |= TextBuffer::STYLE_OVERLINE;
        buffer.setOverlineColor(static_cast<uint32_t>(m.overlineColor));
    }
    if (m.underline) {
        flags |= TextBuffer::STYLE_UNDERLINE;
        buffer.setUnderlineColor(static_cast<uint32_t>(m.underlineColor));
    }
    if (m.strikethrough) {
        flags |= TextBuffer::STYLE_STRIKE_THROUGH;
        buffer.setStrikeThroughColor(static_cast<uint32_t>(m.strikethroughColor));
    }
    buffer.setTextColor(m.fontColor ? static_cast<uint32_t>(m.fontColor) : 0xFF000000u);
    buffer.setStyle(flags);
    buffer.appendText(font, &c);
}

RenderText::RenderText(TextLayoutManager* manager) : m_manager(manager), m_buffers(manager) {}

void RenderText::layOut(TextBuffer& buffer, geom::PointI position, const TextMarker& text,
                        const TextLineLayoutDesc& desc)
{
    buffer.clearTextBuffer();
    const std::u32string chars =
        TextLayoutManager::toUtf32(reinterpret_cast<const uint16_t*>(text.text.data()), text.text.size());
    const int64_t n = static_cast<int64_t>(chars.size());
    // Only the entries the owner's array holds; entries from an older, longer text stop at its end.
    const int32_t drawn = desc.lines ? std::min(desc.lineCount, desc.lineCapacity) : 0;
    // The markups of the characters the drawn lines reach, looked up once.
    int64_t reach = 0;
    for (int32_t i = 0; i < drawn; ++i) {
        const int64_t end = static_cast<int64_t>(desc.lines[i].start) + desc.lines[i].count;
        reach = std::max(reach, std::clamp<int64_t>(end, 0, n));
    }
    const std::vector<const Markup*> styles = TextLayoutManager::stylesOf(text.styles, static_cast<int>(reach));
    int penY = position.y;
    for (int32_t i = 0; i < drawn; ++i) {
        const TextLineDesc& line = desc.lines[i];
        buffer.setPenPosition(static_cast<float>(position.x), static_cast<float>(penY), 1000000.0f);
        const int64_t start = std::clamp<int64_t>(line.start, 0, n);
        const int64_t end = std::clamp<int64_t>(static_cast<int64_t>(line.start) + line.count, start, n);
        for (int64_t j = start; j < end; ++j) {
            const Markup& m = *styles[static_cast<size_t>(j)];
            const FontHandle font =
                m_manager->getFontHandle(TextLayoutManager::pixelSizeOf(m.fontSizeF), m.bold, m.italic);
            appendToTextBuffer(buffer, m, font, chars[static_cast<size_t>(j)]);
        }
        penY = nextPenY(penY, line.height + line.gap);
    }
}

bool RenderText::render(const float* transform, geom::PointI position, uint16_t viewId, const TextMarker& text,
                        const TextLineLayoutDesc& desc)
{
    // The kit copies the quads at submit, so the buffer goes back at once and every text of the
    // frame reuses it: a buffer kept per text until the frame's end held some 0.8 MB for each text
    // on the board, and the pool never gave that back.
    const TextBufferManager::Handle h = m_buffers.createTextBuffer(FONT_TYPE_DISTANCE);
    TextBuffer* buffer = m_buffers.get(h);
    layOut(*buffer, position, text, desc);
    const bool drawn = m_buffers.submitTextBuffer(transform, h, viewId, 0);
    m_buffers.destroyTextBuffer(h);
    return drawn;
}

}  // namespace gfx
