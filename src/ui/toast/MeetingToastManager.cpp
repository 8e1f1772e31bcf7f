/*
 * Creates, reuses and positions the toast windows of the meeting UI. Calls to showToast() are
 * sorted by type into common toasts, which share four slots, and special ones with a pointer or
 * list of their own. Positions are computed from the reference window given to setParent(), or
 * from the primary screen when that is missing or hidden. An event filter on that window runs the
 * placements again as it moves, resizes or appears. The toasts are held in QPointers, so one that
 * has been deleted reads as null and is made anew when next needed.
 */
#include "MeetingToastManager.h"


#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMoveEvent>
#include <QScreen>
#include <QtDebug>

#include "AppData.h"
#include "ToastRoad.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {
constexpr int kTopOffset = 146;
}  // namespace

MeetingToastManager::MeetingToastManager(std::shared_ptr<ToastRoad> road)
    : m_road(road ? std::move(road) : makeDefaultToastRoad())
{
    // All four keys exist from the start, since showCommonToast() walks the map to find a slot;
    // null marks a free one.
    for (int slot = 0; slot < 4; ++slot) m_slots.insert(slot, nullptr);
}

// The rectangle is ignored; geometry is read from the widget whenever something is placed. Passing
// the same widget again keeps the open tips, and null leaves the toasts to the screen.
void MeetingToastManager::setParent(QRect, QWidget* widget)
{
    if (m_reference) m_reference->removeEventFilter(this);
    // The tools' open tips, a window of their own, belong to the meeting window they were shown over:
    // they go with it, their queued ones too, rather than show over the next one.
    if (widget != m_reference) dropOpenPluginTips();
    m_reference = widget;
    if (m_reference) m_reference->installEventFilter(this);
}

bool MeetingToastManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_reference &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeAll();
    // The raise-hand bubble, a window of its own placed by the roster button, goes along with a move.
    if (watched == m_reference && event->type() == QEvent::Move && m_raiseHand && m_raiseHand->isVisible()) {
        // Shifted by the distance the window moved, which keeps its offset from the button: a move
        // from (100, 100) to (130, 90) shifts the bubble by (30, -10).
        const auto* move = static_cast<QMoveEvent*>(event);
        m_raiseHand->move(m_raiseHand->pos() + move->pos() - move->oldPos());
    }
    return QObject::eventFilter(watched, event);
}

void MeetingToastManager::placeOnTopLine(QWidget* toast)
{
    const QRect r = referenceRect(false);
    toast->move(centredX(r, toast->width()), r.y() + kTopOffset);
}

void MeetingToastManager::placeCommon(int slot)
{
    CommonToastWidget* toast = m_slots.value(slot);
    if (!toast) return;
    const QRect r = referenceRect(false);
    // The size hint counts too, so a toast whose text needs more than its present width is still
    // centred.
    const int w = std::max(toast->width(), toast->sizeHint().width());
    AppData* appData = Singleton<AppData>::instance();
    // Slots stack downwards, starting one toast height below the top line. With a height of 40,
    // slot 2 lies 146 + 120 + Scale(16) below the top of the reference.
    toast->move(centredX(r, w), r.y() + kTopOffset + (slot + 1) * toast->height() + appData->Scale(8 * slot));
}

void MeetingToastManager::placePluginTip()
{
    if (!m_pluginTip) return;
    const QRect r = referenceRect(true);
    const int w = std::max(m_pluginTip->width(), m_pluginTip->sizeHint().width());
    AppData* appData = Singleton<AppData>::instance();
    // Measured up from the bottom edge; the 56 is scaled for the reference window, the 16 is not.
    m_pluginTip->move(centredX(r, w), r.bottom() - appData->Scale(56, m_reference) - m_pluginTip->height() - 16);
}

void MeetingToastManager::placeAll()
{
    // Deleted toasts must leave the list first, as placeOnTopLine() dereferences what it is given.
    m_standalone.removeAll(nullptr);
    for (const QPointer<CommonToastWidget>& toast : std::as_const(m_standalone)) placeOnTopLine(toast);
    if (m_syncing) placeOnTopLine(m_syncing);
    // Not under the slot lock: a move can arrive while a toast is being shown, on this same thread.
    for (int slot = 0; slot < 4; ++slot) placeCommon(slot);
    placePluginTip();
    placeExitScreen();
}

