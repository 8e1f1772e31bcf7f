#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "ArrowTooltip.h"
#include "widgets/ZUVWidget.h"

// The raise-hand bar of a class: one hand button on the right edge of the meeting area, and a
// hidden countdown for a timed raise. Main thread.
class HandBar : public ZUVWidget {
    Q_OBJECT
public:
    explicit HandBar(QWidget* parent);
    ~HandBar() override;

    void updateHandStatus(bool up);
    Q_INVOKABLE void closeToolTip();

    QToolButton* handButton() const { return m_hand; }
    QToolButton* countdownButton() const { return m_countdown; }
    HandBarTooltip* toolTip() const { return m_tip; }
    QTimer& countdownTimer() { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onTimedRaise();
    void onCountdown();

    QToolButton* m_countdown;
    QToolButton* m_hand;
    QTimer m_timer;
    QPointer<HandBarTooltip> m_tip;
};
