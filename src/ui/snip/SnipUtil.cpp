/*
 * Does the arithmetic for selecting a screen region and drawing on it: overlaps, axis flips,
 * handle drags and the placing of bar, tip and arrow. Nothing is stored between calls.
 * dragDirectionFromPoint, dragPointCenter and adjust share one numbering, 0 to 7 for the handles
 * and 8 for a move, so a change to it must reach all three.
 */
#include "SnipUtil.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

bool SnipUtil::isPointInRect(QPointF p, const QRectF& r)
{
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height();
}

double SnipUtil::pointDistance(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

QRectF SnipUtil::uniformRect(const QRectF& r)
{
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The origin moves while the width is still negative: x = 10, w = -4 becomes x = 6, w = 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRectF(x, y, w, h);
}

QRectF SnipUtil::rectToZero(const QRectF& r)
{
    return QRectF(0, 0, r.width(), r.height());
}

QRectF SnipUtil::intersect(const QRectF& a0, const QRectF& b0)
{
    const QRectF a = uniformRect(a0), b = uniformRect(b0);
    const double x1 = std::max(a.x(), b.x()), y1 = std::max(a.y(), b.y());
    const double x2 = std::min(a.x() + a.width(), b.x() + b.width());
    const double y2 = std::min(a.y() + a.height(), b.y() + b.height());
    if (x2 <= x1 || y2 <= y1) return QRectF();
    return QRectF(x1, y1, x2 - x1, y2 - y1);
}

bool SnipUtil::containsRect(const QRectF& outer, const QRectF& inner)
{
    return inner.width() > 0 && inner.height() > 0 && inner.x() >= outer.x() && inner.y() >= outer.y() &&
           inner.x() + inner.width() <= outer.x() + outer.width() &&
           inner.y() + inner.height() <= outer.y() + outer.height();
}

// The new y is the height of the rectangle's lower edge above the bottom: with H = 900, y = 100
// and h = 200 give 600, and 600 gives 100 again.
QRectF SnipUtil::cgWindowRectToScreenRect(const QRectF& r, double primaryHeight)
{
    return QRectF(r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height());
}

// A point names a pixel row, hence the extra 1: on a display at y = 0 and 900 high, row 899
// becomes panel row 0. The rectangle overload flips edges, which lie between rows, and does
// without it.
QPointF SnipUtil::toPanel(QPointF p, const QRectF& display)
{
    return {p.x() - display.x(), display.y() + display.height() - p.y() - 1};
}

QRectF SnipUtil::toPanel(const QRectF& r, const QRectF& display)
{
    return QRectF(r.x() - display.x(), display.y() + display.height() - (r.y() + r.height()), r.width(),
                  r.height());
}

QPointF SnipUtil::fromDesktop(QPointF p, double primaryHeight)
{
    // The pixel row under a desktop position spans [y, y + 1) downwards, [H - y - 1, H - y) upwards.
    return {p.x(), primaryHeight - p.y() - 1};
}

QPointF SnipUtil::dragPointCenter(int direction, const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    switch (direction) {
        case 0:
            return {x, y + h};
        case 1:
            return {x + w / 2, y + h};
        case 2:
            return {x + w, y + h};
        case 3:
            return {x, y + h / 2};
        case 4:
            return {x + w, y + h / 2};
        case 5:
            return {x, y};
        case 6:
            return {x + w / 2, y};
        case 7:
            return {x + w, y};
        default:
            return {0, 0};
    }
}

int SnipUtil::dragDirectionFromPoint(QPointF p, const QRectF& r)
{
    // Shrinking by 8 on each side leaves nothing of a side of 16 or less, so the whole inside of
    // such a small rectangle moves it and its handles answer only from outside.
    if ((r.width() <= 16 || r.height() <= 16) && isPointInRect(p, r)) return 8;
    if (isPointInRect(p, r.adjusted(8, 8, -8, -8))) return 8;
    if (!isPointInRect(p, r.adjusted(-8, -8, 8, 8))) return -1;
    int best = -1;
    // 64 is 8 squared, as pointDistance returns squares. The border between handles gives -1: on a
    // 100 x 100 rectangle, a point 25 along an edge from a corner is 625 from both nearest
    // handles.
    double bestDistance = 64;
    for (int d = 0; d < kDRAG_POINT_NUM; ++d) {
        const double distance = pointDistance(p, dragPointCenter(d, r));
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

SnipUtil::Adjusted SnipUtil::adjust(int direction, const QRectF& dragRect, QPointF start, QPointF end,
                                    const QRectF& frame)
{
    // Only the dragged sides move: direction 0 with dx = 10, dy = 5 turns (100, 100, 50, 50) into
    // (110, 100, 40, 55), the right edge still at 150. Sizes may pass through zero into negative.
    const double dx = end.x() - start.x(), dy = end.y() - start.y();
    double x = dragRect.x(), y = dragRect.y(), w = dragRect.width(), h = dragRect.height();
    switch (direction) {
        case 0:
            x += dx;
            w -= dx;
            h += dy;
            break;
        case 1:
            h += dy;
            break;
        case 2:
            w += dx;
            h += dy;
            break;
        case 3:
            x += dx;
            w -= dx;
            break;
        case 4:
            w += dx;
            break;
        case 5:
            x += dx;
            y += dy;
            w -= dx;
            h -= dy;
            break;
        case 6:
            y += dy;
            h -= dy;
            break;
        case 7:
            y += dy;
            w += dx;
            h -= dy;
            break;
        case 8: {
            x += dx;
            y += dy;
            if (!containsRect(frame, QRectF(x, y, w, h))) {
                if (frame.x() > x) x = frame.x();
                if (frame.y() > y) y = frame.y();
                if (x > frame.x() + frame.width() - w) x = frame.x() + frame.width() - w;
                if (y > frame.y() + frame.height() - h) y = frame.y() + frame.height() - h;
                // The end point is pulled back to the movement really made: a rectangle 100 wide
                // at x = 880, moved by 60 in a frame from 0 to 1000, stops at 900, so end lies 20
                // from start.
                end = start + QPointF(x - dragRect.x(), y - dragRect.y());
            }
            break;
        }
        default:
            break;
    }
    Adjusted a;
    a.dragRect = QRectF(x, y, w, h);
    // Sizes between -1 and 1 are replaced before the signs are normalised, so -0.6 becomes 1 and
    // the capture extends from x to the right.
    const double cw = std::trunc(w) == 0 ? 1 : w, ch = std::trunc(h) == 0 ? 1 : h;
    a.captureRect = uniformRect(QRectF(x, y, cw, ch));
    a.endPoint = end;
    return a;
}

QRectF SnipUtil::dragSelection(QPointF start, QPointF end, const QRectF& frame)
{
    const double x1 = std::min(start.x(), end.x()), y1 = std::min(start.y(), end.y());
    // The 1 takes in the pixel under the far end: dragging from 10 to 14 covers 5, and a press
    // without movement selects 1 x 1.
    const double x2 = std::max(start.x(), end.x()) + 1, y2 = std::max(start.y(), end.y()) + 1;
    return intersect(QRectF(x1, y1, x2 - x1, y2 - y1), frame);
}

QRectF SnipUtil::windowUnderMouse(const QList<WindowInfo>& windows, QPointF m, const QRectF& display,
                                  double primaryHeight)
{
    const double area = display.width() * display.height();
    for (const WindowInfo& w : windows) {
        const QRectF b = cgWindowRectToScreenRect(w.bounds, primaryHeight);
        if (w.layer < 0 || !isPointInRect(m, b)) continue;
        if (w.layer == 0) return b;
        if (area > b.width() * b.height()) return b;
    }
    return display;
}

QRectF SnipUtil::toolbarFrame(const QRectF& r)
{
    // The bar ends at the selection's right edge, 2 below it (28 less its height of 26). A right
    // edge at 200 would start it at -58, so it is held at 0.
    return QRectF(std::max(r.x() + r.width(), kToolbarWidth) - kToolbarWidth, std::max(0.0, r.y() - 28),
                  kToolbarWidth, kToolbarHeight);
}

QPointF SnipUtil::tipOrigin(QPointF m, const QRectF& w)
{
    double x = m.x(), y = m.y();
    if (w.x() + w.width() - 100 < x) x -= 100;
    if (w.y() + w.height() - 26 < y) y -= 26;
    return {std::max(x, w.x()), std::max(y, w.y())};
}

QString SnipUtil::tipText(const QRectF& r)
{
    return QString::asprintf("%dX%d", int(r.width()), int(r.height()));
}

bool SnipUtil::drawsBox(const QRectF& r)
{
    const QRectF u = uniformRect(r);
    return u.width() * u.width() >= 0.01;
}

bool SnipUtil::drawsArrow(QPointF tail, QPointF tip)
{
    return !(std::abs(tip.x() - tail.x()) < 5 && std::abs(tip.y() - tail.y()) < 5);
}

QPolygonF SnipUtil::arrowPath(QPointF tail, QPointF tip)
{
    const double dx = tip.x() - tail.x(), dy = tip.y() - tail.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    const QPolygonF shape{QPointF(0, 0),          QPointF(length, 0),      QPointF(length - 8, 5),
                          QPointF(length - 2, 0), QPointF(length - 8, -5), QPointF(length, 0),
                          QPointF(0, 0)};
    QTransform t;
    // QTransform applies the later call to the points first: the arrow is rotated with its tail at
    // the origin, then moved into place.
    t.translate(tail.x(), tail.y());
    t.rotateRadians(std::atan2(dy, dx));
    return t.map(shape);
}

QColor SnipUtil::colorFromInt(int rgb)
{
    const float r = float((rgb >> 16) & 0xff) / 255.0f, g = float((rgb >> 8) & 0xff) / 255.0f,
                b = float(rgb & 0xff) / 255.0f;
    return QColor::fromRgbF(r, g, b, 1.0f);
}
