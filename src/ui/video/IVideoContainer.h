#pragma once

// A tile as the pool and the layouts hold it: a widget that a layout moves into its slot.

#include <QRect>
#include <QString>
#include <QWidget>

// What stands for a native window id: the widgets here are no native windows (one would change
// their stacking over the other widgets), so a render element's host is known by its address.
inline quint64 renderHandle(const QWidget* widget)
{
    return quint64(quintptr(widget));
}

class IVideoContainer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Places the tile inside its parent (the dock area).
    virtual void setPos(const QRect& rect) = 0;
    virtual QString userId() const = 0;
    virtual QString deviceId() const = 0;
};
