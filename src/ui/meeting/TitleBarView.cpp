#include "TitleBarView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "ConferenceManager.h"

TitleBarView::TitleBarView(QWidget* parent) : QWidget(parent)
{
    setObjectName("TitleBarView");
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_subject = new QLabel(this);
    m_subject->setObjectName("toolButtonDetail");
    m_time = new QLabel(this);
    m_time->setObjectName("labelTime");
    m_layout = new QToolButton(this);
    m_layout->setObjectName("toolButtonLayout");
    m_layout->setText(tr("Layout"));
    m_fullScreen = new QToolButton(this);
    m_fullScreen->setObjectName("toolButtonFullScreen");
    m_fullScreen->setCheckable(true);
    m_fullScreen->setText(tr("Full Screen"));
    layout->addWidget(m_subject);
    layout->addWidget(m_time);
    layout->addStretch(1);
    layout->addWidget(m_layout);
    layout->addWidget(m_fullScreen);
    connect(m_fullScreen, &QToolButton::clicked, this, &TitleBarView::fullScreen);
    // Gallery and speaker view in turn.
    connect(m_layout, &QToolButton::clicked, this, [this] {
        emit layoutChanged(property("layout").toInt() == 0 ? 1 : 0);
        setProperty("layout", property("layout").toInt() == 0 ? 1 : 0);
    });
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TitleBarView::tick);
}

QString TitleBarView::elapsedText(qint64 elapsed, int roomMode, const QString& suffix)
{
    const bool ahead = elapsed < 0;
    const qint64 e = ahead ? -elapsed : elapsed;
    QString prefix;
    if (ahead)
        prefix = roomMode == 2 ? tr("Start in:") : tr("Meeting Start in:");
    else
        prefix = roomMode == 2 ? tr("Started:") : tr("Meeting Started:");
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (e < 3600) return QStringLiteral("%1 %2:%3%4").arg(prefix, two(e / 60), two(e % 60), suffix);
    return QStringLiteral("%1 %2:%3:%4%5")
        .arg(prefix, two(e / 3600), two((e / 60) % 60), two(e % 60), suffix);
}

void TitleBarView::setSubject(const QString& subject)
{
    m_subject->setText(subject);
}

void TitleBarView::onMeetingStarted()
{
    if (m_startTime == 0) m_startTime = QDateTime::currentSecsSinceEpoch();
    tick();
    m_timer->start();
}

void TitleBarView::onFullScreenStateChanged(bool full)
{
    m_fullScreen->setChecked(full);
    m_fullScreen->setText(full ? tr("Exit Full Screen") : tr("Full Screen"));
}

void TitleBarView::showMeetingTime(bool show)
{
    m_time->setVisible(show);
}

void TitleBarView::reInit()
{
    m_timer->stop();
    m_startTime = 0;
    m_time->clear();
}

QString TitleBarView::timeText() const
{
    return m_time->text();
}

void TitleBarView::tick()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    m_time->setText(elapsedText(now - m_startTime, ConferenceManager::getInstance()->roomMode()));
}
