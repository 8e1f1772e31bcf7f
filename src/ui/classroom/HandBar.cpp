/*
 * Runs the raise-hand button of a 32 by 32 bar and the countdown that takes its place during a
 * timed raise. A press is caught in the event filter, which requests the opposite of the hand
 * state the services report; the button's look follows when updateHandStatus is called. A timed
 * raise comes in as a QUIService signal, raises the hand at once and lowers it when the countdown
 * ends.
 */
#include "HandBar.h"

#include <QEvent>
#include <QHBoxLayout>

#include "AppData.h"
#include "ClassroomServices.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

HandBar::HandBar(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("HandBar");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_countdown = new QToolButton(this);
    m_countdown->setObjectName("toolButtonCutDown");
    m_hand = new QToolButton(this);
    m_hand->setObjectName("toolButtonHand");
    layout->addWidget(m_countdown);
    layout->addWidget(m_hand);

    zuv::platform::makeTranslucentWindow(this, 8);
    m_hand->installEventFilter(this);
    m_hand->setCursor(Qt::PointingHandCursor);
    m_countdown->setText("3");
    m_countdown->setEnabled(false);
    m_countdown->hide();
    m_countdown->setAutoRaise(false);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &HandBar::onCountdown);
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::SgnHandupBtnClicked, this, &HandBar::onTimedRaise);
    m_hand->setProperty("handup", "0");
    updateStyle(m_hand);
    setFixedSize(sizeHint());
    setWindowTitle("HandBar");
    setFixedSize(32, 32);
}

HandBar::~HandBar()
{
    if (m_timer.isActive()) m_timer.stop();
}

void HandBar::updateHandStatus(bool up)
{
    m_hand->setProperty("handup", up ? "1" : "0");
    updateStyle(m_hand);
}

void HandBar::closeToolTip()
{
    if (m_tip) m_tip->close();
}

bool HandBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_hand) {
        ClassroomServices* s = ClassroomServices::instance();
        if (event->type() == QEvent::MouseButtonPress) {
            const QString self = s->selfUserId();
            // An unknown hand state sends no request: there is nothing to take the opposite of.
            if (std::optional<bool> raised = s->handRaised(self)) s->raiseUserHand(self, !*raised);
        } else if (event->type() == QEvent::Enter) {
            AppData* d = Singleton<AppData>::instance();
            if (!s->isLocalOnStage() && !d->handTipAcknowledged) {
                if (!m_tip) {
                    m_tip = new HandBarTooltip(d->mainWindow());
                    m_tip->startPos = 40;
                }
                m_tip->show();
                // Placed after show, when the width is settled: the tip's right edge meets the
                // bar's left one, so a bar at x 800 and a tip 200 wide give x 600.
                m_tip->move(x() - m_tip->width(), y() - 40);
                m_tip->raise();
            }
        }
    }
    return ZUVWidget::eventFilter(watched, event);
}

void HandBar::moveEvent(QMoveEvent* event)
{
    // The tip was placed from the bar's old position and would stay behind.
    closeToolTip();
    ZUVWidget::moveEvent(event);
}

// The tip points at the hand: the bar hidden (the user made host, the class over), it would point
// at nothing and stay until "got it".
void HandBar::hideEvent(QHideEvent* event)
{
    closeToolTip();
    ZUVWidget::hideEvent(event);
}

void HandBar::onTimedRaise()
{
    // A second request during a countdown is dropped, so it does not lengthen the raise.
    if (m_timer.isActive()) return;
    ClassroomServices* s = ClassroomServices::instance();
    s->raiseUserHand(s->selfUserId(), true);
    m_hand->hide();
    m_countdown->show();
    m_timer.start(1000);
}

void HandBar::onCountdown()
{
    bool ok = false;
    int n = m_countdown->text().toInt(&ok);
    if (!ok) n = 0;
    // The label's text is the counter: two ticks turn "3" into "2" and then "1", the third finds 1
    // and lowers the hand, about three seconds after the raise.
    if (n == 1) {
        m_timer.stop();
        m_hand->show();
        m_countdown->hide();
        // onTimedRaise does not set the start value, so it is put back here for the next run.
        m_countdown->setText("3");
        ClassroomServices* s = ClassroomServices::instance();
        s->raiseUserHand(s->selfUserId(), false);
    } else {
        m_countdown->setText(QString::number(n - 1));
    }
}
