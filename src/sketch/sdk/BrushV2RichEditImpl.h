#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

#include "sdk/BrushV2RichEditDelegate.h"
#include "sdk/BrushV2TextMarker.h"
#include "sdk/SketchExport.h"

class QTextEdit;
class QTextCharFormat;

// The look of the overlay: the band above the text and the border.
class SKETCH_EXPORT BrushV2RichEditStyle {
public:
    double dragHeight = 0;
    QColor dragColor;
    double borderWidth = 0;
    QColor borderColor;
    static std::shared_ptr<BrushV2RichEditStyle> defaults();
};

class BrushV2RichEditImpl;

// The overlay's widget: a text editor inside a painted border, placed over the text shape.
class BrushV2RichEditWidget : public QFrame {
    Q_OBJECT
public:
    BrushV2RichEditWidget(BrushV2RichEditImpl* owner, QWidget* parent);
    QTextEdit* textEdit() const { return m_edit; }
    void setPadding(double padding);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrushV2RichEditImpl* m_owner;
    QTextEdit* m_edit;
};

// The library's own editing overlay (main thread only). Its widget is a child of the drawing
// window while attached; it grows while the user types and never shrinks then.
class SKETCH_EXPORT BrushV2RichEditImpl : public BrushV2RichEditDelegate {
public:
    BrushV2RichEditImpl(const QRect& frame, std::shared_ptr<BrushV2RichEditStyle> style);
    ~BrushV2RichEditImpl() override;

    void create(QWidget* parent) override;
    void destroy() override;
    bool isShowing() override { return m_editing; }
    void onShow(const QString& shapeId, const QRectF& frame, std::shared_ptr<BrushV2TextMarker> marker) override;
    void onHide(const QString& shapeId) override;
    QRectF getTextFrame() override;
    std::shared_ptr<BrushV2TextMarker> getTextMarker() override;
    void setCurrentSelectedFontFamily(const QString& family) override;
    void setCurrentSelectedFontName(const QString& name) override;
    void setFontColor(const QColor& color, bool selected) override;
    void setFontSize(double size, bool selected) override;
    void setBold(bool bold, bool selected) override;
    void setItalic(bool italic, bool selected) override;
    void setUnderLine(bool on, const QColor& color, bool selected) override;
    void setStrikeThroud(bool on, const QColor& color, bool selected) override;
    void setBackgroundColor(const QColor& color, bool selected) override;

    // The runs of the current text, counted from 0; empty text gives none.
    std::vector<std::shared_ptr<BrushV2TextStyle>> getTextViewAttribute() const;
    void setTextContainerFrameConstraint(const QRectF& frame);
    void parentResized(const QSizeF& newSize);
    const std::shared_ptr<BrushV2RichEditStyle>& currentStyle() const { return m_style; }
    QTextEdit* getCurrentTextView() const;
    BrushV2RichEditWidget* widget() const { return m_widget.data(); }
    QRectF overlayFrame() const { return m_frame; }
    void textDidChange();

private:
    void applyOver(bool selected, bool evenWhenEmpty, const std::function<void(QTextCharFormat&)>& change);

    std::shared_ptr<BrushV2RichEditStyle> m_style;
    QPointer<BrushV2RichEditWidget> m_widget;
    QPointer<QWidget> m_parent;
    std::shared_ptr<BrushV2TextMarker> m_curTextMarker;
    QRectF m_frame;
    QSizeF m_oldParentSize;
    bool m_editing = false;
};