void MeetingToastManager::placeExitScreen()
{
    if (m_exitScreen && m_reference) setWidgetCenter(*m_exitScreen, m_reference, 0, 0);
}

// The flag matters only for the screen fallback, where it leaves out areas such as a taskbar.
// Without any screen the rectangle is empty and toasts are placed around the origin.
QRect MeetingToastManager::referenceRect(bool available) const
{
    if (m_reference && !m_reference->isHidden()) return m_reference->geometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return available ? screen->availableGeometry() : screen->geometry();
}

// Integer halves: x 100, width 1001 and a toast of 300 give 100 + 500 - 150 = 450.
int MeetingToastManager::centredX(const QRect& r, int w) const
{
    return r.x() + r.width() / 2 - w / 2;
}

void MeetingToastManager::showToast(int type, const QString& text, QPoint point, int alignment)
{
    if (Singleton<AppData>::instance()->uninitialized) return;
    switch (type) {
        case TOAST_COMMON:
        case TOAST_USER_JOINED:
        case TOAST_USER_LEFT:
            showCommonToast(text, ICON_NORMAL);
            return;
        case TOAST_HAND_RAISED:
        case TOAST_HAND_LOWERED: {
            // For both hand types the text identifies the user to add or remove. The bubble is
            // made on first use and then shared by all raised hands.
            if (!m_raiseHand)
                m_raiseHand = new RaiseHandToastWidget(Qt::Alignment(alignment), m_reference, m_road);
            if (type == TOAST_HAND_LOWERED) {
                // While removeUser() returns a positive number, the bubble stays where it is.
                if (m_raiseHand->removeUser(text) > 0) return;
            } else {
                m_raiseHand->addNewUser(text);
                m_raiseHand->show();
                m_raiseHand->raise();
            }
            // Ten pixels below the point, or above it by the bubble's hinted height: for point
            // (300, 200) and a hint of 80 the top left corner is (280, 110).
            if (alignment == Qt::AlignBottom)
                m_raiseHand->move(point.x() - 20, point.y() + 10);
            else
                m_raiseHand->move(point.x() - 20, point.y() - m_raiseHand->sizeHint().height() - 10);
            return;
        }
        case TOAST_EXIT_FULL_SCREEN:
            showExitScreenToast();
            return;
        case TOAST_STANDALONE: {
            // A new window on each call, outside the four slots; it is listed so that placeAll()
            // can move it along.
            auto* toast = new CommonToastWidget(nullptr, m_road);
            toast->showToast(text, true, ICON_NORMAL);
            toast->resize(toast->sizeHint());
            toast->show();
            placeOnTopLine(toast);
            m_standalone.removeAll(nullptr);
            m_standalone.append(toast);
            return;
        }
        case TOAST_SYNCING: {
            if (!m_syncing) m_syncing = new CommonToastWidget(nullptr, m_road);
            m_syncing->showToast(text, true, ICON_NORMAL);
            m_syncing->resize(m_syncing->sizeHint());
            m_syncing->show();
            // Placed after the resize, because centring uses the current width.
            placeOnTopLine(m_syncing);
            return;
        }
        default:
            return;
    }
}

void MeetingToastManager::showToast(const QString& text, QWidget*, int icon, Qt::Alignment)
{
    showCommonToast(text, icon == ICON_SUCCESS ? ICON_SUCCESS : ICON_NORMAL);
}

