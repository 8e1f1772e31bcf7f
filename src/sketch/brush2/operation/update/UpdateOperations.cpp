/*
 * Changes one attribute of a shape or text and can change it back. Each operation reads the old
 * value in its constructor, so it must be built before anything applies the new one. Redo and undo
 * then run the same steps with the new or the old value, and both do nothing when the operation
 * holds no shape.
 */
#include "brush2/operation/update/UpdateOperations.h"

#include "brush2/shape/Shape.h"
#include "brush2/shape/TextShape.h"

namespace Brush2 {

UpdateLineColorOperation::UpdateLineColorOperation(BrushContext* context, std::shared_ptr<Shape> shape,
                                                   HandleValue<unsigned int> color)
    : Operation(context), m_shape(std::move(shape)), m_newColor(color)
{
    // Handle and value are copied together, so undo brings back a registered colour with its
    // handle, not just as a bare number.
    if (m_shape) m_oldColor = m_shape->getColor();
}

void UpdateLineColorOperation::reExec()
{
    if (!m_shape) return;
    m_shape->updateColor(m_newColor);
    m_shape->rebuild();
}

void UpdateLineColorOperation::unExec()
{
    if (!m_shape) return;
    m_shape->updateColor(m_oldColor);
    m_shape->rebuild();
}

UpdateLineWidthOperation::UpdateLineWidthOperation(BrushContext* context, std::shared_ptr<Shape> shape,
                                                   HandleValue<float> width)
    : Operation(context), m_shape(std::move(shape)), m_newWidth(width)
{
    // Read once, here: repeated undo and redo keep switching between these same two widths.
    if (m_shape) m_oldWidth = m_shape->getWidth();
}

void UpdateLineWidthOperation::reExec()
{
    if (!m_shape) return;
    m_shape->updateWidth(m_newWidth);
    m_shape->rebuild();
}

void UpdateLineWidthOperation::unExec()
{
    if (!m_shape) return;
    m_shape->updateWidth(m_oldWidth);
    m_shape->rebuild();
}

UpdateTextShapeOperation::UpdateTextShapeOperation(BrushContext* context, std::shared_ptr<TextShape> text,
                                                   tagUpdateShapeType type, int intValue, float floatValue)
    : Operation(context), m_textShape(std::move(text)), m_type(type), m_newIntValue(intValue),
      m_newFloatValue(floatValue)
{
    // Leaving early keeps m_hasOld false. reExec still applies the new value to such a text; only
    // the undo is skipped.
    if (!m_textShape || m_textShape->getTextMarkerPtr()->styles.size() == 0) return;
    // The first run stands for the whole text. With runs bold and plain, switching bold off stores
    // 1, and undo then makes both runs bold.
    const gfx::Markup first = m_textShape->getTextMarkerPtr()->styles.at(0).markup;
    m_hasOld = true;
    switch (type) {
        case UPDATE_FONT_SIZE: m_oldFloatValue = first.fontSizeF; break;
        case UPDATE_FONT_COLOR: m_oldIntValue = first.fontColor; break;
        case UPDATE_FONT_BOLD: m_oldIntValue = first.bold ? 1 : 0; break;
        case UPDATE_FONT_ITALIC: m_oldIntValue = first.italic ? 1 : 0; break;
        case UPDATE_FONT_UNDERLINE: m_oldIntValue = first.underline ? 1 : 0; break;
        // Kinds that are no text attribute, such as UPDATE_LINE_WIDTH, have nothing to read;
        // updata ignores them as well, so their undo changes nothing.
        default: m_oldIntValue = intValue; break;
    }
}

void UpdateTextShapeOperation::updata(int intValue, float floatValue)
{
    // The text's own whole-text setters: a new size lays the box out again and moves its
    // handles, a new colour recolours the lines too.
    if (!m_textShape) return;
    // The kind decides which argument counts: the size reads floatValue, the rest read intValue,
    // and the other argument is ignored. A new kind needs a case here and one in the constructor,
    // or its undo has no true old value.
    switch (m_type) {
        case UPDATE_FONT_SIZE: m_textShape->updateAllFontSize(floatValue); break;
        case UPDATE_FONT_COLOR: m_textShape->updateAllFontColor(intValue); break;
        case UPDATE_FONT_BOLD: m_textShape->updateAllFontBold(intValue != 0); break;
        case UPDATE_FONT_ITALIC: m_textShape->updateAllFontItalic(intValue != 0); break;
        case UPDATE_FONT_UNDERLINE: m_textShape->updateAllFontUnderline(intValue != 0); break;
        default: break;
    }
}

void UpdateTextShapeOperation::reExec()
{
    updata(m_newIntValue, m_newFloatValue);
}

void UpdateTextShapeOperation::unExec()
{
    if (m_hasOld) updata(m_oldIntValue, m_oldFloatValue);
}

}  // namespace Brush2
