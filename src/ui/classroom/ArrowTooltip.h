#pragma once

#include <QPainterPath>

#include <QLabel>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QWidget>

class QToolButton;

enum class ArrowPos { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// The outline of a balloon: its body corners and the arrow's triangle; empty when nothing is drawn.
struct BalloonShape {
    QPoint bodyTopLeft;
    QPoint bodyBottomRight;
    QPolygon triangle;
    bool empty = true;
};

// The general balloon tooltip of the classroom bars: a frameless tool-tip window with one centred
// line on a dark half-transparent balloon; it may close itself after a delay. Main thread.
class ArrowTooltip : public QWidget {
    Q_OBJECT
public:
    ArrowTooltip(const QString& text, ArrowPos pos, QWidget* parent);

    void setStartPos(int pos) { m_startPos = pos; }
    int startPos() const { return m_startPos; }
    ArrowPos arrowPos() const { return m_arrowPos; }
    void setTipText(const QString& text);
    QString tipText() const { return m_label ? m_label->text() : QString(); }
    void setAutoClose(int msec);

    // -1 as start position asks for an offset centred on the edge.
    static BalloonShape shape(int side, int startPos, QSize size);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_startPos = 20;
    ArrowPos m_arrowPos;
    QPointer<QLabel> m_label;
};

// The white balloon of the raise-hand bar, with its "got it" that switches the hint off for the
// rest of the process. A child widget of its parent. Main thread.
class HandBarTooltip : public QWidget {
    Q_OBJECT
public:
    explicit HandBarTooltip(QWidget* parent);

    int startPos = 20;
    int arrowPos = 3;

    static BalloonShape shape(int side, int startPos, QSize size);

public slots:
    void on_toolButtonGotIt_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The balloon's outline, and the outline filled with the brush.
QPainterPath balloonPath(const BalloonShape& shape);
void paintBalloon(QWidget* widget, const BalloonShape& shape, const QColor& fill);
