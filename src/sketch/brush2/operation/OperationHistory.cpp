#include "brush2/operation/OperationHistory.h"

#include <algorithm>

#include "BrushView.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/shape/Shape.h"
#include "icore/BrushLock.h"

namespace Brush2 {

OperationGroup::OperationGroup(BrushContext* context, std::vector<std::shared_ptr<Operation>> operations)
    : Operation(context)
{
    for (auto& op : operations)
        if (op) m_operations.push_back(std::move(op));
}

OperationGroup::OperationGroup(BrushContext* context, std::shared_ptr<Operation> operation)
    : Operation(context)
{
    if (operation) m_operations.push_back(std::move(operation));
}

void OperationGroup::exec()
{
    for (const auto& op : m_operations) op->exec();
}

void OperationGroup::reExec()
{
    for (const auto& op : m_operations)
        if (op->undoable()) op->reExec();
}

void OperationGroup::unExec()
{
    for (auto it = m_operations.rbegin(); it != m_operations.rend(); ++it)
        if ((*it)->undoable()) (*it)->unExec();
}

void OperationGroup::dump()
{
    Operation::dump();
    for (const auto& op : m_operations) op->dump();
}

void OperationGroup::appendOperation(std::shared_ptr<Operation> operation)
{
    if (!operation) return;
    // Undone while its gesture still runs (an undo during a drag): a step run now would be run
    // once more by the redo, and a drag's relative moves would then go twice as far as on the
    // peers, which set frames. The rest of the gesture is left out, on every board alike.
    if (m_recorded && !isAdd()) return;
    m_operations.push_back(operation);
    operation->exec();
}

void OperationGroup::revertOperation(const std::shared_ptr<Operation>& operation)
{
    auto it = std::find(m_operations.rbegin(), m_operations.rend(), operation);
    if (it == m_operations.rend()) return;
    (*it)->unExec();
    m_operations.erase(std::next(it).base());
}

std::shared_ptr<Operation> OperationGroup::getOperation(unsigned index) const
{
    return index < m_operations.size() ? m_operations[index] : nullptr;
}

OperationHistory::~OperationHistory()
{
    BrushLock lock(&m_mutex);
    m_undo.clear();
    m_redo.clear();
    m_count = 0;
}

bool OperationHistory::undoable()
{
    BrushLock lock(&m_mutex);
    return !m_undo.empty();
}

bool OperationHistory::redoable()
{
    BrushLock lock(&m_mutex);
    return !m_redo.empty();
}

void OperationHistory::refreshUndoRedoStatus(BrushContext* context)
{
    BrushLock lock(&m_mutex);
    const bool canUndo = !m_undo.empty(), canRedo = !m_redo.empty();
    Scene* page = context ? context->getScene() : nullptr;
    BrushStateNotifyBiz* notifier = page ? page->getBrushStateNotifyBiz() : nullptr;
    if (notifier && (canUndo != m_reportedUndo || canRedo != m_reportedRedo))
        notifier->onUndoRedoChanged(canUndo, canRedo);
    m_reportedUndo = canUndo;
    m_reportedRedo = canRedo;
}

void OperationHistory::addOperation(BrushContext* context, std::shared_ptr<Operation> operation)
{
    if (!operation) return;
    BrushLock lock(&m_mutex);
    BrushGlobalProperty* global = context ? context->getGlobalProperty() : nullptr;
    if (global && !global->enableUndo) {
        operation->onAdd();
        operation->exec();
        return;
    }
    if (operation->undoable()) {
        operation->onAdd();
        m_undo.push_back(operation);
        m_redo.clear();
        m_count = static_cast<int>(m_undo.size());
    }
    operation->exec();
    refreshUndoRedoStatus(context);
}

bool OperationHistory::revertOperation(BrushContext* context, const std::shared_ptr<Operation>& operation)
{
    if (!operation) return false;
    BrushLock lock(&m_mutex);
    // Undone already and waiting for a redo: it is not undone twice, and the redo must not bring
    // back what its state took back (a removed set of drag rectangles came back).
    auto undone = std::find(m_redo.rbegin(), m_redo.rend(), operation);
    if (undone != m_redo.rend() && std::find(m_undo.begin(), m_undo.end(), operation) == m_undo.end()) {
        operation->onRemove();
        m_redo.erase(std::next(undone).base());
        refreshUndoRedoStatus(context);
        return false;
    }
    operation->onRemove();
    operation->unExec();
    auto it = std::find(m_undo.rbegin(), m_undo.rend(), operation);
    if (it == m_undo.rend()) return false;
    m_undo.erase(std::next(it).base());
    m_count = static_cast<int>(m_undo.size());
    // A cancelled step may have been the only one: the host's undo button must not stay lit.
    refreshUndoRedoStatus(context);
    return true;
}

void OperationHistory::undo(BrushContext* context)
{
    BrushLock lock(&m_mutex);
    if (!m_undo.empty()) {
        std::shared_ptr<Operation> op = std::move(m_undo.back());
        m_undo.pop_back();
        m_count = static_cast<int>(m_undo.size());
        op->onRemove();
        op->unExec();
        m_redo.push_back(std::move(op));
    }
    refreshUndoRedoStatus(context);
}

void OperationHistory::redo(BrushContext* context)
{
    BrushLock lock(&m_mutex);
    if (!m_redo.empty()) {
        std::shared_ptr<Operation> op = std::move(m_redo.back());
        m_redo.pop_back();
        op->onAdd();
        op->reExec();
        m_undo.push_back(std::move(op));
        m_count = static_cast<int>(m_undo.size());
    }
    refreshUndoRedoStatus(context);
}

}  // namespace Brush2
