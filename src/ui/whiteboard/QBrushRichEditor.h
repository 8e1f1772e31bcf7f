#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTextCharFormat>
#include <QTextEdit>
#include <memory>

#include "sdk/BrushV2RichEditDelegate.h"
#include "sdk/BrushV2TextMarker.h"

// The look of the editing overlay.
struct QBrushRichEditorStyle {
    double dragHeight = 1;
    QColor dragColor = QColor(170, 170, 170);
    double borderWidth = 1;
    QColor borderColor = QColor(255, 180, 79);
};

// The board's text editor: a frameless QTextEdit laid over the text shape being edited. The
// library drives it on the main thread; runs come in counted from 1 and go back counted from 0.
// Bold is a heavy weight, the strike-through colour a property of the run.
class QBrushRichEditor : public QObject, public BrushV2RichEditDelegate {
    Q_OBJECT
public:
    static constexpr int kStrikeColor = QTextFormat::UserProperty + 1;

    QBrushRichEditor(const QRectF& frame, const QBrushRichEditorStyle* style);
    ~QBrushRichEditor() override;

    void create(QWidget* parent) override;
    void destroy() override;
    bool isShowing() override { return m_editing; }
    void onShow(const QString& shapeId, const QRectF& frame, std::shared_ptr<BrushV2TextMarker> marker) override;
    void onHide(const QString& shapeId) override;
    QRectF getTextFrame() override;
    std::shared_ptr<BrushV2TextMarker> getTextMarker() override;
    void setCurrentSelectedFontFamily(const QString& name) override { setCurrentSelectedFontName(name); }
    void setCurrentSelectedFontName(const QString& name) override;
    void setFontColor(const QColor& color, bool selected) override;
    void setFontSize(double size, bool selected) override;
    void setBold(bool on, bool selected) override;
    void setItalic(bool on, bool selected) override;
    void setOverLine(bool, const QColor&, bool) override {}
    void setUnderLine(bool on, const QColor& color, bool selected) override;
    void setStrikeThroud(bool on, const QColor& color, bool selected) override;
    void setBackgroundColor(const QColor& color, bool selected) override;

    QTextEdit* getCurrentTextView() const { return m_text.data(); }
    QFrame* frameWidget() const { return m_frame.data(); }
    // The runs of the text as the library reads them back; empty text has none.
    std::shared_ptr<std::vector<std::shared_ptr<BrushV2TextStyle>>> getTextViewAttribute() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTextPaddingConstraint(int padding);
    void setTextContainerFrameConstraint(const QRectF& frame);
    void placeFrame();
    QSizeF measure() const;
    void updateTextContainerSize();
    // The range a setter works on: the selection, or the whole text; false when it is empty.
    bool range(bool selected, int* start, int* end) const;
    void merge(bool selected, const QTextCharFormat& format, bool evenEmpty = false);

    QBrushRichEditorStyle m_style;
    QPointer<QFrame> m_frame;
    QPointer<QTextEdit> m_text;
    QPointer<QWidget> m_parent;  // the drawing surface
    QMetaObject::Connection m_surfaceGone;
    QRectF m_rect;
    QSizeF m_oldParentSize;
    int m_padding = 12;
    bool m_editing = false;
    std::shared_ptr<BrushV2TextMarker> m_marker;
};
