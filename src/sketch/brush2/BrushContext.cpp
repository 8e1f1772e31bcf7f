/*
 * Binds one participant to one page and owns the tools for it: undo history, selection, clipboard
 * and hover manager. Requests about shapes, properties and sizes are passed straight to the page,
 * so the context keeps no copy that could go stale. Events its states make leave through
 * sendEvent, which stamps them and hands them to the view's saveHistory.
 */
#include "brush2/BrushContext.h"

#include "brush2/biz/MouseMoveNotDownHitManager.h"

#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/shape/Shape.h"
#include "common/UUID.h"

namespace Brush2 {

BrushContext::BrushContext(std::string contextId, Scene* page)
    : m_randomId(utils::UUID::randomStr()), m_contextId(std::move(contextId)), m_page(page)
{
    m_history = new OperationHistory();
    m_selection = new SelectionManager(this);
    m_clipboard = new CopyPasteManager(this);
    m_hover = std::make_unique<MouseMoveNotDownHitManager>(this);
    // A null page is accepted here and just skips the registration; the forwarding methods below
    // use m_page unchecked and need a real one.
    if (m_page) m_page->addContextProperty(m_contextId);
}

BrushContext::~BrushContext()
{
    // The managers were built with a pointer to this context, so they are taken down in the body,
    // while its members still stand, starting with the hover manager, which was built last.
    m_hover.reset();
    delete m_history;
    m_history = nullptr;
    delete m_clipboard;
    m_clipboard = nullptr;
    delete m_selection;
    m_selection = nullptr;
}

void BrushContext::addShape(std::shared_ptr<Shape> shape, bool append)
{
    m_page->addShape(std::move(shape), append);
}
void BrushContext::removeShape(const std::shared_ptr<Shape>& shape)
{
    m_page->removeShape(shape);
}
bool BrushContext::isInSelection(const Shape* shape) const
{
    return m_selection->hasShape(shape);
}
bool BrushContext::isInOthersSelection(const Shape* shape)
{
    return m_page->isInOthersSelection(this, shape);
}
BrushProperty* BrushContext::getProperty()
{
    return m_page->getContextProperty(m_contextId);
}
BrushGlobalProperty* BrushContext::getGlobalProperty()
{
    return m_page->getGlobalProperty();
}
void BrushContext::pushOperation(std::shared_ptr<Operation> op)
{
    m_history->addOperation(this, std::move(op));
}
bool BrushContext::revertOperation(const std::shared_ptr<Operation>& op)
{
    return m_history->revertOperation(this, op);
}
std::shared_ptr<Shape> BrushContext::getRootShape()
{
    return m_page->getRootShape();
}
std::vector<std::shared_ptr<Shape>>& BrushContext::getShapes()
{
    return *m_page->getShapes();
}
float BrushContext::getViewWidth()
{
    return m_page->getViewWidth();
}
float BrushContext::getViewHeight()
{
    return m_page->getViewHeight();
}
BrushContext* BrushContext::getLocalContext()
{
    return m_page->getLocalContext();
}

// Does nothing when the page has no notifier; otherwise both flags are read fresh from this
// context's own history.
void BrushContext::refreshUndoRedoClean()
{
    BrushStateNotifyBiz* notifier = m_page->getBrushStateNotifyBiz();
    if (notifier) notifier->onUndoRedoChanged(m_history->undoable(), m_history->redoable());
}

// Takes no ownership: saveHistory stages a copy. The caller's event is changed, though, by the
// stamps set here and by the coordinates saveHistory rescales in place.
void BrushContext::sendEvent(Event* event, bool)
{
    if (!event) return;
    auto* view = static_cast<BrushView*>(m_page->getBrushView());
    if (!view) return;
    event->setEventTime(static_cast<int32_t>(view->getCurrentEventTime()));
    event->setBusinessId(view->getBusinessId());
    event->setSceneId(m_page->getSceneId());
    event->setContextId(m_contextId.c_str());
    view->saveHistory(event, true);
}

}  // namespace Brush2
