/*
 * Builds the bars, chat tips and drawing board of a meeting, keeps them in the shared panel data,
 * and shows, hides, moves or updates them as the meeting changes. The constructor wires the hub
 * signals, init supplies the panel data and makes the bars, and the board and chat tips follow at
 * meeting start, with the board also made on a mode or blackboard change. Hub signals, meeting
 * callbacks and the board's own signals end in a few shared helpers for visibility, rights and
 * chat mute. Those helpers read role, mode and rights from m_road at that moment, so most handlers
 * need not trust their arguments. Widgets are looked up in the panel data at each use and a null
 * one is skipped, since a bar may not have been made yet.
 */
#include "MeetingToolbarManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QCursor>
#include <QEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtDebug>
#include <cmath>
#include <thread>

#include "AppData.h"
#include "BottomBar.h"
#include "ClassroomBars.h"
#include "ClassroomServices.h"
#include "QBrushHelper.h"
#include "RecordToolbarWidget.h"
#include "SideBar.h"
#include "ToolbarRoad.h"
#include "hubs/BreakoutHelper.h"
#include "hubs/ChatService.h"
#include "hubs/QUIService.h"
#include "hubs/RecordService.h"
#include "hubs/RosterService.h"
#include "hubs/ToastManager.h"
#include "hubs/PluginMgr.h"
#include "labels/AuthorLabel.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {
// Rounds up, so a scaled bar is not cut by a fraction of a pixel: 56 at scale 1.25 gives 70, and
// 48 at 1.1 gives 53 rather than 52.
int ceilScaled(double n, float s)
{
    return static_cast<int>(std::ceil(n * s));
}

// Connects a hub signal by name: a hub of an older layer may not carry it.
void connectByName(QObject* hub, const char* signal, QObject* receiver, const char* slot,
                   Qt::ConnectionType type = Qt::AutoConnection)
{
    if (!hub) return;
    // SIGNAL() puts a code digit before the signature, which the + 1 skips. indexOfSignal compares
    // normalized text, so "sig_otherRecording(int, bool)" has to become
    // "sig_otherRecording(int,bool)" first.
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    // Looking the signal up first skips an absent one quietly; QObject::connect would print a
    // warning for it at run time.
    if (hub->metaObject()->indexOfSignal(normalized) < 0) return;
    QObject::connect(hub, signal, receiver, slot, type);
}

// Gives the hub as a QObject, or null when there is no instance or it is not a QObject.
// connectByName ignores a null hub, so callers pass the result on unchecked.
template <typename Hub>
QObject* hubObject()
{
    return dynamic_cast<QObject*>(Hub::getInstance());
}

// Folds three cases into one null: no panel data, no board yet, or a widget of another class.
// Callers therefore test only the returned pointer.
QBrushHelper* boardOf(LeftPanelViewPrivate* d)
{
    return d ? qobject_cast<QBrushHelper*>(d->m_pBrushHelper.data()) : nullptr;
}

// A point the board reports lies on its drawing surface; the author labels stand in the main window.
QPoint inMainWindow(const QBrushHelper* board, QPoint point)
{
    QWidget* surface = board ? board->surface() : nullptr;
    QWidget* main = Singleton<AppData>::instance()->mainWindow();
    // Without both widgets there is nothing to map between, so the point goes back unchanged.
    if (!surface || !main) return point;
    // QWidget::mapTo requires its target to be an ancestor. A surface that is outside the main
    // window's tree, such as a window of its own, goes through screen coordinates instead.
    return main->isAncestorOf(surface) ? surface->mapTo(main, point) : main->mapFromGlobal(surface->mapToGlobal(point));
}
}  // namespace

// A null road is replaced by the default one, because the rest of the class uses m_road without
// testing it. The hubs are connected here, before init has supplied the panel data, so slots can
// run without it and have to check m_pPanelData.
MeetingToolbarManager::MeetingToolbarManager(std::shared_ptr<ToolbarRoad> road)
    : m_road(road ? std::move(road) : makeDefaultToolbarRoad())
{
    m_pAutoHideTimer = new QTimer(this);
    m_pAutoHideTimer->setSingleShot(true);
    m_pAutoHideTimer->setInterval(5000);
    connect(m_pAutoHideTimer, &QTimer::timeout, this, [] {});
    connectHubs();
}

MeetingToolbarManager::~MeetingToolbarManager()
{
    // Cleared only while it still points here, so a manager that registered itself later keeps its
    // place.
    if (ChatOverlayHub::getInstance() == this) ChatOverlayHub::setInstance(nullptr);
    if (m_pAutoHideTimer->isActive()) m_pAutoHideTimer->stop();
    // Drops only the pointers: the labels are children of the main window, which deletes them.
    m_authorLabels.clear();
    m_bHistorySyncChecked = false;
    // Both animations are made without a parent, so nothing else deletes them.
    delete m_pBottomBarAnimation;
    delete m_pBottomSideCtrlAnimation;
    // The desktop tip is a window of its own, made for this meeting: it goes with it (later, as
    // its page may be answering a call).
    if (QWidget* tip = m_madeDesktopTip.data()) {
        tip->hide();
        tip->deleteLater();
    }
}

// Joins the hubs to the slots by signature text, so a renamed or retyped slot still compiles and
// fails only at run time. The queued connections run their slot from the event loop, once the
// emitting hub has returned; recreateBrushHelper, for one, deletes the board.
void MeetingToolbarManager::connectHubs()
{
    QObject* record = hubObject<RecordService>();
    connectByName(record, SIGNAL(sig_cloudRecordStatus(bool)), this, SLOT(onCloudRecordStatusChanged(bool)));
    connectByName(record, SIGNAL(sig_selfLocalRecordStatus(int)), this, SLOT(onLocalRecordStatusChanged(int)));
    connectByName(record, SIGNAL(sig_otherRecording(int, bool)), this, SLOT(onUserStartRecording(int, bool)));
    QObject* roster = hubObject<RosterService>();
    connectByName(roster, SIGNAL(sig_authorizedChanged(QString, bool)), this,
                  SLOT(onAuthorizedChanged(QString, bool)));
    QObject* chat = hubObject<ChatService>();
    connectByName(chat, SIGNAL(sigRefreshUnreadBadge(QString)), this, SLOT(onRefreshChatUnreadBadge(QString)));
    connectByName(chat, SIGNAL(sigChatroomReady()), this, SLOT(onChatroomReady()), Qt::QueuedConnection);
    connectByName(roster, SIGNAL(sig_chatMutedStatusChanged(QString)), this, SLOT(onChatMutedStatusChanged(QString)));
    connectByName(roster, SIGNAL(sig_chatroomMuteStatusChanged(bool)), this,
                  SLOT(onChatroomMuteStatusChanged(bool)));
    QObject* breakout = hubObject<BreakoutHelper>();
    connectByName(breakout, SIGNAL(SgnBlackboardId(int)), this, SLOT(recreateBrushHelper()), Qt::QueuedConnection);
    connectByName(breakout, SIGNAL(SgnShowBreakoutRoomBtn(bool)), this, SLOT(onShowBreakoutRoomBtn(bool)),
                  Qt::QueuedConnection);
    connectByName(breakout, SIGNAL(SgnBreakoutRoomData(bool, QString)), this,
                  SLOT(onBreakoutRoomData(bool, QString)), Qt::QueuedConnection);
    connectByName(breakout, SIGNAL(SgnBreakoutRoomInvited(int, int, QString, QString)), this,
                  SLOT(onBreakoutRoomInvited(int, int, QString, QString)), Qt::QueuedConnection);
}

