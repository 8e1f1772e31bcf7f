#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "brush2/operation/SelectionManager.h"

namespace Brush2 {

class BrushContext;
class Shape;

// One step a state makes on a page: runs once when pushed, and when undoable() is recorded so
// undo and redo can reverse and repeat it.
class Operation {
public:
    explicit Operation(BrushContext* context = nullptr) : m_context(context) {}
    virtual ~Operation() = default;
    // First run; an operation without a first-run of its own just applies itself.
    virtual void exec() { reExec(); }
    virtual void reExec() = 0;
    virtual void unExec() = 0;
    virtual void onAdd() { m_added = true; }
    virtual void onRemove() { m_added = false; }
    virtual bool isAdd() const { return m_added; }
    virtual void dump() {}
    virtual bool undoable() { return false; }
    virtual void setContext(BrushContext* context) { m_context = context; }

    BrushContext* getContext() const { return m_context; }
    int64_t getTime() const { return m_time; }
    void setTime(int64_t time) { m_time = time; }

protected:
    BrushContext* m_context;
    int64_t m_time = 0;
    bool m_added = false;
};

// Steps undone and redone as one; only undoable members take part in undo and redo.
class OperationGroup : public Operation {
public:
    OperationGroup(BrushContext* context, std::vector<std::shared_ptr<Operation>> operations);
    OperationGroup(BrushContext* context, std::shared_ptr<Operation> operation);
    void exec() override;
    void reExec() override;
    void unExec() override;
    void dump() override;
    bool undoable() override { return true; }
    void onAdd() override
    {
        Operation::onAdd();
        m_recorded = true;
    }

    // Runs the new member at once; a group that was recorded and has been undone takes none.
    void appendOperation(std::shared_ptr<Operation> operation);
    // Reverses and drops the most recent entry of that member; nothing when it is not one.
    void revertOperation(const std::shared_ptr<Operation>& operation);
    size_t size() const { return m_operations.size(); }
    std::shared_ptr<Operation> getOperation(unsigned index) const;

private:
    std::vector<std::shared_ptr<Operation>> m_operations;
    bool m_recorded = false;
};

// Undo and redo stacks of one participant on one page. Every call holds the recursive lock for
// its whole run, so an operation may push into the same history while it runs.
class OperationHistory {
public:
    OperationHistory() = default;
    virtual ~OperationHistory();

    void addOperation(BrushContext* context, std::shared_ptr<Operation> operation);
    // Takes back one operation without leaving a redo entry; false when it was not recorded.
    bool revertOperation(BrushContext* context, const std::shared_ptr<Operation>& operation);
    void undo(BrushContext* context);
    void redo(BrushContext* context);
    // Tells the host when undo or redo availability changed since the last report.
    void refreshUndoRedoStatus(BrushContext* context);
    bool undoable();
    bool redoable();
    // Read by the page's image bookkeeping from other threads, so kept apart from the stacks.
    int getHistoryCnt() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::recursive_mutex m_mutex;
    std::vector<std::shared_ptr<Operation>> m_undo;
    std::vector<std::shared_ptr<Operation>> m_redo;
    bool m_reportedUndo = false;
    bool m_reportedRedo = false;
    std::atomic<int> m_count{0};
};

}  // namespace Brush2