// Takes the first free slot, or else reuses the toast shown longest ago. A toast's tip id is the
// time it was last shown, so with ids 1000, 2000, 3000 and 4000 at time 5000, slot 0 has the
// greatest age, 4000, and is taken over. Equal ages go to the lower slot, and slot 0 is the choice
// when no age is above zero.
void MeetingToastManager::showCommonToast(const QString& text, IconType icon)
{
    std::lock_guard<std::mutex> lock(m_slotLock);
    const qint64 now = m_road->now();
    CommonToastWidget* target = nullptr;
    int targetSlot = -1;
    qint64 oldestAge = 0;
    int oldestSlot = 0;
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if (!it.value()) {
            target = new CommonToastWidget(nullptr, m_road);
            it.value() = target;
            targetSlot = it.key();
            break;
        }
        const qint64 age = now - it.value()->currentTipId().toLongLong();
        if (age > oldestAge) {
            oldestAge = age;
            oldestSlot = it.key();
        }
    }
    if (!target) {
        qInfo() << "showCommonToast" << "," << oldestSlot;
        targetSlot = oldestSlot;
        target = m_slots.value(oldestSlot);
    }
    // Must stay a plain number in the clock of m_road->now(), since later calls subtract it to get
    // the age.
    target->setCurrentTipId(QString::number(now));
    target->showToast(text, true, icon);
    target->show();
    placeCommon(targetSlot);
}

void MeetingToastManager::showExitScreenToast()
{
    m_exitScreen = new ExitScreenToastWidget(m_reference, m_road && m_road->inClass());
    // Shown before full screen has taken effect: the window's resize places it again.
    placeExitScreen();
    m_exitScreen->raise();
    m_exitScreen->showToast();
}

void MeetingToastManager::closeExitScreenToast()
{
    if (m_exitScreen) m_exitScreen->close();
}

void MeetingToastManager::closeSyncingToast()
{
    if (m_syncing) m_syncing->close();
}

void MeetingToastManager::closeHandRaisingToast()
{
    if (m_raiseHand) m_raiseHand->close();
}

void MeetingToastManager::showOpenPluginTip(const QString& id, const QString& icon, const QString& text,
                                            const QJsonObject& data)
{
    m_road->log(2, QStringLiteral("[%1],icon:%2,text:%3.").arg(QStringLiteral("showOpenPluginTip"), icon, text));
    if (!m_pluginTip) {
        m_pluginTip = new CommonToastWidget(nullptr, m_road);
        // Connected only when the window is made; doing so on each call would emit the signal
        // several times for one click.
        connect(m_pluginTip, &CommonToastWidget::SgnOpenBtnClicked, this, [](const QString& json) {
            if (QUIService* ui = QUIService::getInstance()) emit ui->SgnOpenPluginClicked(json);
        });
    }
    if (!m_pluginTip) {
        m_road->log(2, QStringLiteral("[%1],failed to create tip widget.").arg(QStringLiteral("showOpenPluginTip")));
        return;
    }
    m_pluginTip->showToast(id, icon, text, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)),
                           true);
    m_pluginTip->show();
    placePluginTip();
}

void MeetingToastManager::removeOpenPluginTip(const QString& id)
{
    m_road->log(2, QStringLiteral("[%1],remove tip:%2.").arg(QStringLiteral("removeOpenPluginTip"), id));
    if (m_pluginTip) m_pluginTip->removeTip(id);
}

// Hidden at once but deleted from the event loop, so a handler of the tip still running does not
// lose its object. Clearing the pointer now makes the next showOpenPluginTip() build a fresh
// window.
void MeetingToastManager::dropOpenPluginTips()
{
    if (!m_pluginTip) return;
    m_pluginTip->hide();
    m_pluginTip->deleteLater();
    m_pluginTip = nullptr;
}

void MeetingToastManager::closeOpenPluginTip()
{
    if (m_pluginTip) m_pluginTip->close();
}

// Places the toast once. A reference given here is used for this call only and does not replace
// m_reference.
void MeetingToastManager::setToastPos(QWidget* toast, QWidget* reference)
{
    if (!toast) return;
    const QRect r = reference ? reference->geometry() : referenceRect(false);
    toast->move(centredX(r, toast->width()), r.y() + kTopOffset);
}

// The hub and the returned pointer refer to the same singleton, so both routes share its slots and
// reference window.
MeetingToastManager* installToastManager()
{
    MeetingToastManager* manager = Singleton<MeetingToastManager>::instance();
    ToastManager::setInstance(manager);
    return manager;
}
