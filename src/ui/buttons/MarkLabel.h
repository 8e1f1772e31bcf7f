/*
 * Declares a label that shows a coloured shape, a filled red rectangle until the setters change
 * it.
 */
#pragma once

#include <QColor>
#include <QLabel>

enum MarkGraph { Wave = 1, Line = 2, Ellipse = 3, Rect = 4, FilledRect = 5 };

// Label painting a small coloured mark. Main thread.
class MarkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setMarkColor(const QColor& color);
    void setMarkGraph(const MarkGraph& graph);
    QColor markColor() const { return m_color; }

protected:
    // Does not call QLabel's painting, so text or a pixmap set on the label is not drawn.
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::red;
    MarkGraph m_graph = FilledRect;
};
