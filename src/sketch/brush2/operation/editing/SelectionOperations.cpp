/*
 * Changes the selection and moves, turns or resizes the selected shapes, with undo. Simple moves
 * store one offset for all shapes and undo by applying its negative. Moves given as frames store a
 * full before and after record per shape, so each run sets absolute bounds and angle instead of
 * adding to the current ones. Most state is gathered in the constructors, which must therefore run
 * while the selection and the page still show the state before the change.
 */
#include "brush2/operation/editing/SelectionOperations.h"

#include <algorithm>
#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/Shape2D.h"
#include "icore/BrushLog.h"

namespace Brush2 {

// A null shape leaves the list empty, so the operation runs with nothing to add.
SelectionOperation::SelectionOperation(BrushContext* context, const std::shared_ptr<Shape>& shape)
    : Operation(context)
{
    if (shape) m_shapes.push_back(shape);
}

SelectionOperation::SelectionOperation(BrushContext* context, const ShapeList& shapes)
    : Operation(context), m_shapes(shapes)
{
}

// The selection is saved before the shapes are added, since unExec restores exactly that snapshot.
// reExec does not save again and relies on the one taken here.
void SelectionOperation::exec()
{
    SelectionManager* selection = m_context->getSelectionManager();
    m_savedSelection.clear();
    selection->saveSelectionTo(m_savedSelection);
    selection->addSelectedShapes(m_shapes);
}

void SelectionOperation::reExec()
{
    m_context->getSelectionManager()->addSelectedShapes(m_shapes);
}

void SelectionOperation::unExec()
{
    m_context->getSelectionManager()->restoreSelectionFrom(m_savedSelection);
}

void UnSelectionOperation::reExec()
{
    m_context->getSelectionManager()->clearSelection(true);
}

UpSelectedShapesOperation::UpSelectedShapesOperation(BrushContext* context) : Operation(context)
{
    context->getSelectionManager()->saveSelectionTo(m_shapes);
}

void UpSelectedShapesOperation::reExec()
{
    for (const auto& shape : m_shapes) {
        if (!shape) continue;
        // Ends the changing state that MoveSelectedShapesOperation switches on; the rebuild after
        // it draws the shape in its settled state.
        shape->setIsChanging(false);
        shape->rebuild();
    }
}

// The shape argument is ignored: what moves is the selection as it stands at construction.
MoveSelectedShapesOperation::MoveSelectedShapesOperation(BrushContext* context, const std::shared_ptr<Shape>&,
                                                         float dx, float dy)
    : Operation(context), m_deltaX(dx), m_deltaY(dy)
{
    context->getSelectionManager()->saveSelectionTo(m_movedShapes);
}

// Limits the stored offset so that the shape cannot be moved entirely out of the padded view. Only
// the first changeable shape is measured, yet the adjusted offset applies to all. Returns true
// without a check when the setting is off, no shape can change, or that shape has no anchor 5.
// Since it rewrites m_deltaX and m_deltaY, it has to be called before reExec, or undo would
// reverse a different distance.
bool MoveSelectedShapesOperation::makeSureShapeInsideView_ReturnShape4PointIsInsideView()
{
    BrushGlobalProperty* global = m_context->getGlobalProperty();
    if (!global || !global->isShapeInsideTheView) return true;
    auto first = std::find_if(m_movedShapes.begin(), m_movedShapes.end(),
                              [](const auto& s) { return s && s->getEnableChange(); });
    if (first == m_movedShapes.end()) return true;
    auto* shape = dynamic_cast<Shape2D*>(first->get());
    if (!shape || !shape->hasAnchor(5)) return true;
    Scene* page = m_context->getScene();
    BrushCanvas* canvas = page->getCanvas();
    const float p = static_cast<float>(global->moveShapeViewPadding);
    const float w = page->getViewWidth(), h = page->getViewHeight();
    // The four corners of the view, drawn in by the padding. All four are mapped to canvas
    // coordinates and then enclosed in an upright box.
    const float vx[4] = {p, w - p, w - p, p}, vy[4] = {p, p, h - p, h - p};
    float vMinX = INFINITY, vMinY = INFINITY, vMaxX = -INFINITY, vMaxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        float cx = vx[i], cy = vy[i];
        canvas->viewToCanvas(vx[i], vy[i], &cx, &cy);
        vMinX = std::min(vMinX, cx), vMaxX = std::max(vMaxX, cx);
        vMinY = std::min(vMinY, cy), vMaxY = std::max(vMaxY, cy);
    }
    const Point corners[4] = {shape->getAnchorPoint(5), shape->getAnchorPoint(7), shape->getAnchorPoint(9),
                              shape->getAnchorPoint(11)};
    float sMinX = INFINITY, sMinY = INFINITY, sMaxX = -INFINITY, sMaxY = -INFINITY;
    for (const Point& c : corners) {
        sMinX = std::min(sMinX, c.x), sMaxX = std::max(sMaxX, c.x);
        sMinY = std::min(sMinY, c.y), sMaxY = std::max(sMaxY, c.y);
    }
    // Applies only when the whole shape would pass the edge it moves towards. With vMinX 0, sMaxX
    // 50 and an offset of -80, the right side would land at -30, so the offset becomes -50 and
    // that side rests on the view's left edge.
    if (m_deltaX < 0 && vMinX > sMaxX + m_deltaX)
        m_deltaX = vMinX - sMaxX;
    else if (m_deltaX > 0 && sMinX + m_deltaX > vMaxX)
        m_deltaX = vMaxX - sMinX;
    if (m_deltaY < 0 && vMinY > sMaxY + m_deltaY)
        m_deltaY = vMinY - sMaxY;
    else if (m_deltaY > 0 && sMinY + m_deltaY > vMaxY)
        m_deltaY = vMaxY - sMinY;
    // Tests the corners as they were before the offset, so the result describes the shape's
    // present position, not the one after the move.
    return std::any_of(std::begin(corners), std::end(corners), [&](const Point& c) {
        return c.x >= vMinX && c.x <= vMaxX && c.y >= vMinY && c.y <= vMaxY;
    });
}

