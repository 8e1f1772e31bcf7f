#pragma once

#include "MarkLabel.h"

#include <QToolButton>

// Tool button with a mark in one of its corners. Main thread.
class ZUVMarkButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZUVMarkButton(QWidget* parent = nullptr);
    void setMarkColor(const QColor& color);
    void setMarkGraph(const MarkGraph& graph);
    void setMarkSize(int width, int height);
    void setMarkPos(int x, int y, Qt::Alignment corner);
    MarkLabel* mark() const { return m_mark; }
    // Where the mark goes in a W x H button (unchanged position for other corners: nullopt-like flag).
    static bool markPosition(const QSize& button, int x, int y, Qt::Alignment corner, int markHeight, QPoint* out);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMark();
    int m_x = 3;
    int m_y = 3;
    Qt::Alignment m_corner = Qt::AlignRight | Qt::AlignBottom;
    MarkLabel* m_mark = nullptr;
};
