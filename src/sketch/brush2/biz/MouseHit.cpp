/*
 * Finds the shape under a pointer that moves with no button down and picks the cursor the window
 * shows. The hit manager lists at most one shape at a time; the callback turns a handle type into
 * a direction, the direction into a cursor type, and passes that to the window.
 */
#include "brush2/biz/MouseHit.h"

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/operation/SelectionManager.h"
#include "brush2/shape/Shape.h"
#include "icore/Window.h"

namespace Brush2 {

std::shared_ptr<Shape> MouseMoveNotDownHitManager::hitTest(const std::vector<std::shared_ptr<Shape>>& shapes,
                                                           float x, float y)
{
    BrushContext* local = m_context && m_context->getScene() ? m_context->getScene()->getLocalContext() : nullptr;
    SelectionManager* mine = local ? local->getSelectionManager() : nullptr;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const std::shared_ptr<Shape>& shape = *it;
        if (!shape || shape->getShapeType() == SHAPE_BACKGROUND) continue;
        // A selected shape counts only if the local selection holds it; without a local selection
        // manager every selected shape is skipped.
        if (shape->isSelected() && !(mine && mine->isInSelectedShapes(shape))) continue;
        if (shape->hitTest(x, y)) return shape;
    }
    return nullptr;
}

// Going from shape A to shape B clears A's mark, sets B's and leaves only B listed.
void MouseMoveNotDownHitManager::addShape(const std::shared_ptr<Shape>& shape)
{
    if (!shape) return;
    bool listed = false;
    for (const auto& s : m_hit) {
        if (s == shape)
            listed = true;
        else if (s)
            s->setMouseIn(false);
    }
    if (listed && m_hit.size() == 1) return;
    if (!listed && !shape->getMouseIn()) shape->setMouseIn(true);
    m_hit.assign(1, shape);
}

void MouseMoveNotDownHitManager::removeShape(const std::shared_ptr<Shape>& shape)
{
    for (const auto& s : m_hit)
        if (s == shape && s->getMouseIn()) s->setMouseIn(false);
}

void MouseMoveNotDownHitManager::clearHitShape()
{
    for (const auto& s : m_hit)
        if (s && s->getMouseIn()) s->setMouseIn(false);
    m_hit.clear();
}

namespace {
IBrushWindow* windowOf(BrushView* view)
{
    // Also null when the window is not an IBrushWindow, as the cast then fails; callers treat that
    // as having no cursor.
    return view ? dynamic_cast<IBrushWindow*>(view->getWindow()) : nullptr;
}
}  // namespace

bool BrushMouseHitCallback::enable()
{
    IBrushWindow* window = windowOf(m_view);
    return window && window->enableCursor();
}

void BrushMouseHitCallback::setCursor(int type)
{
    if (!m_view || m_view->isOpeningPorject()) return;
    if (IBrushWindow* window = windowOf(m_view)) window->setCursor(type);
}

void BrushMouseHitCallback::resetCursor()
{
    if (!m_view || m_view->isOpeningPorject()) return;
    if (IBrushWindow* window = windowOf(m_view)) window->resetCursor();
}

int BrushMouseHitCallback::getAnchorDegree(int anchorType, const Draw2d::Matrix& matrix, float low, float high)
{
    float from[2], to[2];
    switch (anchorType) {
        case 4: from[0] = low, from[1] = high / 2, to[0] = -high, to[1] = high / 2; break;
        case 6: from[0] = high / 2, from[1] = low, to[0] = high / 2, to[1] = -high; break;
        case 8: from[0] = high, from[1] = high / 2, to[0] = 2 * high, to[1] = high / 2; break;
        case 10: from[0] = high / 2, from[1] = high, to[0] = high / 2, to[1] = 2 * high; break;
        default: return 0;
    }
    float a[2], b[2];
    // Mapping both points makes the direction follow rotation and mirroring, while translation
    // cancels out. With low 0, high 100 and an identity matrix, handle 8 runs from (100, 50) to
    // (200, 50), 0 degrees, and handle 6 from (50, 0) to (50, -100), 270 degrees.
    matrix.mapPoint(from, a);
    matrix.mapPoint(to, b);
    float angle = std::atan2(b[1] - a[1], b[0] - a[0]);
    if (angle < 0) angle += 6.2831853f;
    // Rounds to the nearest degree; 359.7 becomes 360, which the remainder turns into 0.
    return static_cast<int>(180 * angle / 3.14159265f + 0.5f) % 360;
}

int BrushMouseHitCallback::cursorForDegree(int degree)
{
    // Opposite directions share a cursor, so the types repeat every 180 degrees. The rows reach
    // past 0..359 because corner handles pass values from -45 up to 404.
    static const struct {
        float from, to;
        int cursor;
    } table[] = {{-67.5f, -22.5f, 1}, {-22.5f, 22.5f, 2},  {22.5f, 67.5f, 3},   {67.5f, 112.5f, 4},
                 {112.5f, 157.5f, 1}, {157.5f, 202.5f, 2}, {202.5f, 247.5f, 3}, {247.5f, 292.5f, 4},
                 {292.5f, 337.5f, 1}, {337.5f, 382.5f, 2}, {382.5f, 427.5f, 3}};
    for (const auto& row : table)
        if (row.from <= degree && degree < row.to) return row.cursor;
    return 0;
}

void BrushMouseHitCallback::mouseInsideAnchor(int anchorType, const Draw2d::Matrix& matrix, float low, float high)
{
    if (anchorType == 2) return setCursor(7);
    int degree = 0;
    if (anchorType == 4 || anchorType == 6 || anchorType == 8 || anchorType == 10) {
        degree = getAnchorDegree(anchorType, matrix, low, high);
    } else if (anchorType == 5 || anchorType == 7 || anchorType == 9 || anchorType == 11) {
        static const int sides[][2] = {{4, 6}, {6, 8}, {8, 10}, {10, 4}};
        const int* pair = sides[(anchorType - 5) / 2];
        const int dA = getAnchorDegree(pair[0], matrix, low, high), dB = getAnchorDegree(pair[1], matrix, low, high);
        // The corner lies 45 degrees from side dA towards side dB, and mirroring flips which way
        // that is. Unmirrored, corner 5 has dA 180 and dB 270: diff -90 wraps to 270, so 180 + 45
        // = 225, cursor 3. Mirrored left to right, dA is 0 and dB 270: diff wraps to 90, giving
        // -45, cursor 1.
        int diff = dA - dB;
        if (diff < 0) diff += 360;
        degree = diff > 180 ? dA + 45 : dA - 45;
    }
    if (const int cursor = cursorForDegree(degree)) setCursor(cursor);
}

}  // namespace Brush2
