/*
 * Builds a filled quadrilateral: init places the frame through its corner anchors, and onDraw,
 * once per rebuild, maps the four frame corners to the view and hands them to the path effects.
 */
#include "brush2/shape/RectShape.h"

#include <cmath>

namespace Brush2 {

RectShape::RectShape(BrushContext* context) : Shape2D(context)
{
    m_shapeType = SHAPE_RECT;
    m_needsRebuild = false;
    m_pathConfig.blend = 2;
}

RectShape::RectShape(const RectShape& other, BrushContext* context, bool deep)
    : Shape2D(other, context, deep), m_fillColor(other.m_fillColor)
{
}

void RectShape::init(Point first, Point second)
{
    // A side under one unit is stretched right or down from the first point: x from 5 to 4.6
    // becomes 5 to 6.
    if (std::fabs(second.x - first.x) < 1.0f) second.x = first.x + 1.0f;
    if (std::fabs(second.y - first.y) < 1.0f) second.y = first.y + 1.0f;
    moveAnchorTo(ANCHOR_BOTTOM_RIGHT, second);
    moveAnchorTo(ANCHOR_TOP_LEFT, first);
}

std::shared_ptr<Shape> RectShape::clone(BrushContext* context, bool deep)
{
    return std::make_shared<RectShape>(*this, context, deep);
}

void RectShape::onDraw()
{
    if (!m_needsRebuild) return;
    Shape2D::onDraw();
    // Cleared before the returns below, so a corner that cannot be mapped is not tried again until
    // the next rebuild.
    m_needsRebuild = false;
    if (!m_matrix || !m_pathEffects) return;
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    float v[4][2];
    for (int i = 0; i < 4; ++i)
        if (!toView(getAnchorPoint(corners[i][0], corners[i][1]), v[i][0], v[i][1])) return;
    m_pathEffects->rect(v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1], v[3][0], v[3][1], m_fillColor);
}

}  // namespace Brush2
