#include "brush2/shape/DragShapes.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/anchor/PointAnchor.h"

namespace Brush2 {

ShadowShape2D::ShadowShape2D(BrushContext* context, std::shared_ptr<Shape2D> parent)
    : RectShape(context), m_parentShape(std::move(parent))
{
    initAnchors();
    updateAnchors();
    if (m_parentShape) m_shapeType = m_parentShape->getShapeType();
    m_fillColor = 0x1A000000u;
    m_frameColor = 0x80646263u;
    m_rotateLineColor = 0;
    m_pathConfig.blend = 6;
    m_pathConfig.layer = 1;
    for (Anchor* anchor : m_anchors)
        if (auto* point = dynamic_cast<PointAnchor*>(anchor)) {
            point->setAnchorColor(0);
            // The qualified call runs RectShape's own version, even if PointAnchor overrides
            // setVisible.
            point->RectShape::setVisible(false);
        }
}

DragRectShape::DragRectShape(BrushContext* context) : RectShape(context)
{
    m_shapeType = SHAPE_DRAG_RECT;
    m_fillColor = 0;
    m_enableSelect = true;
    makeTimer();
}

DragRectShape::DragRectShape(const DragRectShape& other, BrushContext* context, bool deep)
    : RectShape(other, context, deep)
{
    m_enableSelect = other.m_enableSelect;
    // A copy makes its own timer, because each destructor deletes the one it holds.
    makeTimer();
}

void DragRectShape::makeTimer()
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    effects::IBrushGraphicsBuilder* b = scene ? scene->getGraphicsBuilder() : nullptr;
    m_timer = b ? b->newBrushTimer() : nullptr;
    if (m_timer) m_timer->setTime(3000);
}

DragRectShape::~DragRectShape()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
    }
}

std::shared_ptr<Shape> DragRectShape::clone(BrushContext* context, bool deep)
{
    return std::make_shared<DragRectShape>(*this, context, deep);
}

void DragRectShape::init(Point first, Point second, float degrees, bool selectable, bool rotatable,
                         bool resizable)
{
    RectShape::init(first, second);
    m_fillColor = 0;
    m_enableSelect = selectable;
    setMetaType(META_SCALE_X, resizable);
    setMetaType(META_SCALE_Y, resizable);
    setMetaType(META_SCALE, resizable);
    setMetaType(META_ROTATE, rotatable);
    initAnchors();
    rotate(degrees);
    updateAnchors();
}

void DragRectShape::onClicked(bool clicked)
{
    Shape::onClicked(clicked);
    rebuild();
    if (clicked && m_timer) {
        // The timer is stopped and deleted with the shape, so the call never outlives it.
        m_timer->setTimeOutCallback([this] {
            // With false the handler does not start the timer again, so the highlight does not
            // renew itself.
            onClicked(false);
            rebuild();
        });
        m_timer->start();
    }
}

}  // namespace Brush2
