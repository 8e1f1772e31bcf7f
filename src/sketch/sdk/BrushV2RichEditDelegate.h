#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>

#include "sdk/BrushV2TextMarker.h"
#include "sdk/SketchExport.h"

// An editing overlay laid over a text shape while its text is edited; called on the main thread
// only. Frames are in points from the drawing window's top-left corner. The setters are optional;
// selected chooses the selection (true) or the whole text (false).
class SKETCH_EXPORT BrushV2RichEditDelegate {
public:
    virtual ~BrushV2RichEditDelegate() = default;
    virtual void create(QWidget* parent) = 0;
    virtual void destroy() = 0;
    virtual bool isShowing() = 0;
    virtual void onShow(const QString& shapeId, const QRectF& frame, std::shared_ptr<BrushV2TextMarker> marker) = 0;
    virtual void onHide(const QString& shapeId) = 0;
    virtual QRectF getTextFrame() = 0;
    // Runs count from 0.
    virtual std::shared_ptr<BrushV2TextMarker> getTextMarker() = 0;
    virtual void setCurrentSelectedFontFamily(const QString&) {}
    virtual void setCurrentSelectedFontName(const QString&) {}
    virtual void setFontColor(const QColor&, bool /*selected*/) {}
    virtual void setFontSize(double, bool /*selected*/) {}
    virtual void setBold(bool, bool /*selected*/) {}
    virtual void setItalic(bool, bool /*selected*/) {}
    virtual void setOverLine(bool, const QColor&, bool /*selected*/) {}
    virtual void setUnderLine(bool, const QColor&, bool /*selected*/) {}
    virtual void setStrikeThroud(bool, const QColor&, bool /*selected*/) {}
    virtual void setBackgroundColor(const QColor&, bool /*selected*/) {}
};
