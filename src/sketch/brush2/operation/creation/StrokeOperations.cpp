/*
 * Creates the strokes and lines that the drawing tools produce and carries the run and undo steps
 * shared by the creation operations. A constructor builds its shape, gives it width, colour and
 * level where the kind needs them, and stores it in m_shape. Running adds that shape to the page
 * and rebuilds it, undo removes it and releases its effects, and the object itself survives in
 * m_shape for a redo. For pointer strokes, later points reach the same shape through appendPoint.
 */
#include "brush2/operation/creation/StrokeOperations.h"

#include "brush2/shape/EraserShapes.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/StrokeShapes.h"

namespace Brush2 {

namespace {
// Asks the page's z-order manager for a level in the brush band; free, pen and straight lines take
// their depth from here when they are constructed.
int brushLevel(BrushContext* context)
{
    return context->getScene()->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH);
}
}  // namespace

// The shape is added before it is rebuilt, and listeners hear of the change last, when it is
// already on the page. Without a shape or a context the run does nothing, so a constructor may
// leave m_shape empty.
void ShapeCreationOperation::reExec()
{
    if (!m_shape || !m_context) return;
    m_context->addShape(m_shape, false);
    m_shape->rebuild();
    if (m_shape->selectable() && m_shape->isSelected())
        m_shape->onShapeChanged(3, true, m_context->getContextId().c_str());
}

// Mirrors reExec: removal comes first, then the release of effects, then the notice for a selected
// shape, with code 4 here against 3 when it is added. m_shape is not reset, since a redo needs it.
void ShapeCreationOperation::unExec()
{
    if (!m_shape || !m_context) return;
    m_context->removeShape(m_shape);
    m_shape->destory();
    if (m_shape->selectable() && m_shape->isSelected())
        m_shape->onShapeChanged(4, true, m_context->getContextId().c_str());
}

// Feeds one more pointer position to the stroke; with up set, the point closes it through up()
// instead of extending it. A missing shape, or one that is not a LineShape, fails the cast and the
// point is dropped.
void DrawLineOperation::appendPoint(PointF point, bool up)
{
    auto* line = dynamic_cast<LineShape*>(m_shape.get());
    if (!line) return;
    if (up)
        line->up(point);
    else
        line->moveTo(point);
}

// The base constructor ignores its point argument, so the stroke has to be given its first point
// here. Otherwise it would begin at the next pointer move.
DrawFreeLineOperation::DrawFreeLineOperation(BrushContext* context, PointF point)
    : DrawLineOperation(context, point)
{
    const int z = brushLevel(context);
    auto line = std::make_shared<LineShape>(context);
    BrushProperty* p = context->getProperty();
    line->init(z, p->normalWidth, p->normalColor, 1);
    line->moveTo(point);
    line->initAnchors();
    m_shape = line;
}

DrawFreeEraserOperation::DrawFreeEraserOperation(BrushContext* context, const PointF& point, bool showEffect)
    : DrawLineOperation(context, point)
{
    m_shape = std::make_shared<FreeEraserShape>(context, point, showEffect);
}

DrawPenLineOperation::DrawPenLineOperation(BrushContext* context, PointF point)
    : DrawLineOperation(context, point)
{
    const int z = brushLevel(context);
    auto line = std::make_shared<PenLineShape>(context);
    BrushProperty* p = context->getProperty();
    line->init(z, p->normalWidth, p->normalColor, 1);
    line->moveTo(point);
    line->initAnchors();
    m_shape = line;
}

