#pragma once

#include <QGuiApplication>
#include <QRectF>
#include <QScreen>

// The X server places windows in its own pixels; widgets are placed in Qt's device-independent
// pixels, which on a scaled desktop are larger. Qt keeps each screen's corner where the X server
// has it and scales from there; a rectangle whose corner is on no screen goes by the primary one.
// Reads Qt's screens, so only on the GUI thread.
inline QRectF fromNativePixels(const QRectF& native)
{
    const QPointF at = native.topLeft();
    QScreen* on = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
        // Half-open, as screens touch: a corner on the next screen's first column is on that screen.
        const QRect g = s->geometry();
        if (QRect(g.topLeft(), g.size() * s->devicePixelRatio()).contains(at.toPoint())) {
            on = s;
            break;
        }
    }
    const qreal ratio = on ? on->devicePixelRatio() : 1;
    if (!on || ratio <= 0) return native;
    const QPointF corner = on->geometry().topLeft();
    return QRectF(corner + (at - corner) / ratio, native.size() / ratio);
}
