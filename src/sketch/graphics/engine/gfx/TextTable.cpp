/*
 * Draws the visible text components of a world through RenderText and counts the glyph quads a
 * text lays out. beginFrame must come first, since it sets the world and table that extract and
 * draw read, and endFrame clears both so that no pointer into the world outlives the frame.
 * Without a layout manager there is no RenderText, so draw draws nothing and glyphsOf returns 0.
 */
#include "graphics/engine/gfx/TextTable.h"

#include <cassert>

#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/text/RenderText.h"

namespace gfx {

void TextComp::reset()
{
    DrawComp::reset();
    m_text.styles.clear();
}

TextTable* newTextTable(int capacity)
{
    return new TextTable(static_cast<uint16_t>(capacity));
}

TextFeature::TextFeature(RenderSystem* system, TextLayoutManager* text)
    : RenderFeature(system), m_layers(system->getLayerManager()), m_render(text ? new RenderText(text) : nullptr)
{
}

// Defined here because the header only forward-declares RenderText and TextBuffer, and deleting
// them needs their full types.
TextFeature::~TextFeature()
{
    delete m_render;
}

void TextFeature::beginFrame(World* world)
{
    m_world = world;
    DB* db = world ? world->getDB() : nullptr;
    m_texts = db ? db->getTextTable() : nullptr;
    if (m_render) m_render->beginFrame();
}

void TextFeature::extract(View* view)
{
    if (!m_texts) return;
    const uint64_t base = SortObject::base(getFeatureId());
    m_texts->foreach([&](uint32_t i, TextComp* c) {
        if (c->getVisible()) view->add(c->sortKey(), base + i);
    });
}

void TextFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    // Cleared before the early return, so a skipped draw reports 0 texts.
    m_lastDrawn = 0;
    assert(m_world && m_world->isBind() && "m_world->isBind()");
    if (!m_texts || !m_render || !m_world || !m_world->isBind()) return;
    const glm::mat4 model = m_world->getCamera()->getModelMat();
    for (int i = begin; i < end; ++i) {
        TextComp* c = m_texts->at(objects[static_cast<size_t>(i)].position());
        if (!c) continue;
        const uint16_t viewId = m_layers->allocViewid(m_world->getLayerFromType(c->getLayer()));
        if (viewId == 0xFFFF) continue;  // no such layer
        if (m_render->render(&model[0][0], c->getPosition(), viewId, c->getText(), c->getLayoutDesc())) ++m_lastDrawn;
    }
}

uint32_t TextFeature::glyphsOf(const TextComp& text)
{
    if (!m_render) return 0;
    if (!m_counted) m_counted = std::make_unique<TextBuffer>(m_render->manager());
    m_render->layOut(*m_counted, text.getPosition(), text.getText(), text.getLayoutDesc());
    uint32_t glyphs = 0;
    // A glyph has four vertices, so its first one speaks for it. Twelve vertices whose first tags
    // are normal, other, normal count as 2.
    for (uint32_t v = 0; v < m_counted->vertexCount(); v += 4)
        glyphs += m_counted->styleTags()[v] == TextBuffer::STYLE_NORMAL;
    return glyphs;
}

void TextFeature::endFrame()
{
    if (m_render) m_render->endFrame();
    m_world = nullptr;
    m_texts = nullptr;
}

}  // namespace gfx
