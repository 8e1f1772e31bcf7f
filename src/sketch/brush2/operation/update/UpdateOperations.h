#pragma once

#include <memory>

#include "brush2/property/BrushProperty.h"
#include "brush2/operation/OperationHistory.h"

namespace Brush2 {

class Shape;
class TextShape;

// The kinds of the shape-update command (int data 1 of 1059).
enum tagUpdateShapeType : int {
    UPDATE_LINE_WIDTH = 1001,
    UPDATE_LINE_COLOR = 2001,
    UPDATE_FONT_COLOR = 2002,
    UPDATE_FONT_SIZE = 3001,
    UPDATE_FONT_BOLD = 3002,
    UPDATE_FONT_ITALIC = 3003,
    UPDATE_FONT_UNDERLINE = 3004,
};

// The line colour of a shape and its children; undo gives them all the shape's old colour.
class UpdateLineColorOperation : public Operation {
public:
    UpdateLineColorOperation(BrushContext* context, std::shared_ptr<Shape> shape, HandleValue<unsigned int> color);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    std::shared_ptr<Shape> m_shape;
    HandleValue<unsigned int> m_newColor;
    HandleValue<unsigned int> m_oldColor;
};

class UpdateLineWidthOperation : public Operation {
public:
    UpdateLineWidthOperation(BrushContext* context, std::shared_ptr<Shape> shape, HandleValue<float> width);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    std::shared_ptr<Shape> m_shape;
    HandleValue<float> m_newWidth;
    HandleValue<float> m_oldWidth;
};

// One style attribute of every run of a text; undo gives every run the first run's old value.
class UpdateTextShapeOperation : public Operation {
public:
    UpdateTextShapeOperation(BrushContext* context, std::shared_ptr<TextShape> text, tagUpdateShapeType type,
                             int intValue, float floatValue);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    virtual void updata(int intValue, float floatValue);

private:
    std::shared_ptr<TextShape> m_textShape;
    tagUpdateShapeType m_type;
    int m_oldIntValue = 0;
    int m_newIntValue;
    float m_oldFloatValue = 0;
    float m_newFloatValue;
    // A text without runs has no old value; its undo leaves it as it is.
    bool m_hasOld = false;
};

}  // namespace Brush2
