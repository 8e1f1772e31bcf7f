#include "ShareFrameWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ToastManager.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "util/Singleton.h"
#include "window/TranslucentWindow.h"

ShareFrameWidget::ShareFrameWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ShareFrameWidget");
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    // Only the corner arms are the window, with a compositor or without one.
    zuv::platform::makeTranslucentWindow(this, [this] { return armsRegion(); }, QColor(52, 199, 36));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(784, 354);
    m_monitor.setInterval(2000);
    m_monitor.setSingleShot(false);
    connect(&m_monitor, &QTimer::timeout, this, &ShareFrameWidget::onWindowsMonitorTimer);
}

ShareFrameWidget::~ShareFrameWidget()
{
    m_monitor.stop();
}

void ShareFrameWidget::setShareInfo()
{
    const ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    m_paused = false;
    if (info.type == 1) {
        m_windowId = std::uint32_t(info.id);
        MacWindowPicker::setShareWid(m_windowId);
        // The record's place was read when the window was listed for the choice; it may have moved
        // since, and the frame would stand there until the watch's next step.
        const QRect now = MacWindowPicker::getWindowBounds(m_windowId);
        setGeometry(now.isEmpty() ? info.rect : now);
    } else if (info.type == 2) {
        if (!QGuiApplication::screens().isEmpty()) {
            ConferenceManager::getInstance()->outputLog(
                3, QString::asprintf("[%s]x=%d,y=%d,w=%d,h=%d.", "setShareInfo", info.rect.x(), info.rect.y(),
                                     info.rect.width(), info.rect.height()));
            setGeometry(info.rect);
        }
        MacWindowPicker::setShareWid(0);
    }
    repaint();
}

void ShareFrameWidget::watchUnshown(bool on)
{
    // Only the watch ends the share of a window that closed and pauses one off the screen: without
    // the border it runs all the same.
    if (on && Singleton<AppData>::instance()->shareSource.type == 1)
        m_monitor.start();
    else if (!on)
        m_monitor.stop();
}

void ShareFrameWidget::updateShareStatus(bool paused)
{
    m_paused = paused;
    repaint();
}

void ShareFrameWidget::onManualPauseSharing(bool pause)
{
    // A pause from the toolbar is the user's: the window watch must not lift it.
    if (pause)
        MeetingShareManagerMac::pauseShare(true);
    else
        MeetingShareManagerMac::resumeShare(true);
}

void ShareFrameWidget::onWindowsMonitorTimer()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    const bool valid = MacWindowPicker::isWindowValid(m_windowId);
    const int status = cm->getSharingStatus();
    if (!valid) {
        cm->stopShare();
        QTimer::singleShot(100, Qt::PreciseTimer, qApp, [] {
            if (ToastManager* toast = ToastManager::getInstance())
                toast->showToast(6,
                                 QCoreApplication::translate("QApplication",
                                                             "Unable to capture the window, the sharing will be stopped"),
                                 QPoint(0, 0), Qt::AlignBottom);
        });
        return;
    }
    const QRect bounds = MacWindowPicker::getWindowBounds(m_windowId);
    if (!bounds.isEmpty()) setGeometry(bounds);
    repaint();
    if (MacWindowPicker::isWindowOnScreen(m_windowId)) {
        if (status == 7) MeetingShareManagerMac::resumeShare(false);
        return;
    }
    if (status == 7) return;
    if (const std::uint32_t next = MacWindowPicker::getNextPossibleWid(m_windowId)) {
        m_windowId = next;
        // The native toolbar resumes a hand pause only into a shared window that has an area: the old
        // one may close meanwhile, and the share would stay paused.
        MacWindowPicker::setShareWid(next);
        cm->switchAppShare(reinterpret_cast<void*>(quintptr(next)));
        return;
    }
    MeetingShareManagerMac::pauseShare(false);
}

void ShareFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor colour = m_paused ? QColor(255, 136, 0) : QColor(52, 199, 36);
    painter.setPen(QPen(QBrush(colour), kPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int W = width(), H = height();
    painter.drawLine(0, 0, 0, kArm);
    painter.drawLine(0, 0, kArm, 0);
    painter.drawLine(W, 0, W - kArm, 0);
    painter.drawLine(W, 0, W, kArm);
    painter.drawLine(0, H, 0, H - kArm);
    painter.drawLine(0, H, kArm, H);
    painter.drawLine(W, H, W, H - kArm);
    painter.drawLine(W, H, W - kArm, H);
}

QRegion ShareFrameWidget::armsRegion() const
{
    // The pen is centred on the edges: half of it is inside, the square caps add as much.
    const int t = int(kPenWidth / 2 + 0.5), a = kArm + t, W = width(), H = height();
    QRegion r;
    for (const QRect& arm : {QRect(0, 0, a, t), QRect(0, 0, t, a), QRect(W - a, 0, a, t), QRect(W - t, 0, t, a),
                             QRect(0, H - t, a, t), QRect(0, H - a, t, a), QRect(W - a, H - t, a, t),
                             QRect(W - t, H - a, t, a)})
        r += arm;
    return r;
}

void ShareFrameWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (Singleton<AppData>::instance()->shareSource.type != 1) return;
    // A frame hidden again before the delay ends (a share stopped at once) is not watched: a stray
    // watch would later stop another share over a window closed long after.
    QTimer::singleShot(300, Qt::PreciseTimer, this, [this] {
        if (isVisible() && !m_monitor.isActive()) m_monitor.start();
    });
}

void ShareFrameWidget::hideEvent(QHideEvent* event)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]").arg(QStringLiteral("hideEvent")));
    m_monitor.stop();
    QWidget::hideEvent(event);
}

void ShareFrameWidget::closeEvent(QCloseEvent* event)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]").arg(QStringLiteral("closeEvent")));
    m_monitor.stop();
    QWidget::closeEvent(event);
}
