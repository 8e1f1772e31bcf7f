#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// The geometry of the region screenshot tool. Rectangles and points are global: origin at the
// bottom-left corner of the primary display, y upwards; window-list rectangles have their origin at
// the top-left, y downwards. Widths and heights may be negative while a handle is dragged past the
// opposite side, so rectangles are handled here, never through QRectF's own tests. Pure functions.
class SnipUtil {
public:
    static constexpr int kDRAG_POINT_NUM = 8;
    static constexpr int kDRAG_POINT_LEN = 5;
    static constexpr double kToolbarWidth = 258;
    static constexpr double kToolbarHeight = 26;

    // Points on the minimum edges are inside, on the maximum edges outside.
    static bool isPointInRect(QPointF p, const QRectF& r);
    // The squared distance.
    static double pointDistance(QPointF a, QPointF b);
    static QRectF uniformRect(const QRectF& r);
    static QRectF rectToZero(const QRectF& r);
    // The overlap of two rectangles; the empty rectangle at the origin when they do not overlap.
    static QRectF intersect(const QRectF& a, const QRectF& b);
    static bool containsRect(const QRectF& outer, const QRectF& inner);
    // Between window-list and global coordinates (the same flip both ways); the one place where the
    // y axis turns, with H the primary display's height.
    static QRectF cgWindowRectToScreenRect(const QRectF& r, double primaryHeight);
    // A global point or rectangle in the coordinates of a display's own panel (top-left origin, y
    // down), and a Qt desktop position (top-left origin of the primary display, y down) as global.
    static QPointF toPanel(QPointF p, const QRectF& display);
    static QRectF toPanel(const QRectF& r, const QRectF& display);
    static QPointF fromDesktop(QPointF p, double primaryHeight);

    // The handle centre of a direction (0 top-left ... 7 bottom-right), (0, 0) for any other.
    static QPointF dragPointCenter(int direction, const QRectF& r);
    // The handle under p: 8 to move, -1 for none.
    static int dragDirectionFromPoint(QPointF p, const QRectF& r);

    struct Adjusted {
        QRectF dragRect;     // signs and zero sizes kept
        QRectF captureRect;  // normalised, at least 1 x 1
        QPointF endPoint;    // corrected when a move was stopped at the display's edge
    };
    static Adjusted adjust(int direction, const QRectF& dragRect, QPointF start, QPointF end,
                           const QRectF& frame);

    // A new rectangle dragged out from start to end, on the display.
    static QRectF dragSelection(QPointF start, QPointF end, const QRectF& frame);

    struct WindowInfo {
        QRectF bounds;  // window-list coordinates
        int layer = 0;
    };
    // The rectangle a click at m would take: the front-most window of layer 0 under m, or a raised
    // one strictly smaller than the display, else the display.
    static QRectF windowUnderMouse(const QList<WindowInfo>& windows, QPointF m, const QRectF& display,
                                   double primaryHeight);

    // The tool bar's frame in view coordinates for the visible selection r (view coordinates).
    static QRectF toolbarFrame(const QRectF& r);
    // The size tip's origin (global) for the mouse at m on a display with frame w.
    static QPointF tipOrigin(QPointF m, const QRectF& w);
    static QString tipText(const QRectF& r);

    // Rectangles and ellipses narrower than 0.1 and arrows shorter than 5 on both axes are not drawn.
    static bool drawsBox(const QRectF& r);
    static bool drawsArrow(QPointF tail, QPointF tip);
    // The filled arrow from tail to tip, head 8 long and 10 wide with its notch 2 behind the tip.
    static QPolygonF arrowPath(QPointF tail, QPointF tip);

    // 0xRRGGBB as an opaque colour, each channel divided in single precision.
    static QColor colorFromInt(int rgb);
};
