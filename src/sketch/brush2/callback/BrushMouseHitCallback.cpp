/*
 * Chooses the cursor for the pointer's position over shapes and their handles and sets it on the
 * view's window. For resize handles the direction is computed through the shape's matrix, so the
 * cursor follows a rotated or mirrored shape, and cursorOfDegree turns it into a cursor number.
 * All changes go through setCursor and resetCursor, which do nothing while a project is opening.
 */
#include "brush2/callback/BrushMouseHitCallback.h"

#include <cmath>

#include "brush2/BrushView.h"
#include "icore/Matrix.h"
#include "icore/Window.h"

namespace Brush2 {

namespace {

IBrushWindow* windowOf(BrushView* view)
{
    // Null also when the window is not an IBrushWindow; the callers then do nothing.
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

// Maps a vector that points outwards from the middle of a side and takes its angle. With the
// identity matrix, low 0 and high 100, handle 4 runs from (0, 50) to (-100, 50) and gives 180;
// handles 6, 8 and 10 give 270, 0 and 90. Mapping both ends cancels the translation.
int BrushMouseHitCallback::getAnchorDegree(int anchorType, const Draw2d::Matrix& matrix, float low, float high)
{
    float from[2], to[2];
    switch (anchorType) {
        case 4:
            from[0] = low, from[1] = high / 2, to[0] = -high, to[1] = high / 2;
            break;
        case 6:
            from[0] = high / 2, from[1] = low, to[0] = high / 2, to[1] = -high;
            break;
        case 8:
            from[0] = high, from[1] = high / 2, to[0] = 2 * high, to[1] = high / 2;
            break;
        case 10:
            from[0] = high / 2, from[1] = high, to[0] = high / 2, to[1] = 2 * high;
            break;
        default:
            return 0;
    }
    float a[2], b[2];
    matrix.mapPoint(from, a);
    matrix.mapPoint(to, b);
    float angle = std::atan2(b[1] - a[1], b[0] - a[0]);
    if (angle < 0) angle += 6.2831853f;
    // Rounds to the nearest degree; the modulo turns 359.6, which rounds to 360, into 0.
    return static_cast<int>(180 * angle / 3.14159265f + 0.5f) % 360;
}

int BrushMouseHitCallback::cursorOfDegree(int degree)
{
    // Opposite directions share a cursor, so 0 and 180 both give 2. The rows below 0 and above 360
    // are needed because corner handles pass unwrapped values from -45 to 404.
    static const struct {
        float from, to;
        int cursor;
    } kTable[] = {{-67.5f, -22.5f, 1}, {-22.5f, 22.5f, 2},   {22.5f, 67.5f, 3},   {67.5f, 112.5f, 4},
                  {112.5f, 157.5f, 1}, {157.5f, 202.5f, 2}, {202.5f, 247.5f, 3}, {247.5f, 292.5f, 4},
                  {292.5f, 337.5f, 1}, {337.5f, 382.5f, 2}, {382.5f, 427.5f, 3}};
    for (const auto& row : kTable)
        if (row.from <= degree && degree < row.to) return row.cursor;
    return 0;
}

void BrushMouseHitCallback::mouseInsideAnchor(int anchorType, const Draw2d::Matrix* matrix, float low, float high)
{
    if (anchorType == 2) {
        setCursor(7);
        return;
    }
    int degree = 0;
    if (anchorType == 4 || anchorType == 6 || anchorType == 8 || anchorType == 10) {
        if (!matrix) return;
        degree = getAnchorDegree(anchorType, *matrix, low, high);
    } else if (anchorType == 5 || anchorType == 7 || anchorType == 9 || anchorType == 11) {
        // A corner lies between two sides: 5 between 4 and 6, and 11 wraps round to 10 and 4.
        const int a = anchorType == 11 ? 10 : anchorType - 1;
        const int b = anchorType == 11 ? 4 : anchorType + 1;
        if (!matrix) return;
        const int da = getAnchorDegree(a, *matrix, low, high), db = getAnchorDegree(b, *matrix, low, high);
        int diff = da - db;
        if (diff < 0) diff += 360;
        // Picks the diagonal between the two sides. Unrotated corner 5 has da 180 and db 270, so
        // diff is 270 and the result 225, cursor 3. Mirrored left to right, da is 0 and diff 90,
        // which gives -45, cursor 1.
        degree = diff > 180 ? da + 45 : da - 45;
    }
    if (int cursor = cursorOfDegree(degree)) setCursor(cursor);
}

void BrushMouseHitCallback::mouseMoveAnchor(int anchorType)
{
    setCursor(anchorType == 2 ? 8 : 5);
}

void BrushMouseHitCallback::mouseInsideShape(bool selectable)
{
    setCursor(selectable ? 9 : 10);
}

void BrushMouseHitCallback::mouseOutsideShape()
{
    resetCursor();
}

void BrushMouseHitCallback::mouseMoveShape()
{
    setCursor(6);
}

void BrushMouseHitCallback::mouseInLineShape()
{
    setCursor(11);
}

void BrushMouseHitCallback::mouseOutLineShape()
{
    resetCursor();
}

}  // namespace Brush2
