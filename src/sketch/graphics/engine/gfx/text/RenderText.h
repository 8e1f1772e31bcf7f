#pragma once

#include <cstdint>

#include "graphics/engine/gfx/text/TextBufferManager.h"
#include "graphics/world/Geometry.h"
#include "icore/TextMarker.h"

namespace gfx {

// Draws one laid-out rich text per call, line by line at the breaks its measuring made, through
// one text buffer that every call reuses.
class RenderText {
public:
    explicit RenderText(TextLayoutManager* manager);
    void beginFrame() {}
    // False when nothing was drawn (no line, no glyph, no program).
    bool render(const float* transform, geom::PointI position, uint16_t viewId, const TextMarker& text,
                const TextLineLayoutDesc& desc);
    void endFrame() {}
    // Text buffers made so far: one, however many texts a frame draws.
    size_t bufferPoolSize() const { return m_buffers.poolSize(); }
    TextLayoutManager* manager() const { return m_manager; }
    // Fills a buffer with the text without drawing it.
    void layOut(TextBuffer& buffer, geom::PointI position, const TextMarker& text, const TextLineLayoutDesc& desc);

private:
    // One character in a run's look: its background, lines and glyph colour.
    static void appendToTextBuffer(TextBuffer& buffer, const Markup& m, FontHandle font, char32_t c);

    TextLayoutManager* m_manager;
    TextBufferManager m_buffers;
};

}  // namespace gfx
