#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/world/Geometry.h"
#include "icore/TextMarker.h"

namespace gfx {

class LayerManager;
class RenderText;
class TextBuffer;
class TextLayoutManager;

// A measured rich text on an entity: the text, the pen origin of its first line (main camera
// model space) and the lines its measuring made. The lines array belongs to the text's owner.
class TextComp : public DrawComp {
public:
    TextComp() { TextComp::reset(); }
    // The drawing fields back to their defaults and the style runs released; the text, position
    // and lines stay.
    void reset() override;
    void setText(const TextMarker& marker) { m_text = marker; }
    const TextMarker& getText() const { return m_text; }
    void setTextLineLayoutDesc(const TextLineLayoutDesc& desc) { m_desc = desc; }
    const TextLineLayoutDesc& getLayoutDesc() const { return m_desc; }
    void setPosition(const geom::PointI& position) { m_position = position; }
    const geom::PointI& getPosition() const { return m_position; }

private:
    TextMarker m_text;
    geom::PointI m_position;
    TextLineLayoutDesc m_desc;
};

class TextTable : public Table<TextComp> {
public:
    explicit TextTable(uint16_t capacity) : Table<TextComp>(capacity) {}
};
TextTable* newTextTable(int capacity);

// Draws every visible text component of the world, each in one draw call for each glyph atlas
// page it samples.
class TextFeature : public RenderFeature {
public:
    TextFeature(RenderSystem* system, TextLayoutManager* text);
    ~TextFeature() override;
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    void endFrame() override;
    const char* getName() override { return "TextFeature"; }
    // Texts the last draw drew.
    int lastDrawn() const { return m_lastDrawn; }
    // The glyph quads drawing the text lays out (each glyph with its place in the atlas), outside
    // any frame's draws.
    uint32_t glyphsOf(const TextComp& text);

private:
    LayerManager* m_layers;
    RenderText* m_render;
    World* m_world = nullptr;
    TextTable* m_texts = nullptr;
    int m_lastDrawn = 0;
    std::unique_ptr<TextBuffer> m_counted;
};

}  // namespace gfx
