#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace BrushProto {
class SelectionManager;
}

namespace Brush2 {

class BrushContext;
class Shape;

// One undoable change of a page. The drawing operations fill it in.
class Operation {
public:
    virtual ~Operation() = default;
    virtual bool undoable() { return true; }
    virtual void onAdd(BrushContext*) {}
    virtual void onRemove(BrushContext*) {}
    virtual void exec(BrushContext* context) = 0;
    virtual void unExec(BrushContext* context) = 0;
};

// Undo and redo stacks of one participant on one page.
class OperationHistory {
public:
    OperationHistory() = default;
    virtual ~OperationHistory();

    void addOperation(BrushContext* context, std::shared_ptr<Operation> operation);
    bool revertOperation(BrushContext* context, const std::shared_ptr<Operation>& operation);
    bool undo(BrushContext* context);
    bool redo(BrushContext* context);
    bool undoable() const { return !m_undo.empty(); }
    bool redoable() const { return !m_redo.empty(); }
    int getHistoryCnt() const { return static_cast<int>(m_undo.size()); }

private:
    void report(BrushContext* context, bool undoBefore, bool redoBefore);

    std::recursive_mutex m_mutex;
    std::vector<std::shared_ptr<Operation>> m_undo;
    std::vector<std::shared_ptr<Operation>> m_redo;
};

// The shapes one participant has selected on a page.
class SelectionManager {
public:
    explicit SelectionManager(BrushContext* context) : m_context(context) {}

    void select(const std::shared_ptr<Shape>& shape);
    bool hasShape(const Shape* shape) const;
    void removeSelectedShape(const std::shared_ptr<Shape>& shape);
    void clearSelection(bool report);
    const std::vector<std::shared_ptr<Shape>>& getSelected() const { return m_selected; }
    void serialize(BrushProto::SelectionManager* out) const;
    void deserialize(const BrushProto::SelectionManager& in);

private:
    BrushContext* m_context;
    std::vector<std::shared_ptr<Shape>> m_selected;
};

}  // namespace Brush2
