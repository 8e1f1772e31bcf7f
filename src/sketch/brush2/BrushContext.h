#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brush2/property/BrushProperty.h"
#include "brush2/operation/OperationHistory.h"
#include "brush2/operation/editing/CopyPasteManager.h"

namespace Brush2 {

class Event;
class MouseMoveNotDownHitManager;
class Scene;
class Shape;

// One participant's drawing context on one page: its undo history and selection, and the road
// by which its states publish the events they make.
class BrushContext {
public:
    BrushContext(std::string contextId, Scene* page);
    ~BrushContext();
    BrushContext(const BrushContext&) = delete;
    BrushContext& operator=(const BrushContext&) = delete;

    const std::string& getRandomId() const { return m_randomId; }
    const std::string& getContextId() const { return m_contextId; }
    Scene* getScene() const { return m_page; }
    OperationHistory* getOperationHistory() const { return m_history; }
    SelectionManager* getSelectionManager() const { return m_selection; }
    CopyPasteManager* getCopyPasteManager() const { return m_clipboard; }
    MouseMoveNotDownHitManager* getMouseMoveNotDownHitManager() const { return m_hover.get(); }

    void addShape(std::shared_ptr<Shape> shape, bool append);
    void removeShape(const std::shared_ptr<Shape>& shape);
    bool isInSelection(const Shape* shape) const;
    bool isInOthersSelection(const Shape* shape);
    BrushProperty* getProperty();
    BrushGlobalProperty* getGlobalProperty();
    void pushOperation(std::shared_ptr<Operation> op);
    bool revertOperation(const std::shared_ptr<Operation>& op);
    std::shared_ptr<Shape> getRootShape();
    std::vector<std::shared_ptr<Shape>>& getShapes();
    float getViewWidth();
    float getViewHeight();
    BrushContext* getLocalContext();
    void refreshUndoRedoClean();
    // Stamps the event with this page and participant and saves it (stored and sent).
    void sendEvent(Event* event, bool flag = true);

private:
    std::string m_randomId;
    std::string m_contextId;
    Scene* m_page;
    OperationHistory* m_history = nullptr;
    SelectionManager* m_selection = nullptr;
    CopyPasteManager* m_clipboard = nullptr;
    std::unique_ptr<MouseMoveNotDownHitManager> m_hover;
};

}  // namespace Brush2