// Gives the bottom bar through its interface, or null when there is no panel data, no bar, or a
// bar without that interface. It is looked up on each call, so a destroyed bar is not kept in a
// stale pointer.
IBottomBar* MeetingToolbarManager::bottomBar() const
{
    if (!m_pPanelData || !m_pPanelData->m_pBottomBar) return nullptr;
    return dynamic_cast<IBottomBar*>(m_pPanelData->m_pBottomBar.data());
}

// Falls back to 1.0 while there is no panel data, so size sums work before init.
float MeetingToolbarManager::scale() const
{
    return m_pPanelData ? m_pPanelData->m_scale : 1.0f;
}

// The panel data has to be stored first: the create methods return at once without it. The bottom
// bar comes before the classroom bars because createTavoraToolbars ends by hiding it together with
// them. The drawing board is not made here but in createBrushHelper.
void MeetingToolbarManager::init(QWidget* parent, LeftPanelViewPrivate* data)
{
    m_pPanelData = data;
    m_pParentWidget = parent;
    createBottomBar(parent);
    createRecordToolbar(parent);
    createTavoraToolbars(parent);
    QSketchSdk::instance()->init(m_road->logFilePath(), QStringLiteral("main"));
}

// Leaves the bars, tips and board in place and resets only what belongs to one meeting, so that
// the next onMeetingStarted asks for the history again.
void MeetingToolbarManager::unInit()
{
    stopAutoHideTimer();
    m_authorLabels.clear();
    m_bHistorySyncChecked = false;
}

// May run more than once: an existing bar is kept, and so is an existing tab button. The two
// animations are made together with the tab, so wherever m_pBottomSideCtrl is set they have been
// made too; toggleBottomBar relies on that.
void MeetingToolbarManager::createBottomBar(QWidget* parent)
{
    if (!m_pPanelData) return;
    if (!m_pPanelData->m_pBottomBar) {
        // One bar in both room modes: what it shows follows the mode, the role and the rights.
        auto* bar = new BottomBar(parent);
        m_pPanelData->m_pBottomBar = bar;
        connect(bar, &BottomBar::entered, this, &MeetingToolbarManager::onBottomBarEntered);
        if (parent) bar->installEventFilter(parent);
        // Qt runs the filter installed last first, so this manager sees the bar's events before
        // the parent does. eventFilter needs both the bar and the tab watched to notice the
        // pointer leaving either.
        bar->installEventFilter(this);
    }
    if (m_pBottomSideCtrl) return;
    m_pBottomSideCtrl = new QPushButton(parent);
    m_pBottomSideCtrl->setObjectName(QStringLiteral("BottomBarCtlBtn"));
    m_pBottomSideCtrl->installEventFilter(this);
    m_pBottomSideCtrl->setProperty("sideFlag", QStringLiteral("down"));
    // Its size comes from the style sheet: taken now, so the first placement centres it.
    m_pBottomSideCtrl->ensurePolished();
    m_pBottomSideCtrl->hide();
    m_pBottomSideCtrl->raise();
    // Animating "geometry" moves and sizes the widget in one property. The bar must exist at this
    // point, which the block above ensures.
    m_pBottomBarAnimation = new QPropertyAnimation(m_pPanelData->m_pBottomBar.data(), "geometry");
    m_pBottomSideCtrlAnimation = new QPropertyAnimation(m_pBottomSideCtrl, "geometry");
    for (QPropertyAnimation* animation : {m_pBottomBarAnimation, m_pBottomSideCtrlAnimation}) {
        animation->setEasingCurve(QEasingCurve::InOutSine);
        animation->setDuration(100);
    }
    connect(m_pBottomSideCtrl, &QPushButton::clicked, this, &MeetingToolbarManager::toggleBottomBar);
}

// Unlike the classroom bars, this one is shown as soon as it is made. onMoveTipView places it
// later, once there is an active video view to stand on.
void MeetingToolbarManager::createRecordToolbar(QWidget* parent)
{
    if (!m_pPanelData || m_pPanelData->m_pRecordToolbar) return;
    auto* bar = new RecordToolbarWidget(parent);
    m_pPanelData->m_pRecordToolbar = bar;
    bar->show();
}

// Makes the classroom bars through a table of makers. A bar whose maker is empty stays null in the
// panel data, which is why the other methods test each bar before using it.
void MeetingToolbarManager::createTavoraToolbars(QWidget* parent)
{
    if (!m_pPanelData) return;
    const auto& makers = classroomBarMakers();
    auto make = [parent](QPointer<QWidget>& slot, const std::function<QWidget*(QWidget*)>& maker) {
        // Only an empty slot is filled, so a repeated call does not make a second bar.
        if (!slot && maker) slot = maker(parent);
    };
    make(m_pPanelData->m_pHandBar, makers.handBar);
    make(m_pPanelData->m_pSideTaskbar, makers.sideTaskbar);
    make(m_pPanelData->m_pMoreToolPanel, makers.moreToolPanel);
    make(m_pPanelData->m_pSideBar, makers.sideBar);
    if (!m_pPanelData->m_pMiniBottomBar && makers.miniBottomBar) {
        QWidget* mini = makers.miniBottomBar(parent);
        m_pPanelData->m_pMiniBottomBar = mini;
        mini->hide();
        // The maker returns a plain QWidget, so expanded() can only be connected by its signature
        // text.
        connect(mini, SIGNAL(expanded()), this, SLOT(onMiniBottomBarExpanded()));
    }
    // Everything starts hidden, the bottom bar included; the visibility methods bring up what the
    // mode and the role allow.
    for (QWidget* w : {m_pPanelData->m_pHandBar.data(), m_pPanelData->m_pSideBar.data(),
                       m_pPanelData->m_pSideTaskbar.data(), m_pPanelData->m_pBottomBar.data(),
                       m_pPanelData->m_pMoreToolPanel.data()})
        if (w) w->hide();
}

// Keeps the area and lays out the bars inside it. The area is stored before the panel data is
// tested because toggleBottomBar computes its animation from it.
void MeetingToolbarManager::onSizeChanged(QRect rect)
{
    qInfo() << "onSizeChanged" << rect;
    m_rcArea = rect;
    if (!m_pPanelData) return;
    const float s = scale();
    // QRect::bottom() is the last row inside the area, so B + 1 is the first row below it. For an
    // area of 1280 by 720 at the origin and scale 1, B is 719 and H is 56, so the open bar starts
    // at y = 664 and covers rows 664 to 719.
    const int L = rect.left(), B = rect.bottom(), W = rect.width();
    const int H = ceilScaled(56, s);
    // A folded bar is parked just below the area, at y = 720 in that example, rather than hidden,
    // so toggleBottomBar can slide it back.
    if (QWidget* bar = m_pPanelData->m_pBottomBar)
        bar->setGeometry(L, m_bBottomBarHidden ? B + 1 : B + 1 - H, W, H);
    if (m_pBottomSideCtrl) {
        // With B = 719, H = 56 and scale 1, the tab stands at 664 - 20 = 644 above an open bar and
        // at 718 - 20 = 698 when the bar is folded, where it can still be clicked.
        const double Y = m_bBottomBarHidden ? B - 1 : B + 1 - H;
        m_pBottomSideCtrl->move(W / 2 - m_pBottomSideCtrl->width() / 2 + 1,
                                static_cast<int>(Y - ceilScaled(20, s)));
        m_pBottomSideCtrl->raise();
    }
    if (QWidget* mini = m_pPanelData->m_pMiniBottomBar) {
        const int left = W / 2 - mini->width() / 2 + 1;
        // With B = 719 and scale 1 the top is 720 - 48 - 1 = 671. The mini bar then covers rows
        // 671 to 718 and leaves one row free below it.
        const int top = static_cast<int>((B + 1 - ceilScaled(48, s)) - std::ceil(s));
        mini->setGeometry(left, top, ceilScaled(72, s), ceilScaled(48, s));
        mini->raise();
    }
    if (QWidget* hand = m_pPanelData->m_pHandBar) {
        QWidget* task = m_pPanelData->m_pSideTaskbar;
        // r0 is the height at which the side taskbar starts, and the hand bar stands 10 pixels
        // above it. With B = 719, H = 56 and a taskbar 200 high, r0 is 459; a hand bar 40 high
        // then goes to y = 409.
        const int r0 = task ? B - H - task->height() - 4 : 0;
        const int x = W - hand->width() - 4, y = r0 - hand->height() - 10;
        hand->move(x, y);
        m_road->log(3, QStringLiteral("[%1] ptHandBar.x:%2, ptHandBar.y:%3. ")
                           .arg(QStringLiteral("onSizeChanged"))
                           .arg(x)
                           .arg(y));
    }
    // The chat tip and the record bar are placed in screen coordinates, so they do not follow the
    // layout above and are moved separately.
    onMoveTipView();
}

