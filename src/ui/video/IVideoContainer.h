#pragma once

// A tile as the pool and the layouts hold it: a widget that a layout moves into its slot.

#include <QRect>
#include <QString>
#include <QWidget>

class IVideoContainer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Places the tile inside its parent (the dock area).
    virtual void setPos(const QRect& rect) = 0;
    virtual QString userId() const = 0;
    virtual QString deviceId() const = 0;
};
