/*
 * Maps points between canvas and view and keeps that mapping in step with resizing, zooming,
 * panning and rotation. m_matrix carries scale and translation, and m_rotateMatrix, rebuilt by
 * updateRotate, is applied after it when m_rotation is not 0. The post operations act on the
 * canvas side of a matrix, so their translations are in canvas units. The anchored forms compare a
 * point before and after the change and shift by the difference.
 */
#include "brush2/draw2d/BrushCanvas.h"

#include <cmath>

namespace Brush2 {

BrushCanvas::BrushCanvas()
{
    // Three rows and columns with cell 5, the middle one, shown first.
    setScreenCount(3, 3, 5);
}

bool BrushCanvas::canvasToView(float x, float y, float* outX, float* outY) const
{
    if (!outX || !outY) return false;
    float px, py;
    m_matrix.mapPoint(x, y, px, py);
    if (m_rotation != 0) m_rotateMatrix.mapPoint(px, py, px, py);
    *outX = px;
    *outY = py;
    return true;
}

bool BrushCanvas::viewToCanvas(float x, float y, float* outX, float* outY) const
{
    if (!outX || !outY) return false;
    float px = x, py = y;
    // Undoes the two transforms in the reverse order of canvasToView.
    if (m_rotation != 0) m_rotateMatrix.inverseMapPoint(px, py, px, py);
    m_matrix.inverseMapPoint(px, py, px, py);
    *outX = px;
    *outY = py;
    return true;
}

// Measures mapped distances from the mapped origin, so translation cancels and rotation does not
// shorten the result. The sign of the input is kept: at scale 2 a width of -10 gives -5.
bool BrushCanvas::viewToCanvasSize(float w, float h, float* outW, float* outH) const
{
    if (!outW || !outH) return false;
    float ox, oy, wx, wy, hx, hy;
    viewToCanvas(0, 0, &ox, &oy);
    viewToCanvas(w, 0, &wx, &wy);
    viewToCanvas(0, h, &hx, &hy);
    *outW = std::copysign(std::hypot(wx - ox, wy - oy), w);
    *outH = std::copysign(std::hypot(hx - ox, hy - oy), h);
    return true;
}

// Must run before m_viewWidth and m_viewHeight take the new size, since the ratios need the old
// one. Type 3 stretches the content with the view. Type 2 keeps the scale and centres: a 1000 wide
// canvas at scale 1 in a 1200 wide view starts at 100. Other types leave the matrix alone.
void BrushCanvas::applySize(float w, float h)
{
    const float sx = w / m_viewWidth;
    const float sy = h / m_viewHeight;
    m_viewSizeChangeScale = sx;
    if (m_alignType == 3) {
        m_matrix.preScale(sx, sy);
    } else if (m_alignType == 2) {
        m_matrix.setTranslate((w - m_scaleX * m_canvasWidth) / 2, (h - m_scaleY * m_canvasHeight) / 2);
    }
}

// Returns 0 for a size that truncates to zero, 1 when it also had to set up the canvas, and 2 for
// a plain resize.
int BrushCanvas::updateViewSize(float w, float h)
{
    if (static_cast<int>(w) == 0 || static_cast<int>(h) == 0) return 0;
    if (m_canvasWidth < 1.1f || m_canvasHeight < 1.1f) {
        m_canvasWidth = 1000;
        // A 500 by 400 view gives a 1000 by 800 canvas. That size then stands in as the old view
        // size, so applySize computes 0.5 for both axes.
        m_canvasHeight = 1000 / w * h;
        m_viewWidth = m_canvasWidth;
        m_viewHeight = m_canvasHeight;
        applySize(w, h);
        m_viewWidth = w;
        m_viewHeight = h;
        updateRotate();
        return 1;
    }
    applySize(w, h);
    m_viewWidth = w;
    m_viewHeight = h;
    updateRotate();
    return 2;
}

namespace {
// Corrects by one turn at most, so a step may not exceed 360: 370 becomes 10 and -10 becomes 350.
float wrap(float r)
{
    if (r > 360)
        r -= 360;
    else if (r < 0)
        r += 360;
    return r;
}
}  // namespace

void BrushCanvas::updateRotate()
{
    m_rotateMatrix.reset();
    // Angles up to 1 and above 356 count as upright and leave the identity.
    if (m_rotation <= 1 || m_rotation > 356) return;
    const float cx = m_viewWidth * 0.5f, cy = m_viewHeight * 0.5f;
    float ax, ay, bx, by;
    m_rotateMatrix.inverseMapPoint(cx, cy, ax, ay);
    m_rotateMatrix.postRotate(m_rotation);
    m_rotateMatrix.inverseMapPoint(cx, cy, bx, by);
    // Moves the view's centre back to where it was before the turn.
    m_rotateMatrix.postTranslate(bx - ax, by - ay);
    // The added 0.1 absorbs rounding, so 89.9 degrees still counts as one quarter turn.
    const int q = static_cast<int>(m_rotation / 90 + 0.1f);
    if (m_alignType == 3 && q % 2 == 1) {
        m_rotateMatrix.inverseMapPoint(cx, cy, ax, ay);
        // An odd quarter turn swaps the sides, so the stretched content is fitted again: in an 800
        // by 400 view the factors are 0.5 and 2.
        m_rotateMatrix.postScale(m_viewHeight / m_viewWidth, m_viewWidth / m_viewHeight);
        m_rotateMatrix.inverseMapPoint(cx, cy, bx, by);
        m_rotateMatrix.postTranslate(bx - ax, by - ay);
    }
}

void BrushCanvas::postRotate(float degrees)
{
    m_rotation = wrap(m_rotation + degrees);
    updateRotate();
}

// px and py are fractions of the view, so 0.5 and 0.5 turn about its centre.
void BrushCanvas::postRotate(float degrees, float px, float py)
{
    m_changed = true;
    m_rotation = wrap(m_rotation + degrees);
    const float vx = m_viewWidth * px, vy = m_viewHeight * py;
    float ax, ay, bx, by;
    viewToCanvas(vx, vy, &ax, &ay);
    m_matrix.postRotate(degrees);
    viewToCanvas(vx, vy, &bx, &by);
    m_matrix.postTranslate(bx - ax, by - ay);
}

void BrushCanvas::postScale(float sx, float sy, float px, float py)
{
    m_changed = true;
    const float vx = m_viewWidth * px, vy = m_viewHeight * py;
    float ax, ay, bx, by;
    viewToCanvas(vx, vy, &ax, &ay);
    m_matrix.postScale(sx, sy);
    viewToCanvas(vx, vy, &bx, &by);
    m_matrix.postTranslate(bx - ax, by - ay);
    // Kept apart from the matrix because applySize needs the plain scale for centring.
    m_scaleX *= sx;
    m_scaleY *= sy;
}

void BrushCanvas::postScale(float sx, float sy)
{
    m_changed = true;
    m_matrix.postScale(sx, sy);
    m_scaleX *= sx;
    m_scaleY *= sy;
    // Keeps the canvas centre in place: at factor 2 a width of 1000 shifts by -250, and (500 -
    // 250) * 2 is 500 again.
    m_matrix.postTranslate((1 / sx - 1) * m_canvasWidth * 0.5f, (1 / sy - 1) * m_canvasHeight * 0.5f);
}

void BrushCanvas::postTranslate(float dx, float dy)
{
    m_changed = true;
    Draw2d::Matrix linear = m_matrix;
    // dx and dy are a distance in view units, so the translation must not take part in the
    // conversion; at scale 2, 10 becomes 5.
    linear.setTranslate(0, 0);
    float tx, ty;
    linear.inverseMapPoint(dx, dy, tx, ty);
    m_matrix.postTranslate(tx, ty);
}

void BrushCanvas::setScreenCount(int rows, int columns, int defaultShowIndex)
{
    m_rows = rows;
    m_columns = columns;
    m_defShowIndex = defaultShowIndex;
}

// Gives the bounds of the whole grid relative to the shown cell, whose index counts from 1 along
// the rows. With a 3 by 3 grid, cell 5 and a 1000 by 800 canvas, they are -1000, -800, 2000 and
// 1600.
void BrushCanvas::getCanvasBorder(float* left, float* top, float* right, float* bottom) const
{
    const int c = m_columns > 0 ? m_columns : 1;
    int column = (m_defShowIndex % c) - 1;
    // The last cell of a row has remainder 0: index 6 of 3 columns is column 2.
    if (m_defShowIndex % c == 0) column = c - 1;
    const int row = (m_defShowIndex - 1) / c;
    if (left) *left = -m_canvasWidth * column;
    if (top) *top = -m_canvasHeight * row;
    if (right) *right = m_canvasWidth * (c - column);
    if (bottom) *bottom = m_canvasHeight * (m_rows - row);
}

void BrushCanvas::setCanvasSize(float w, float h)
{
    m_canvasWidth = w;
    m_canvasHeight = h;
    m_matrix.reset();
}

void BrushCanvas::getCanvasSize(float* w, float* h) const
{
    if (w) *w = m_canvasWidth;
    if (h) *h = m_canvasHeight;
}

}  // namespace Brush2