// Places what stands in screen coordinates. It also runs when the main chat tip has just been
// made, so it must cope with bars that do not exist yet.
void MeetingToolbarManager::onMoveTipView()
{
    if (!m_pPanelData || !m_pParentWidget) return;
    QWidget* main = Singleton<AppData>::instance()->mainWindow();
    const QRect p = m_pParentWidget->geometry();
    // g is the bottom left pixel of the parent on the screen. The first form reads the parent's
    // geometry in the main window's coordinates; the second maps the parent's own lowest row,
    // hence the height minus 1.
    const QPoint g = main ? main->mapToGlobal(QPoint(p.left(), p.bottom())) : m_pParentWidget->mapToGlobal(QPoint(0, p.height() - 1));
    qInfo() << "onMoveTipView" << g;
    QWidget* bar = m_pPanelData->m_pBottomBar;
    // The tip sits above the bottom bar; without one there is nothing to sit on.
    if (QWidget* tip = m_pPanelData->m_pMainChatTip; tip && bar) {
        qInfo() << "onMoveTipView" << m_pPanelData->m_rect.height() << bar->height() << tip->height();
        // With g at (100, 799), a bar 56 high and a tip 540 high, the tip goes to x = 108 and y =
        // 799 - 56 - 540 - 5 = 198.
        tip->move(g.x() + 8, g.y() - bar->height() - tip->height() - 5);
    }
    if (QWidget* task = m_pPanelData->m_pSideTaskbar) {
        task->raise();
        // Aligned to the parent's right edge with 6 pixels to spare. The bar height is computed
        // from the scale instead of read from the bar, so this works without a bottom bar too.
        task->move(g.x() + m_pParentWidget->width() - task->width() - 6,
                   g.y() - ceilScaled(56, scale()) - task->height() - 5);
    }
    QWidget* active = m_pPanelData->m_pActiveVideoView;
    // The record bar stands 10 pixels inside the top left corner of the active video; with no
    // active view it stays where it is.
    if (QWidget* record = m_pPanelData->m_pRecordToolbar; active && record) {
        const QPoint a = active->mapToGlobal(QPoint(0, 0));
        record->move(a.x() + 10, a.y() + 10);
    }
}

void MeetingToolbarManager::raiseToolbar()
{
    if (!m_pPanelData) return;
    for (QWidget* w : {m_pPanelData->m_pRecordToolbar.data(), m_pPanelData->m_pHandBar.data(),
                       m_pPanelData->m_pSideTaskbar.data()})
        if (w) w->raise();
}

void MeetingToolbarManager::onMiniBottomBarExpanded()
{
    // The mini bar may only unfold: without the test on the flag, a click while the bar is open
    // would fold it. The tab is tested because toggleBottomBar uses it without a check.
    if (m_bBottomBarHidden && m_pBottomSideCtrl) toggleBottomBar();
}

// Folds or unfolds the bottom bar. The tab and both animations must exist, which holds for its
// callers here: the tab's own click and onMiniBottomBarExpanded. The flag is flipped first, so
// everything after it reads the new state.
void MeetingToolbarManager::toggleBottomBar()
{
    QWidget* bar = m_pPanelData ? m_pPanelData->m_pBottomBar.data() : nullptr;
    m_bBottomBarHidden = !m_bBottomBarHidden;
    const int B = m_rcArea.bottom(), W = m_rcArea.width();
    const int bw = m_pBottomSideCtrl->width(), bh = m_pBottomSideCtrl->height();
    const int w = bar ? bar->width() : 0, h = bar ? bar->height() : 0;
    const int bx = W / 2 - bw / 2;
    if (!m_bBottomBarHidden) {
        m_pBottomBarAnimation->setStartValue(QRect(1, B + 1, w, h));
        m_pBottomBarAnimation->setEndValue(QRect(1, B + 2 - h, w, h));
        if (bar) m_pBottomBarAnimation->start();
        m_pBottomSideCtrlAnimation->setStartValue(QRect(bx, B - bh - 1, bw, bh));
        m_pBottomSideCtrlAnimation->setEndValue(QRect(bx, B - h - bh + 3, bw, bh));
    } else {
        // With B = 719, a bar 56 high and a tab 20 high, folding slides the bar from y = 664 to
        // 720, just out of the area, and the tab from 646 down to 698.
        m_pBottomBarAnimation->setStartValue(QRect(1, B + 1 - h, w, h));
        m_pBottomBarAnimation->setEndValue(QRect(1, B + 1, w, h));
        if (bar) m_pBottomBarAnimation->start();
        m_pBottomSideCtrlAnimation->setStartValue(QRect(bx, B - h - bh + 3, bw, bh));
        m_pBottomSideCtrlAnimation->setEndValue(QRect(bx, B - bh - 1, bw, bh));
    }
    m_pBottomSideCtrlAnimation->start();
    // Qt does not restyle a widget by itself when a dynamic property changes, so updateStyle has
    // to follow the new flag.
    m_pBottomSideCtrl->setProperty("sideFlag", m_bBottomBarHidden ? QStringLiteral("up") : QStringLiteral("down"));
    updateStyle(m_pBottomSideCtrl);
    // Once the bar is open the tab is hidden at once, yet its animation still runs, so it is
    // already in place when onBottomBarEntered shows it again.
    m_pBottomSideCtrl->setVisible(m_bBottomBarHidden);
    // The tab alone brings the bar back: the mini bar would stand over it where it waits, and
    // a click meant for the tab would reach the mini bar's microphone.
    if (QWidget* mini = m_pPanelData ? m_pPanelData->m_pMiniBottomBar.data() : nullptr) mini->hide();
    if (m_bBottomBarHidden) m_pBottomSideCtrl->raise();
    qInfo() << "toggleBottomBar" << ", m_pBottomSideCtrl HIDE: " << (m_bBottomBarHidden ? "true" : "false");
    // The new state goes to three places: the bar itself, the flag in the panel data and the
    // signal below. onMeetingModeChanged resets the same three, so a change here has to be matched
    // there.
    if (IBottomBar* b = bottomBar()) b->setBarExpanded(!m_bBottomBarHidden);
    if (m_pPanelData) m_pPanelData->m_bBottomBarExpanded = !m_bBottomBarHidden;
    // The signal leaves from the event loop after this call has returned. The lambda reads the
    // flag when it fires, so two toggles within 10 ms both report the final state. Having this as
    // context cancels it if the manager is destroyed first.
    QTimer::singleShot(10, this, [this] {
        if (QUIService* ui = QUIService::getInstance()) emit ui->SgnBottomBarVisible(!m_bBottomBarHidden);
    });
}

void MeetingToolbarManager::onBottomBarEntered(bool inside)
{
    // Set before the timer calls, because startAutoHideTimer refuses to start while the pointer
    // counts as inside.
    m_bMouseInBottomBar = inside;
    if (!inside) {
        startAutoHideTimer();
        return;
    }
    stopAutoHideTimer();
    if (m_pBottomSideCtrl) {
        // While the pointer is over the bar, the tab that folds it is offered in mode 2 only;
        // eventFilter takes it away again after the pointer leaves.
        m_pBottomSideCtrl->setVisible(m_road->roomMode() == 2);
        m_pBottomSideCtrl->raise();
    }
}

