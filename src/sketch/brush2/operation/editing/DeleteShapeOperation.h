#pragma once

#include <memory>

#include "brush2/operation/OperationHistory.h"

namespace Brush2 {

class Shape;

// A shape and, for a combination, its members: drawn again / their effects released.
void rebuildWhole(const std::shared_ptr<Shape>& shape);
void destroyWhole(const std::shared_ptr<Shape>& shape);

// Takes one shape off its page; shapes use it on themselves (an emptied text), so it lives
// beside them rather than with the states.
class DeleteShapeOperation : public Operation {
public:
    DeleteShapeOperation(BrushContext* context, const std::shared_ptr<Shape>& shape, bool undoable = false);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return m_isUndoable; }

private:
    std::shared_ptr<Shape> m_shape;
    bool m_isUndoable;
};

}  // namespace Brush2
