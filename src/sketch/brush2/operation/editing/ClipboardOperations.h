/*
 * Declares the operations behind copy, cut, paste, delete, clearing the selection and duplicating
 * one shape. Those that can be undone hold shared pointers to the shapes they touched, which keeps
 * removed shapes alive until a redo or undo needs them. Copying and clearing the selection leave
 * reExec and unExec empty, as their whole effect is in exec.
 */
#pragma once

#include <memory>
#include <vector>

#include "brush2/operation/OperationHistory.h"
#include "brush2/operation/editing/DeleteShapeOperation.h"

namespace Brush2 {

class Shape;

// The clipboard keeps the shapes themselves; a paste clones them at paste time.
class CopyOperation : public Operation {
public:
    explicit CopyOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override {}
    void unExec() override {}
};

class CutOperation : public Operation {
public:
    explicit CutOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    // Filled by exec and reused by reExec and unExec, so redo and undo act on the same shapes.
    std::vector<std::shared_ptr<Shape>> m_shapes;
};

class PasteOperation : public Operation {
public:
    explicit PasteOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    // The reference is valid only as long as the operation lives, and exec refills the list behind
    // it.
    const std::vector<std::shared_ptr<Shape>>& getPastedShapes() const { return m_pastedShapes; }

private:
    // The clones themselves: a redo puts these same objects back instead of cloning the clipboard
    // again.
    std::vector<std::shared_ptr<Shape>> m_pastedShapes;
    // What was selected just before the paste, put back when it is undone.
    std::vector<std::shared_ptr<Shape>> m_previousSelection;
};

class DeleteOperation : public Operation {
public:
    explicit DeleteOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    std::vector<std::shared_ptr<Shape>> m_shapes;
};

class ClearSelectionOperation : public Operation {
public:
    explicit ClearSelectionOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override {}
    void unExec() override {}
    bool undoable() override { return false; }
};

// A copy of one shape beside it, selected in its place when the source was selected.
class CopyShapeOperation : public Operation {
public:
    CopyShapeOperation(BrushContext* context, const std::shared_ptr<Shape>& shape);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    std::shared_ptr<Shape> getCopy() const { return m_copy; }

private:
    std::shared_ptr<Shape> m_source;
    // Null when the source was null or its kind could not be cloned, so callers of getCopy must
    // check it.
    std::shared_ptr<Shape> m_copy;
};


}  // namespace Brush2
