#pragma once

#include <QPainterPath>
#include <QTimer>
#include <QWidget>

class QLabel;

// The tip over the chat bar that the input is full: a white box with an arrow pointing down,
// hiding itself 3 s after each show.
class ChatTooltip : public QWidget {
    Q_OBJECT
public:
    explicit ChatTooltip(QWidget* parent = nullptr);
    ~ChatTooltip() override;

    void setTipText(const QString& text);
    void reloadStyle(int dpi);
    QString tipText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The box with its arrow, in the tip's coordinates.
    QPainterPath balloon() const;

    QTimer m_hideTimer{this};
    QLabel* m_label = nullptr;
};
