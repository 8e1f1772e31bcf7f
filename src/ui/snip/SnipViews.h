#pragma once

#include "SnipSelection.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// A tool bar button: a press acts at once, without waiting for the release.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    // Name: a TIFF of the "screencapture" resources; a drawn face when the file is missing.
    explicit ImageButton(int tag, QWidget* parent = nullptr);
    int tag() const { return m_tag; }
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    static QString imageName(int tag, bool chosen);

signals:
    void pressed(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
    bool m_chosen = false;
};

// The tool bar, 258 x 26: rectangle, ellipse, arrow, pen, text, cancel, OK.
class ToolContainer : public QWidget {
    Q_OBJECT
public:
    explicit ToolContainer(QWidget* parent = nullptr);
    QList<ImageButton*> tools() const { return m_tools; }
    ImageButton* button(int tag) const;
    std::function<void(int)> toolClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;  // swallowed between the buttons
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onToolClick(int tag);
    QList<ImageButton*> m_tools;
};

// The size tip.
class SimpleLabelView : public QWidget {
public:
    explicit SimpleLabelView(QWidget* parent = nullptr);
    QString text;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text tool's field: grows with its text.
class AutoHeightTextView : public QTextEdit {
public:
    explicit AutoHeightTextView(QWidget* parent = nullptr);
};

// Draws annotations. Points are global; `display` is the global frame of the panel's display and
// the target has the panel's coordinates (a picture of the display scaled by its pixel ratio works
// the same through the painter's transform).
namespace DrawPath {
void drawShape(QPainter& painter, const SnipSelection::Annotation& a, const QRectF& display);
}

// The annotation layer over the selection; draws only while annotating.
class DrawPathView : public QWidget {
public:
    DrawPathView(const SnipSelection* selection, const QRectF& display, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SnipSelection* m_selection;
    QRectF m_display;
};

// The panel's content: the darkened picture, the selection at full brightness with its border and,
// while selected, the handles; hosts the tool bar, the size tip, the annotation layer and text fields.
class SnipView : public QWidget {
public:
    SnipView(const SnipSelection* selection, const QRectF& display, QWidget* parent);

    void setPictures(const QImage& origin, const QImage& dark);
    // Shows the picture inside the rectangle (panel coordinates), or no selection at all.
    void setDrawing(bool showImage, const QRectF& drawingRect);
    bool showsImage() const { return m_showImage; }
    QRectF drawingRect() const { return m_drawingRect; }

    void setupTool();
    void setupDrawPath();
    void showToolkit();
    void hideToolkit();
    void showTip(QPointF desktopMouse);
    void hideTip();
    static QRectF pointRect(int index, const QRectF& r);

    ToolContainer* toolContainer() const { return m_toolContainer; }
    SimpleLabelView* tipView() const { return m_tipView; }
    DrawPathView* pathView() const { return m_pathView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SnipSelection* m_selection;
    QRectF m_display;
    QImage m_origin, m_dark;
    bool m_showImage = false;
    QRectF m_drawingRect;
    ToolContainer* m_toolContainer = nullptr;
    SimpleLabelView* m_tipView = nullptr;
    DrawPathView* m_pathView = nullptr;
};
