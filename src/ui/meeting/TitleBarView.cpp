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

namespace {

// Long names are cut to 15 characters and an ellipsis.
QString shortName(const QString& name)
{
    return name.size() < 16 ? name : name.left(15) + QStringLiteral("...");
}

}  // namespace

void TitleBarView::setSubject(const QString& subject)
{
    m_subjectText = subject;
    if (m_roomStartMs == 0) m_subject->setText(subject);
}

QString TitleBarView::detailText() const
{
    return m_subject->text();
}

void TitleBarView::enterBreakoutRoom(int, const QString& name, qint64 startedMs)
{
    if (name.isEmpty()) {
        m_roomStartMs = 0;
        m_subject->setText(m_subjectText);
    } else {
        m_roomStartMs = startedMs > 0 ? startedMs : QDateTime::currentMSecsSinceEpoch();
        updateBreakoutRoomName(name);
    }
    if (m_timer->isActive()) tick();
}

void TitleBarView::updateBreakoutRoomName(const QString& name)
{
    m_subject->setText(shortName(name));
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
    if (m_roomStartMs != 0) {
        const qint64 e = qMax<qint64>(0, now - m_roomStartMs / 1000);
        auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        m_time->setText(e < 3600 ? QStringLiteral("%1 %2:%3").arg(tr("Discuss Started:"), two(e / 60), two(e % 60))
                                 : QStringLiteral("%1 %2:%3:%4")
                                       .arg(tr("Discuss Started:"), two(e / 3600), two((e / 60) % 60), two(e % 60)));
        return;
    }
    m_time->setText(elapsedText(now - m_startTime, ConferenceManager::getInstance()->roomMode()));
}
