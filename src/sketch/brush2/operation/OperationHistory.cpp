#include "brush2/operation/OperationHistory.h"

#include <algorithm>

#include "BrushView.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/Shape.h"

namespace Brush2 {

OperationHistory::~OperationHistory()
{
    std::lock_guard lock(m_mutex);
    m_undo.clear();
    m_redo.clear();
}

void OperationHistory::report(BrushContext* context, bool undoBefore, bool redoBefore)
{
    if (undoBefore == undoable() && redoBefore == redoable()) return;
    if (context) context->refreshUndoRedoClean();
}

void OperationHistory::addOperation(BrushContext* context, std::shared_ptr<Operation> operation)
{
    if (!operation) return;
    std::lock_guard lock(m_mutex);
    const bool u = undoable(), r = redoable();
    BrushGlobalProperty* global = context ? context->getGlobalProperty() : nullptr;
    operation->onAdd(context);
    if ((!global || global->undoEnabled) && operation->undoable()) {
        m_undo.push_back(operation);
        m_redo.clear();
    }
    operation->exec(context);
    report(context, u, r);
}

bool OperationHistory::revertOperation(BrushContext* context, const std::shared_ptr<Operation>& operation)
{
    if (!operation) return false;
    std::lock_guard lock(m_mutex);
    operation->onRemove(context);
    operation->unExec(context);
    auto it = std::find(m_undo.rbegin(), m_undo.rend(), operation);
    if (it == m_undo.rend()) return false;
    m_undo.erase(std::next(it).base());
    return true;
}

bool OperationHistory::undo(BrushContext* context)
{
    std::lock_guard lock(m_mutex);
    if (m_undo.empty()) return false;
    const bool u = undoable(), r = redoable();
    auto op = m_undo.back();
    m_undo.pop_back();
    op->unExec(context);
    m_redo.push_back(op);
    report(context, u, r);
    return true;
}

bool OperationHistory::redo(BrushContext* context)
{
    std::lock_guard lock(m_mutex);
    if (m_redo.empty()) return false;
    const bool u = undoable(), r = redoable();
    auto op = m_redo.back();
    m_redo.pop_back();
    op->exec(context);
    m_undo.push_back(op);
    report(context, u, r);
    return true;
}

void SelectionManager::select(const std::shared_ptr<Shape>& shape)
{
    if (shape && !hasShape(shape.get())) m_selected.push_back(shape);
}

bool SelectionManager::hasShape(const Shape* shape) const
{
    return std::any_of(m_selected.begin(), m_selected.end(), [&](const auto& s) { return s.get() == shape; });
}

void SelectionManager::removeSelectedShape(const std::shared_ptr<Shape>& shape)
{
    std::erase(m_selected, shape);
}

void SelectionManager::clearSelection(bool)
{
    m_selected.clear();
}

void SelectionManager::serialize(BrushProto::SelectionManager* out) const
{
    out->set_contextid(m_context->getContextId());
    for (const auto& s : m_selected) out->add_shapeid(s->getShapeId());
}

void SelectionManager::deserialize(const BrushProto::SelectionManager& in)
{
    Scene* page = m_context->getScene();
    if (!page) return;
    for (const std::string& id : in.shapeid())
        if (auto shape = page->findShape(id)) select(shape);
}

}  // namespace Brush2