DrawArtLineOperation::DrawArtLineOperation(BrushContext* context, PointF point, int lineType)
    : DrawLineOperation(context, point)
{
    auto line = std::make_shared<ArtLineShape>(context);
    BrushProperty* p = context->getProperty();
    // The art pen values are the default and stay for any type other than 2, 3 and 4. Type 3, for
    // example, swaps in artCrayonWidth and artCrayonColor, while type 1 keeps artPenWidth and
    // artPenColor.
    HandleValue<float> width = p->artPenWidth;
    HandleValue<unsigned> colour = p->artPenColor;
    if (lineType == 2) {
        width = p->artMarkerWidth;
        colour = p->artMarkerColor;
    } else if (lineType == 3) {
        width = p->artCrayonWidth;
        colour = p->artCrayonColor;
    } else if (lineType == 4) {
        width = p->artC2H4Width;
        colour = p->artC2H4Color;
    }
    // Passes -1 as the level instead of requesting one through brushLevel as the free and pen
    // lines do.
    line->init(-1, width, colour, 1);
    line->setLineType(lineType);
    line->moveTo(point);
    line->initAnchors();
    m_shape = line;
}

void DrawArtLineOperation::reExec()
{
    DrawLineOperation::reExec();
    if (m_shape) m_shape->rebuild();
}

void DrawArtLineOperation::unExec()
{
    DrawLineOperation::unExec();
    if (m_shape) m_shape->destory();
}

DrawFillLineOperation::DrawFillLineOperation(BrushContext* context, PointF point)
    : DrawLineOperation(context, point)
{
    m_shape = std::make_shared<FillLineShape>(context, point);
}

// Both levels come from the caller, so no brush level is requested. The first point goes in
// through moveTo after init, whereas the magic line receives it as part of init.
DrawDazzlingLineOperation::DrawDazzlingLineOperation(BrushContext* context, PointF point, int zOrder,
                                                     int effectZOrder, bool showEffect)
    : DrawLineOperation(context, point)
{
    auto line = std::make_shared<DazzlingLineShape>(context);
    line->init(zOrder, effectZOrder, showEffect);
    line->moveTo(point);
    m_shape = line;
}

void DrawDazzlingLineOperation::reExec()
{
    DrawLineOperation::reExec();
    if (m_shape) m_shape->rebuild();
}

void DrawDazzlingLineOperation::unExec()
{
    DrawLineOperation::unExec();
    if (m_shape) m_shape->destory();
}

DrawMagicLineOperation::DrawMagicLineOperation(BrushContext* context, PointF point, int zOrder,
                                               int effectZOrder, bool showEffect)
    : DrawLineOperation(context, point)
{
    auto line = std::make_shared<MagicLineShape>(context);
    line->init(point, zOrder, effectZOrder, showEffect);
    m_shape = line;
}

void DrawMagicLineOperation::reExec()
{
    DrawLineOperation::reExec();
    if (m_shape) m_shape->rebuild();
}

void DrawMagicLineOperation::unExec()
{
    DrawLineOperation::unExec();
    if (m_shape) m_shape->destory();
}

DrawSmileLineOperation::DrawSmileLineOperation(BrushContext* context, PointF point)
    : DrawLineOperation(context, point)
{
    auto line = std::make_shared<SmileShape>(context);
    line->moveTo(point);
    m_shape = line;
}

// No point is known yet, so the line gets its level and style but no position. Width and colour
// come from the straight-line settings, not from the normal brush.
DrawStraightLineOperation::DrawStraightLineOperation(BrushContext* context) : ShapeCreationOperation(context)
{
    const int z = brushLevel(context);
    auto line = std::make_shared<StraightLineShape>(context);
    BrushProperty* p = context->getProperty();
    line->init(z, p->straightLineWidth, p->straightLineColor, 1);
    line->initAnchors();
    m_shape = line;
}

// The shape is complete once setArc has the centre, size and angles; there is no moveTo and no
// appendPoint for it, as it does not derive from DrawLineOperation.
DrawArcLineOperation::DrawArcLineOperation(BrushContext* context, Point centre, float w, float h,
                                           float startAngle, float sweepAngle)
    : ShapeCreationOperation(context)
{
    auto arc = std::make_shared<ArcLineShape>(context);
    arc->setArc(centre.x, centre.y, w, h, startAngle, sweepAngle);
    m_shape = arc;
}

}  // namespace Brush2