void MoveSelectedShapesOperation::reExec()
{
    const char* uuid = m_context->getContextId().c_str();
    for (const auto& shape : m_movedShapes) {
        if (!shape || !shape->getEnableChange()) continue;
        shape->setIsChanging(true);
        shape->onMove(m_deltaX, m_deltaY, uuid);
        shape->updateAnchors();
        shape->rebuild();
    }
}

// Applies the opposite offset under the same getEnableChange test as reExec.
void MoveSelectedShapesOperation::unExec()
{
    const char* uuid = m_context->getContextId().c_str();
    for (const auto& shape : m_movedShapes) {
        if (!shape || !shape->getEnableChange()) continue;
        shape->onMove(-m_deltaX, -m_deltaY, uuid);
        shape->updateAnchors();
        shape->rebuild();
    }
}

// Turns frames into before and after records. Positions arrive as shares of the canvas: a start x
// of 0.25 on a canvas 1920 wide becomes 480. Frames whose shape is not on the page are logged and
// skipped.
MoveSelectedShapesOperation2::MoveSelectedShapesOperation2(BrushContext* context, const BVector<ShapeFrame>& frames,
                                                           bool first)
    : Operation(context)
{
    Scene* page = context->getScene();
    const float w = page->getCanvas()->getCanvasWidth(), h = page->getCanvas()->getCanvasHeight();
    BrushGlobalProperty* global = context->getGlobalProperty();
    for (int i = 0; i < frames.size(); ++i) {
        const ShapeFrame& frame = frames[static_cast<unsigned>(i)];
        std::shared_ptr<Shape> shape = page->findShape(frame.getShapeId());
        if (!shape) {
            BrushLog::e("MoveSelectedShapesOperation2", "MoveSelectedShapesOperation2 find shape error id = %s",
                        frame.getShapeId());
            continue;
        }
        std::shared_ptr<Shape> shadow;
        // A frame may name a shadow. The record is then made for its parent, and the shadow is
        // kept aside for a record of its own; a shadow without a parent is skipped.
        if (auto s = std::dynamic_pointer_cast<ShadowShape2D>(shape)) {
            shadow = s;
            shape = s->getParent();
            if (!shape) continue;
        }
        ShapeInfo before{shape, {}, {}, shape->getRotate()};
        shape->getBounds(&before.start, &before.end);
        ShapeInfo after{shape, Point(frame.getStartX() * w, frame.getStartY() * h),
                        Point(frame.getEndX() * w, frame.getEndY() * h), frame.getDegree()};
        m_oldInfos.push_back(before);
        m_newInfos.push_back(after);
        // The shadow gets the same bounds and angle as its shape. It may be null when this is not
        // the first operation and the frame named the shape itself; the cast in reExec and unExec
        // then skips the record.
        if (global && global->enableShape2dShadow) {
            if (!shadow && first) shadow = context->getSelectionManager()->addShadow(shape);
            before.shape = shadow;
            after.shape = shadow;
            m_oldInfos.push_back(before);
            m_newInfos.push_back(after);
        }
    }
}

void MoveSelectedShapesOperation2::reExec()
{
    // True when the operation runs in a context other than the local one; the minimum distance is
    // then set to 1 while the bounds are applied and reset afterwards.
    const bool peer = m_context != m_context->getLocalContext();
    for (const ShapeInfo& info : m_newInfos) {
        auto* shape = dynamic_cast<Shape2D*>(info.shape.get());
        if (!shape || !shape->getEnableChange()) continue;
        // rotate takes a difference, not an angle: a shape at 30 with a record of 45 is turned by
        // 15. Differences up to 0.0001 are ignored.
        const float d = info.degree - shape->getRotate();
        if (std::fabs(d) > 0.0001f) {
            shape->rotate(d);
            shape->updateAnchors();
        }
        if (peer) shape->resetMinDistanceBegin(1.0f);
        shape->beforeModify(9);
        shape->setBounds(info.start, info.end);
        shape->updateAnchors();
        // If afterModify returns false, the shape is shifted so that its anchor 5 lands on the
        // recorded start.
        if (!shape->afterModify(9, true)) {
            const Point topLeft = shape->getAnchorPoint(5);
            shape->move(info.start.x - topLeft.x, info.start.y - topLeft.y);
        }
        if (peer) shape->resetMinDistanceEnd();
        shape->rebuild();
    }
}

void MoveSelectedShapesOperation2::unExec()
{
    for (const ShapeInfo& info : m_oldInfos) {
        auto* shape = dynamic_cast<Shape2D*>(info.shape.get());
        if (!shape || !shape->getEnableChange()) continue;
        // The corners were taken at the record's angle: turned back first, the shape takes them
        // as they were. Set while still turned, a turned drag's undo skewed the shape.
        const float d = info.degree - shape->getRotate();
        if (std::fabs(d) > 0.0001f) {
            shape->rotate(d);
            shape->updateAnchors();
        }
        shape->beforeModify(9);
        shape->setBounds(info.start, info.end);
        shape->updateAnchors();
        shape->afterModify(9, true);
        shape->rebuild();
    }
}

}  // namespace Brush2