// Hides the tab some time after the pointer has left the bar or the tab. It only observes: the
// event goes on to the base class and is not consumed here.
bool MeetingToolbarManager::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* bar = m_pPanelData ? m_pPanelData->m_pBottomBar.data() : nullptr;
    // The bar and the tab may both be null, so watched is tested too; otherwise a null object
    // would count as a match.
    if ((watched == bar || watched == m_pBottomSideCtrl) && watched && event->type() == QEvent::Leave &&
        m_pBottomSideCtrl && m_pBottomSideCtrl->isVisible()) {
        // The 200 ms let the pointer cross from the bar to the tab without the tab vanishing on
        // the way. Everything is looked up again when the timer fires, since the bar may have
        // moved, folded or gone by then.
        QTimer::singleShot(200, this, [this] {
            QWidget* bar = m_pPanelData ? m_pPanelData->m_pBottomBar.data() : nullptr;
            if (!m_pBottomSideCtrl || !m_pParentWidget) return;
            const QPoint cursor = QCursor::pos();
            const QRect button(m_pParentWidget->mapToGlobal(m_pBottomSideCtrl->pos()), m_pBottomSideCtrl->size());
            // Without a bar the rectangle is empty and contains no point, so only the tab's own
            // rectangle counts.
            const QRect barRect = bar ? QRect(m_pParentWidget->mapToGlobal(bar->pos()), bar->size()) : QRect();
            // While the bar is folded the tab stays, whatever the pointer does, because it is what
            // brings the bar back.
            if (!button.contains(cursor) && !barRect.contains(cursor) && !m_bBottomBarHidden) {
                m_pBottomSideCtrl->hide();
                m_pBottomSideCtrl->raise();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

// Starts the five seconds afresh. The running timer is stopped before the conditions are tested,
// so a refused call leaves it stopped as well.
void MeetingToolbarManager::startAutoHideTimer()
{
    if (m_pAutoHideTimer->isActive()) m_pAutoHideTimer->stop();
    // No countdown in mode 2, while the pointer is over the bar, or while a tip is showing.
    if (m_road->roomMode() == 2 || m_bMouseInBottomBar || Singleton<AppData>::instance()->tipShowing()) return;
    if (!m_pAutoHideTimer->isActive()) m_pAutoHideTimer->start();
}

void MeetingToolbarManager::stopAutoHideTimer()
{
    if (m_pAutoHideTimer->isActive()) m_pAutoHideTimer->stop();
}

bool MeetingToolbarManager::isAutoHideTimerActive() const
{
    return m_pAutoHideTimer->isActive();
}

// A call with false changes nothing. A call with true normally shows and raises the bar, but hides
// it when the local user is sharing in mode 2, unless one of the bar's menus is open.
void MeetingToolbarManager::setBottomBarVisible(bool visible)
{
    QWidget* bar = m_pPanelData ? m_pPanelData->m_pBottomBar.data() : nullptr;
    if (!visible || !bar) return;
    if (m_road->isSelfSharing() && m_road->roomMode() == 2) {
        IBottomBar* b = bottomBar();
        if (!b || !b->isMenuShowing()) bar->hide();
        return;
    }
    bar->show();
    bar->raise();
    // Only mode 1 counts down; other modes also cancel a countdown left over from before.
    if (m_road->roomMode() == 1)
        startAutoHideTimer();
    else
        stopAutoHideTimer();
}

// Shows the side bar in mode 2 only. The host sees it; others see it when drawing needs no
// authorization, and when it does, only while they have a free layout of their own.
void MeetingToolbarManager::p_updateSideBarVisibility(bool show)
{
    QWidget* side = m_pPanelData ? m_pPanelData->m_pSideBar.data() : nullptr;
    if (m_road->roomMode() != 2 || !show) {
        if (side) side->hide();
        return;
    }
    bool visible = m_road->isMeHost() || !m_road->isBrushEnabledWithAuthorize();
    // This narrows the value above for a non-host under authorization, who started at false:
    // isLocalFreeLayout alone then decides.
    if (m_road->isBrushEnabledWithAuthorize() && !m_road->isMeHost()) {
        visible = m_road->isLocalFreeLayout();
        m_road->log(3, QStringLiteral("[%1], is self free layout:%2.")
                           .arg(QStringLiteral("p_updateSideBarVisibility"))
                           .arg(visible));
    }
    m_road->log(3, QStringLiteral("[%1], set sidebar visible:%2.")
                       .arg(QStringLiteral("p_updateSideBarVisibility"))
                       .arg(visible));
    if (side) side->setVisible(visible);
}

// The argument is ignored: mode and role decide. In mode 2 everyone but the host gets the hand
// bar, even though the callers here pass false.
void MeetingToolbarManager::p_updateHandBarVisibility(bool)
{
    QWidget* hand = m_pPanelData ? m_pPanelData->m_pHandBar.data() : nullptr;
    if (m_road->roomMode() != 2) {
        if (hand) hand->hide();
        return;
    }
    const bool visible = !m_road->isMeHost();
    m_road->log(3, QStringLiteral("[%1], set handbar visible:%2.")
                       .arg(QStringLiteral("p_updateHandBarVisibility"))
                       .arg(visible));
    if (hand) hand->setVisible(visible);
}

void MeetingToolbarManager::onUpdateVisible(bool visible)
{
    m_road->log(2, QStringLiteral("[%1]:chat tip visible:%2.").arg(QStringLiteral("onUpdateVisible")).arg(visible));
    setBottomBarVisible(visible);
    // In mode 2 this can show the hand bar even when visible is false, so the block below, which
    // hides it again, must stay after it.
    p_updateHandBarVisibility(false);
    p_updateSideBarVisibility(visible);
    // The meeting's views hidden (the class ended, its box up): no hand to raise, no bar to unfold.
    if (!visible) {
        if (QWidget* hand = m_pPanelData ? m_pPanelData->m_pHandBar.data() : nullptr) hand->hide();
        if (m_pBottomSideCtrl) m_pBottomSideCtrl->hide();
    }
    if (!m_pPanelData) return;
    // m is stricter than visible: it also needs the main window to be on the screen, because the
    // chat tip is a separate tool window.
    bool m = visible;
    if (QWidget* main = Singleton<AppData>::instance()->mainWindow()) m = m && main->isVisible();
    if (QWidget* tip = m_pPanelData->m_pMainChatTip) tip->setVisible(m && m_road->isChatroomReady());
    // The taskbar is only hidden here. When the views are shown, the tool panel is asked to update
    // it instead.
    if (!m) {
        if (QWidget* task = m_pPanelData->m_pSideTaskbar) task->hide();
    } else if (QWidget* panel = m_pPanelData->m_pMoreToolPanel) {
        QMetaObject::invokeMethod(panel, "updateTaskBarStatus");
    }
}

// Brings the bars, board and chat tips to the state of the meeting just joined. It also runs for a
// rejoin, when bars and tips may exist already, so the steps that make things keep what is there.
void MeetingToolbarManager::onMeetingStarted()
{
    if (m_road->roomMode() == 2) createBrushHelper();
    if (IBottomBar* b = bottomBar()) b->onMeetingStarted();
    // The role the local user joined with is not announced as a change: the bar takes it as one,
    // so a host who made the meeting has the host's buttons (Breakout, Live) from the start.
    if (m_pPanelData && m_pPanelData->m_pBottomBar)
        QMetaObject::invokeMethod(m_pPanelData->m_pBottomBar, "onSlotHostChanged", Qt::QueuedConnection);
    if (m_pPanelData && m_pPanelData->m_pSideBar)
        QMetaObject::invokeMethod(m_pPanelData->m_pSideBar, "onMeetingStarted");
    raiseToolbar();
    // In mode 2 createBrushHelper has already asked for the history and set the flag, provided it
    // got a board. This covers the cases where it did not run or got none.
    if (!m_bHistorySyncChecked) checkIfNeedSyncHistory();
    // Tips kept from before a rejoin learn the rejoined meeting's chat mute: it is not announced
    // as a change. New tips read it as they are made.
    const bool hadTips = mainChatOverlay() || desktopChatOverlay();
    createChatOverlayBar();
    if (hadTips) updateChatPluginStatus(false);
    // Comes last, when the bars and the board exist, to apply the local user's rights to them. A
    // board fresh from createBrushHelper is disabled until such a step enables it.
    onUserPermissionChanged();
}

// Starts the new mode with the bottom bar unfolded. The steps after the board reset by hand what
// toggleBottomBar would set: the bar, the panel flag, the tab's sideFlag, m_bBottomBarHidden and
// the signal. Leaving one out would let them disagree about whether the bar is folded.
void MeetingToolbarManager::onMeetingModeChanged(int mode)
{
    // A board that already exists is kept across mode changes; onMeetingStarted, by contrast, also
    // refreshes an existing one.
    if (mode == 2 && m_pPanelData && !m_pPanelData->m_pBrushHelper) createBrushHelper();
    stopAutoHideTimer();
    if (!m_bHistorySyncChecked) checkIfNeedSyncHistory();
    if (IBottomBar* b = bottomBar()) {
        b->setBarExpanded(true);
        b->onMeetingModeChanged(mode);
    }
    if (m_pPanelData) m_pPanelData->m_bBottomBarExpanded = true;
    setBottomBarVisible(true);
    startAutoHideTimer();
    p_updateSideBarVisibility(true);
    p_updateHandBarVisibility(false);
    m_bBottomBarHidden = false;
    if (m_pBottomSideCtrl) {
        m_pBottomSideCtrl->setProperty("sideFlag", QStringLiteral("down"));
        updateStyle(m_pBottomSideCtrl);
        m_pBottomSideCtrl->hide();
    }
    if (m_pPanelData && m_pPanelData->m_pMiniBottomBar) m_pPanelData->m_pMiniBottomBar->hide();
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnBottomBarVisible(true);
}

// The common step after a change of role or right: it reads everything afresh from m_road, so it
// can be called at any time and repeated.
void MeetingToolbarManager::onUserPermissionChanged()
{
    m_road->log(3, QStringLiteral("[%1],in. support:%2")
                       .arg(QStringLiteral("onUserPermissionChanged"))
                       .arg(m_road->supportMultiRoomMode() || m_road->roomMode() == 2));
    p_updateSideBarVisibility(true);
    p_updateHandBarVisibility(false);
    const bool host = m_road->isMeHost();
    if (m_pPanelData) {
        // The makers hand these bars over as plain widgets, so the slot is called by name. If a
        // bar has no such slot, invokeMethod returns false and the rest goes on.
        for (QWidget* w : {m_pPanelData->m_pSideBar.data(), m_pPanelData->m_pMoreToolPanel.data()})
            if (w) QMetaObject::invokeMethod(w, "onHostChanged", Q_ARG(bool, host));
    }
    const bool brush = m_road->isBrushEnabled();
    m_road->log(3, QStringLiteral("[%1], is self free layout:%2.")
                       .arg(QStringLiteral("onUserPermissionChanged"))
                       .arg(brush));
    // A right to draw given or taken during the class reaches the board at once.
    if (QBrushHelper* board = boardOf(m_pPanelData)) board->setEnabled(brush);
}

// The user id is not used: the local role is read again, which covers both gaining and losing the
// host role, whoever the notice names.
void MeetingToolbarManager::onUserRoleChanged(const QString&)
{
    onUserPermissionChanged();
    // A new host writes in a muted room; one who is host no longer does not.
    updateChatPluginStatus(false);
    if (m_pPanelData && m_pPanelData->m_pBottomBar)
        QMetaObject::invokeMethod(m_pPanelData->m_pBottomBar, "onSlotHostChanged", Qt::QueuedConnection);
}

// The history is asked for again even if it was asked for before, since it may have changed while
// the connection was down.
void MeetingToolbarManager::onMeetingReconnected()
{
    m_bHistorySyncChecked = false;
    checkIfNeedSyncHistory();
}

void MeetingToolbarManager::onRejoin()
{
    // The rejoin closed every tool window; only the stored list brings the host's back.
    m_bHistorySyncChecked = false;
    // Hidden before the clear, which drops only the pointers and would leave the labels on the
    // screen. std::as_const keeps the loop from detaching the Qt container.
    for (const QPointer<AuthorLabel>& label : std::as_const(m_authorLabels))
        if (label) label->hide();
    m_authorLabels.clear();
}

// Asks for the history without testing the flag; callers who want it only once per meeting test
// m_bHistorySyncChecked first.
void MeetingToolbarManager::checkIfNeedSyncHistory()
{
    m_bHistorySyncChecked = true;
    // On the manager's own worker, which it joins when it goes.
    if (std::shared_ptr<FreeLayoutSync> sync = m_pPanelData ? m_pPanelData->m_pSyncData : nullptr)
        sync->syncFreeLayoutsLater();
    if (m_road->roomMode() == 2)
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(7, tr("History data syncing, please wait"), QPoint(0, 0), Qt::AlignBottom);
}

// Passes on what a chat tip's page asks to send. From a host,
// {"cmd":"onSendChatMsg","uid":"42","content":"hi"} becomes sendChatTo("42", "hi", "teacher");
// from others the role is a null string. A request with another cmd, or none, is dropped without a
// word.
void MeetingToolbarManager::sendChatMessage(const QJsonObject& request)
{
    if (request.value(QStringLiteral("cmd")).toString() != QLatin1String("onSendChatMsg")) return;
    // A tip that missed the mute sends nothing; the server refuses it too.
    if (chatMutedNow().value_or(false)) {
        m_road->log(2, QStringLiteral("[%1] refused: chat muted.").arg(QStringLiteral("sendChatMessage")));
        return;
    }
    // A role in the request is the tip's claim; the host role is ours to say.
    const QString role = m_road->isMeHost() ? QStringLiteral("teacher") : QString();
    m_road->sendChatTo(request.value(QStringLiteral("uid")).toString(),
                       request.value(QStringLiteral("content")).toString(), role);
}

// Shows the drawer's name at a point in main window coordinates. Each user has one label, which is
// reused and moved; the name is read only when the label is made.
void MeetingToolbarManager::showBrushAuthorLabel(const QString& userId, int x, int y)
{
    QWidget* main = Singleton<AppData>::instance()->mainWindow();
    if (m_road->roomMode() != 2 || !main || main->isHidden() || main->isMinimized()) return;
    QPointer<AuthorLabel> label = m_authorLabels.value(userId);
    if (!label) {
        const std::optional<QString> name = m_road->userName(userId);
        // Nothing is stored for a user without a name yet, so the next stroke tries again.
        if (!name || name->isEmpty()) return;
        label = new AuthorLabel(main);
        label->setText(*name);
        // insert replaces an entry whose label has been destroyed and whose QPointer has therefore
        // become null.
        m_authorLabels.insert(userId, label);
    }
    label->move(x, y);
    label->show();
}

void MeetingToolbarManager::hideAuthorLabel(const QString& userId)
{
    m_road->log(2, QStringLiteral("[%1]:hid author label.").arg(QStringLiteral("operator()")));
    auto it = m_authorLabels.find(userId);
    if (it == m_authorLabels.end()) return;
    // Hidden before the entry is erased, as the entry is how the manager finds the label. The next
    // stroke of this user looks the name up again.
    if (it.value()) it.value()->hide();
    m_authorLabels.erase(it);
}

// Status 3 brings the meeting's views back and puts the desktop tip away. Status 2 hides the tab
// and the mini bar and shows the desktop tip outside mode 2, if the chat room is ready. Other
// values only raise the tab.
void MeetingToolbarManager::onShareStatusChanged(int status)
{
    QWidget* desktopTip = m_pPanelData ? m_pPanelData->m_pDesktopChatTip.data() : nullptr;
    if (status == 3) {
        onUpdateVisible(true);
        if (desktopTip) desktopTip->hide();
        if (m_pBottomSideCtrl) {
            // After onUpdateVisible, so the tab ends up visible only if the bar was folded before.
            m_pBottomSideCtrl->setVisible(m_bBottomBarHidden);
            m_pBottomSideCtrl->raise();
        }
    } else if (status == 2) {
        if (desktopTip) desktopTip->setVisible(m_road->roomMode() != 2 && m_road->isChatroomReady());
        if (m_pBottomSideCtrl) m_pBottomSideCtrl->hide();
        if (m_pPanelData && m_pPanelData->m_pMiniBottomBar) m_pPanelData->m_pMiniBottomBar->hide();
    }
    if (m_pBottomSideCtrl) m_pBottomSideCtrl->raise();
}

void MeetingToolbarManager::onUserJoinNotification(const QString& userId)
{
    if (IBottomBar* b = bottomBar()) b->onUserJoinNotification(userId);
}

void MeetingToolbarManager::onUserLeaveNotification(const QString& userId, bool flag)
{
    if (IBottomBar* b = bottomBar()) b->onUserLeaveNotification(userId, flag);
}

void MeetingToolbarManager::onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed)
{
    // These controls show the local microphone only, so changes of other users stop here, as does
    // a null id.
    if (!userId || !m_road->isMySelf(QString::fromWCharArray(userId))) return;
    if (IBottomBar* b = bottomBar()) b->onUserAudioStatusChange(userId, muted, byHost, failed);
    if (m_pPanelData && m_pPanelData->m_pMiniBottomBar)
        QMetaObject::invokeMethod(m_pPanelData->m_pMiniBottomBar, "setMicophoneMute", Q_ARG(bool, muted));
    if (m_pPanelData && m_pPanelData->m_pShareToolbar)
        QMetaObject::invokeMethod(m_pPanelData->m_pShareToolbar, "setMicophoneMute", Q_ARG(bool, muted));
}

void MeetingToolbarManager::onUserVideoStatusChange(const wchar_t* userId, bool a, bool, bool)
{
    if (!userId || !m_road->isMySelf(QString::fromWCharArray(userId))) return;
    // With a false the result is false without asking. With a true the current state decides:
    // local video on gives false, off gives true.
    const bool muted = a ? !m_road->isLocalVideoOn() : false;
    m_road->log(2, QStringLiteral("[%1]:local video, muted:%2, bMuted:%3.")
                       .arg(QStringLiteral("onUserVideoStatusChange"))
                       .arg(a)
                       .arg(muted));
    if (IBottomBar* b = bottomBar()) b->onLocalVideoStatusChanged(muted);
    if (m_pPanelData && m_pPanelData->m_pShareToolbar)
        QMetaObject::invokeMethod(m_pPanelData->m_pShareToolbar, "onLocalVideoStatusChanged", Q_ARG(bool, muted));
}

void MeetingToolbarManager::onDPIChanged(int dpi)
{
    if (!m_pPanelData) return;
    if (m_pPanelData->m_pMiniBottomBar)
        QMetaObject::invokeMethod(m_pPanelData->m_pMiniBottomBar, "onDPIChanged", Q_ARG(int, dpi));
    // 340 by 540 is the size at 96 dpi. At 120 dpi the tip becomes 425 by 675, and at 144 dpi 510
    // by 810.
    if (QWidget* tip = m_pPanelData->m_pMainChatTip)
        tip->setFixedSize(static_cast<int>(dpi * 340.0 / 96), static_cast<int>(dpi * 540.0 / 96));
}

void MeetingToolbarManager::hideRecordToolbar()
{
    if (!m_pPanelData || !m_pPanelData->m_pRecordToolbar) return;
    m_pPanelData->m_pRecordToolbar->hide();
    // Called once the bar is hidden, so the change of its content is not seen.
    if (auto* bar = qobject_cast<RecordToolbarWidget*>(m_pPanelData->m_pRecordToolbar.data())) bar->showStopRecord();
}

void MeetingToolbarManager::updateRecordBarStatus()
{
    RecordService* record = RecordService::getInstance();
    auto* bar = m_pPanelData ? qobject_cast<RecordToolbarWidget*>(m_pPanelData->m_pRecordToolbar.data()) : nullptr;
    if (!record || !bar) return;
    // A window out of sight keeps its bar out of sight too: it is a window of its own.
    QWidget* window = bar->parentWidget() ? bar->parentWidget()->window() : nullptr;
    // The service gets the bar and a flag that is true only for a known window that is not
    // visible; a bar without a parent passes false.
    record->updateRecordBarStatus(bar, window && !window->isVisible());
}

// Acts only on the local user's own right, and not while that user is host. The rights are applied
// in each mode, but the toast appears only in mode 2 and only when drawing depends on
// authorization.
void MeetingToolbarManager::onAuthorizedChanged(const QString& userId, bool authorized)
{
    const bool self = userId == m_road->selfUserId();
    if (self && !m_road->isMeHost()) onUserPermissionChanged();
    if (m_road->roomMode() == 2 && !m_road->isMeHost() && self && m_road->isBrushEnabledWithAuthorize()) {
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(0, authorized ? tr("can use brush") : tr("can not use brush"), QPoint(0, 0), 64);
    }
}

void MeetingToolbarManager::onRefreshChatUnreadBadge(const QString& text)
{
    // A new badge also brings the bar up, which in mode 1 restarts the hiding countdown. The
    // sharing rule in setBottomBarVisible still applies, so in mode 2 the bar may stay hidden.
    setBottomBarVisible(true);
    if (IBottomBar* b = bottomBar()) b->onRefreshChatUnreadBadge(text);
}

void MeetingToolbarManager::onShowBreakoutRoomBtn(bool show)
{
    setBottomBarVisible(true);
    if (IBottomBar* b = bottomBar()) b->setBreakoutBtnVisible(show);
}

void MeetingToolbarManager::onBreakoutRoomData(bool updated, const QString&)
{
    if (!updated) return;
    setBottomBarVisible(true);
    if (IBottomBar* b = bottomBar()) b->onBreakroomStatusChanged();
}

void MeetingToolbarManager::onBreakoutRoomInvited(int op, int groupId, const QString& groupName,
                                                  const QString& userId)
{
    if (IBottomBar* b = bottomBar()) b->onRecvBOInvitedMessage(op, groupId, groupName, userId);
}

namespace {
// Both chat tips are widgets of the one plug-in under this id; mute messages to them go through it
// as well.
const char* const kChatOverlayId = "chat_overlay_id";
}

QWidget* MeetingToolbarManager::mainChatOverlay() const
{
    return m_pPanelData ? m_pPanelData->m_pMainChatTip.data() : nullptr;
}

QWidget* MeetingToolbarManager::desktopChatOverlay() const
{
    return m_pPanelData ? m_pPanelData->m_pDesktopChatTip.data() : nullptr;
}

// Makes the two chat tips that do not exist yet, so it can run at each meeting start. Nothing is
// made without a valid chat module or before the tool panel exists.
void MeetingToolbarManager::createChatOverlayBar()
{
    if (!m_pPanelData || !m_road->isChatModuleValid()) return;
    // The messages pages report reach the overlays of this window.
    ChatOverlayHub::setInstance(this);
    auto connectTip = [this](const QSharedPointer<IToolPlugin>& plugin, QWidget* tip, bool desktop) {
        // Both tips share the plug-in: each handler sends only its own tip's requests.
        connect(plugin.data(), &IToolPlugin::dataRequested, this,
                [this, tip = QPointer<QWidget>(tip), desktop](QWidget* widget, const QJsonObject& request) {
                    // The guarded pointer turns null when the tip is destroyed, so a request from
                    // a widget that later gets the same address is not taken for this tip's.
                    if (!tip || widget != tip) return;
                    m_road->log(2, QStringLiteral("[%1]:%2 chat tip request.")
                                       .arg(QStringLiteral("operator()"), desktop ? "desktop" : "main"));
                    sendChatMessage(request);
                });
    };
    bool made = false;
    if (!m_pPanelData->m_pMainChatTip && m_pPanelData->m_pMoreToolPanel) {
        if (QSharedPointer<IToolPlugin> plugin = PluginMgr::pluginOf(kChatOverlayId)) {
            if (QWidget* tip = plugin->createWidget(QSize(0, 0), true)) {
                made = true;
                m_pPanelData->m_pMainChatTip = tip;
                // The Tool flag makes the tip a window of its own, though the parent still owns
                // it. onMoveTipView finds it through the panel data, so the pointer has to be
                // stored before that call.
                tip->setParent(m_pParentWidget, Qt::Tool | Qt::FramelessWindowHint);
                tip->hide();
                onMoveTipView();
                connectTip(plugin, tip, false);
            }
        }
    }
    if (!m_pPanelData->m_pDesktopChatTip && m_pPanelData->m_pMoreToolPanel) {
        if (QSharedPointer<IToolPlugin> plugin = PluginMgr::pluginOf(kChatOverlayId)) {
            if (QWidget* tip = plugin->createWidget(QSize(0, 0), true)) {
                made = true;
                // Kept a second time in the manager, so the destructor can reach it without the
                // panel data. With no parent, no other widget deletes it.
                m_pPanelData->m_pDesktopChatTip = m_madeDesktopTip = tip;
                tip->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                tip->hide();
                tip->setProperty("movable", true);
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    const QRect a = screen->availableGeometry();
                    // Bottom left of the usable screen area. For 1920 by 1040 at the origin,
                    // bottom() is 1039, so a tip 540 high goes to x = 5 and y = 1039 - 540 - 99 =
                    // 400.
                    tip->move(a.left() + 5, a.bottom() - tip->height() - 99);
                }
                connectTip(plugin, tip, true);
            }
        }
    }
    // A room muted before the tips were made was told to no one: they read it now, as the
    // room's mute handler does.
    if (made) updateChatPluginStatus(false);
}

// Three answers: nullopt while the lists do not know, true when the local user may not write, and
// false otherwise. A host listed as muted gets false.
std::optional<bool> MeetingToolbarManager::chatMutedNow() const
{
    const std::optional<bool> listed = m_road->isChatMuted();
    // The host's box stays open whatever the lists say.
    if (!listed) return std::nullopt;
    return *listed && !m_road->isMeHost();
}

void MeetingToolbarManager::updateChatPluginStatus(bool showToast)
{
    const std::optional<bool> muted = chatMutedNow();
    // While the state is unknown the tips keep what they last showed.
    if (!muted) return;
    if (showToast)
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(0, *muted ? QApplication::tr("You have been muted") : QApplication::tr("You have been un-muted"),
                              QPoint(0, 0), Qt::AlignBottom);
    const QSharedPointer<IToolPlugin> plugin = PluginMgr::pluginOf(kChatOverlayId);
    if (!plugin || !m_pPanelData) return;
    // Each existing tip receives {"chatMute": true} or {"chatMute": false}.
    const QJsonObject message{{QStringLiteral("chatMute"), *muted}};
    if (QWidget* tip = m_pPanelData->m_pMainChatTip) plugin->recvData(tip, message);
    if (QWidget* tip = m_pPanelData->m_pDesktopChatTip) plugin->recvData(tip, message);
}

void MeetingToolbarManager::p_updateMainChatTipVisibility(bool visible)
{
    // The tip goes with the meeting's views: a room that gets ready late (its page loads slowly)
    // must not bring it back over the desktop once they are hidden or the meeting has ended.
    if (QWidget* tip = m_pPanelData ? m_pPanelData->m_pMainChatTip.data() : nullptr)
        tip->setVisible(visible && m_pPanelData->m_bVisible && m_road->isChatroomReady());
}

void MeetingToolbarManager::p_updateDesktopChatTipVisibility(bool visible)
{
    QWidget* tip = m_pPanelData ? m_pPanelData->m_pDesktopChatTip.data() : nullptr;
    if (!tip) return;
    // In mode 2 the desktop tip stays hidden whatever is asked; the main tip serves there.
    tip->setVisible(m_road->roomMode() != 2 && visible && m_road->isChatroomReady());
}

// Chooses which tip to show, never both. While sharing outside mode 2 it is the desktop tip; while
// sharing in mode 2, or when not sharing, it is the main tip.
void MeetingToolbarManager::onChatroomReady()
{
    const bool ready = m_road->isChatroomReady();
    const bool teaching = m_road->roomMode() == 2;
    if (m_road->isSelfSharing()) {
        p_updateMainChatTipVisibility(teaching && ready);
        p_updateDesktopChatTipVisibility(!teaching && ready);
    } else {
        p_updateMainChatTipVisibility(ready);
        p_updateDesktopChatTipVisibility(false);
    }
}

void MeetingToolbarManager::onChatMutedStatusChanged(const QString& userId)
{
    if (m_road->isMySelf(userId)) updateChatPluginStatus(false);
}

void MeetingToolbarManager::onChatroomMuteStatusChanged(bool)
{
    // The signal's value is ignored and the state read again, so that the host's exception in
    // chatMutedNow applies.
    updateChatPluginStatus(false);
}

// Makes the board if there is none and hands it the meeting's current values. With an existing
// board it only refreshes those values and asks for the history again.
void MeetingToolbarManager::createBrushHelper(QWidget*)
{
    m_road->log(2, QStringLiteral("[%1]in.").arg(QStringLiteral("createBrushHelper")));
    if (!m_pPanelData) return;
    bool created = false;
    if (!m_pPanelData->m_pBrushHelper) {
        m_pPanelData->m_pBrushHelper = QSketchSdk::instance()->createBrushHelper(
            m_road->selfUserId(), true, 0, Singleton<AppData>::instance()->contentWidget);
        created = m_pPanelData->m_pBrushHelper != nullptr;
        // Marks the new board until its first history has arrived; onHistorySyncFinished then
        // gives it the default tools. If no board was made, the mark is null.
        m_boardAwaitingPens = m_pPanelData->m_pBrushHelper.data();
        if (created) m_road->log(2, QStringLiteral("[%1] create brush helper.").arg(QStringLiteral("createBrushHelper")));
    }
    QBrushHelper* board = boardOf(m_pPanelData);
    auto* side = qobject_cast<SideBar*>(m_pPanelData->m_pSideBar.data());
    // Passed on even when null, so the side bar does not keep a pointer to an earlier board.
    if (side) side->setBrushHelper(board);
    if (!board) return;
    // The side bar's tool buttons and the tool host's pictures draw on this board.
    ClassroomHost::setMeetingBoard(board);
    // The board has its id, token and domain before the history is asked for below.
    const ToolbarRoad::BoardValues v = m_road->boardValues();
    QWidget* main = Singleton<AppData>::instance()->mainWindow();
    board->setMoxAppId(v.appId);
    board->setMeetingToken(v.token);
    board->setMeetingDomain(v.domain);
    board->setBackgroundImage(v.background, v.thumbFolder, main ? main->size() : QSize());
    checkIfNeedSyncHistory();
    // Only for a board made in this call: connecting an existing one again would deliver each of
    // its signals twice.
    if (created) {
        if (side) {
            connect(board, &QBrushHelper::modeChanged, side, &SideBar::onModeChanged);
            connect(board, &QBrushHelper::colorChanged, side, &SideBar::onColorChanged);
            connect(board, &QBrushHelper::widthChanged, side, &SideBar::onWidthChanged);
        }
        connect(board, &QBrushHelper::brushError, this, [this](QBrushHelper::Error e) { onBrushError(int(e)); });
        connect(board, &QBrushHelper::historySyncFinished, this, &MeetingToolbarManager::onHistorySyncFinished);
        connect(board, &QBrushHelper::hideAuthorLabel, this, &MeetingToolbarManager::hideAuthorLabel);
        // Capturing the bare board pointer is sound here because the board is also the sender, and
        // the connection ends with it.
        connect(board, &QBrushHelper::updateAuthorLabel, this, [this, board](const QString& id, int x, int y) {
            const QPoint at = inMainWindow(board, QPoint(x, y));
            showBrushAuthorLabel(id, at.x(), at.y());
        });
        connect(board, &QBrushHelper::updateMovedAuthorLabel, this, [this](const QString& id, float, float) {
            // The reported position is not used: the label goes to the middle of the parent, (640,
            // 360) for one of 1280 by 720.
            if (m_pParentWidget) showBrushAuthorLabel(id, m_pParentWidget->width() / 2, m_pParentWidget->height() / 2);
        });
        connect(board, &QBrushHelper::loadSnapFinished, this, &MeetingToolbarManager::onLoadSnapFinished);
        connect(board, &QBrushHelper::errorMessage, this, &MeetingToolbarManager::onBrushErrorMessage);
    }
    board->setVisible(m_road->roomMode() == 2);
    // No drawing until onHistorySyncFinished or onUserPermissionChanged sets the local user's
    // actual right.
    board->setEnabled(false);
    QTimer::singleShot(1000, this, [this] {
        // Looked up again, as recreateBrushHelper may have replaced or removed the board within
        // that second.
        if (QBrushHelper* b = boardOf(m_pPanelData)) b->checkEnvSupport();
    });
}

// Replaces the board when the blackboard changes. The flag is reset so that the history is loaded
// again for the new one.
void MeetingToolbarManager::recreateBrushHelper()
{
    m_road->log(2, QStringLiteral("[%1]").arg(QStringLiteral("recreateBrushHelper")));
    if (!m_pPanelData) return;
    m_bHistorySyncChecked = false;
    // The labels name the drawers of the board that goes: its pen-up, which would hide them, never comes.
    for (const QPointer<AuthorLabel>& label : std::as_const(m_authorLabels))
        if (label) label->hide();
    m_authorLabels.clear();
    delete m_pPanelData->m_pBrushHelper.data();
    m_pPanelData->m_pBrushHelper = nullptr;
    // Makes onHistorySyncFinished give the new board its default tools.
    if (auto* side = qobject_cast<SideBar*>(m_pPanelData->m_pSideBar.data())) side->m_bNeedInitBrush = true;
    // The mode is not tested again after the second. If it has changed by then, createBrushHelper
    // still makes the board but leaves it hidden, because visibility follows the mode.
    if (m_road->roomMode() == 2) QTimer::singleShot(1000, this, [this] { createBrushHelper(); });
}

// Takes the board's error as a plain number. Some errors are shown, some logged and some both: 2
// is only logged, 3 and 6 only shown, and a number without a case is ignored.
void MeetingToolbarManager::onBrushError(int error)
{
    auto toast = [](const QString& text) {
        if (ToastManager* toasts = ToastManager::getInstance()) toasts->showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
    };
    switch (error) {
        case 1:
            toast(tr("The brush work normally no less then win7"));
            m_road->postErrorLog(QStringLiteral("ERROR-CREATE-BLACKBOARD-FAIL"), QStringLiteral("EnvLessThanWin7"));
            break;
        case 2:
            m_road->postErrorLog(QStringLiteral("ERROR-CREATE-BLACKBOARD-FAIL"), QStringLiteral("EnvDWMDisable"));
            break;
        case 3:
            toast(tr("No shape is selected"));
            break;
        case 4:
            m_road->postErrorLog(QStringLiteral("ERROR-CREATE-BLACKBOARD-FAIL"), QStringLiteral("DirectXVersionTooOld"));
            m_road->warn(tr("Warn"), tr("Your DirectX version is too low, please upgrade to the latest one."));
            break;
        case 6:
            toast(tr("Failed to read the select shape file"));
            break;
        default:
            break;
    }
}

// Settles the board once its history is in: tools first, then the right to draw, and the syncing
// toast goes last.
void MeetingToolbarManager::onHistorySyncFinished()
{
    m_road->log(2, QStringLiteral("history sync finished."));
    QBrushHelper* board = boardOf(m_pPanelData);
    auto* side = m_pPanelData ? qobject_cast<SideBar*>(m_pPanelData->m_pSideBar.data()) : nullptr;
    // The tools a new board reports before its first history are its own (drawing off, the
    // replay's reset), not a choice of the user's: they keep no default pen from it.
    const bool first = board && board == m_boardAwaitingPens;
    // A restore that ended without its snapshot left the board reset: the user's tools are gone
    // from it while the side bar still shows them.
    const bool toolsLost = m_pPanelData && m_pPanelData->m_pSyncData && m_pPanelData->m_pSyncData->takeSnapshotMissed();
    // Needs the side bar as well: without one, a new board keeps its mark and gets the default
    // tools after a later sync.
    if (board && side && (side->m_bNeedInitBrush || first)) {
        // The mark goes now, so later histories leave the tools the user has chosen alone.
        m_boardAwaitingPens = nullptr;
        m_road->log(3, QStringLiteral("history sync finished. init brush params."));
        const QColor red(253, 44, 10);
        board->setPenWidth(8);
        board->setFontSize(30);
        board->setEraserSize(30);
        board->setPenColor(red);
        board->setFontColor(red);
        board->changeMode(QBrushHelper::FreePen);
    } else if (board && side && toolsLost) {
        m_road->log(3, QStringLiteral("history sync finished without its snapshot. side bar tools again."));
        side->applyShownTools(board);
    }
    const bool enabled = m_road->isBrushEnabled();
    // Enabled only after the tools are set, so the user does not start drawing with the ones left
    // by the replay.
    if (board) board->setEnabled(enabled);
    m_road->log(2, QStringLiteral("[%1]:set brush enabled:%2.").arg(QStringLiteral("operator()")).arg(enabled));
    if (ToastManager* toasts = ToastManager::getInstance()) toasts->closeSyncingToast();
}

void MeetingToolbarManager::onLoadSnapFinished(bool ok, int code)
{
    m_road->log(2, QStringLiteral("[%1]:load snap finished.").arg(QStringLiteral("operator()")));
    // The sync object is told about a failure too; the code is posted only in that case.
    if (m_pPanelData && m_pPanelData->m_pSyncData) m_pPanelData->m_pSyncData->recvSnapLoadFinished(ok);
    if (!ok) m_road->postErrorLog(QStringLiteral("ERROR-OPEN-SNAPSHOT-FAIL"), QString::number(code));
}

void MeetingToolbarManager::onBrushErrorMessage(int code, const QString& text)
{
    m_road->log(2, QStringLiteral("[%1]:code:%2, text:%3.").arg(QStringLiteral("operator()")).arg(code).arg(text));
    // Code 0 is logged but not shown to the user.
    if (code == 0) return;
    if (ToastManager* toasts = ToastManager::getInstance()) toasts->showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
}
