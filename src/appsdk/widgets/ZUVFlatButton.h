#pragma once

// Flat push button of the native windows: its own background colours for normal, hovered and
// pressed, an optional pointing-hand cursor, and at most one action per wall-clock second.
// Main thread.

#include <QAbstractButton>
#include <QColor>

class ZUVFlatButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool showHand READ showHand WRITE setShowHand)

public:
    explicit ZUVFlatButton(QWidget* parent = nullptr);

    bool showHand() const { return showHandValue; }
    void setShowHand(bool on) { showHandValue = on; }
    bool leftDown() const { return leftDownValue; }
    bool alreadyExited() const { return alreadyExitedValue; }
    QColor backgroundColor() const { return normal; }
    QColor hoverBkColor() const { return hover; }
    QColor hilightBkColor() const { return pressed; }
    // The normal colour; hover becomes it at half alpha, pressed becomes it.
    void setBackgroundColor(const QColor& color);
    void setHoverBkColor(const QColor& color) { hover = color; }
    void setHilightBkColor(const QColor& color) { pressed = color; }
    quint64 triggerTimestamp() const { return triggerStamp; }
    // The colour the button shows now.
    QColor currentColor() const { return current; }

signals:
    // The button's action, sent on the next turn of the event loop.
    void action(ZUVFlatButton* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showColor(const QColor& color);

    bool showHandValue = false;
    bool leftDownValue = false;
    bool alreadyExitedValue = false;
    QColor normal = Qt::transparent;
    QColor hover = QColor(211, 211, 211, 128);
    QColor pressed = QColor(211, 211, 211, 255);
    QColor current = Qt::transparent;
    quint64 triggerStamp = 0;
};
