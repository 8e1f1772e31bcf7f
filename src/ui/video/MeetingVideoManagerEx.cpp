/*
 * Decides what the meeting window's videos show and where: the stream in the large active view,
 * the tiles on the current gallery page, and the cameras lifted into windows of their own. Roster,
 * share and host events update the registry's records and the layer list, then ask for a
 * re-layout. A short timer merges those requests, and one run matches tiles to records. Placement
 * of the dock, active view and bars is computed separately, and both paths read the layout stored
 * in AppData. Questions to the conference go through the road's functions. Init must come first,
 * since the widgets it makes are what everything else moves.
 */
#include "MeetingVideoManagerEx.h"

#include <QMouseEvent>
#include <QPointingDevice>

#include <zuvsdk/IParticipantInfo.h>

#include <QApplication>
#include <cmath>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "MacHelper.h"
#include "widgets/ZUVWidget.h"
#include "AppConfig.h"
#include "AppData.h"
#include "ConferenceManager.h"
#include "FloatModeView.h"
#include "GalleryFill.h"
#include "LeftPanelViewPrivate.h"
#include "QBrushHelper.h"
#include "ShareContainer.h"
#include "SyncDataMgr.h"
#include "WhiteboardSync.h"
#include "UserVideoManager.h"
#include "VideoAreaGeometry.h"
#include "VideoDockArea.h"
#include "VideoLabelView.h"
#include "analytics/SensorsDataInMeeting.h"
#include "base/ZUVMainWidget.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "hubs/ToastManager.h"
#include "hubs/MenuManager.h"
#include "hubs/QUIService.h"
#include "hubs/RecordService.h"
#include "hubs/RosterService.h"
#include "hubs/ToolPanelHub.h"
#include "util/MeetingSession.h"
#include "util/Singleton.h"

namespace {

// `lower` goes under `upper`, its sibling, on the screen too: Qt's stackUnder reorders its own list
// but not the native windows (a tool window has one), whose order follows only a raise. So the
// upper one and every sibling above it are raised again, bottom to top, which keeps their order.
void stackUnderShown(QWidget* lower, QWidget* upper)
{
    QWidget* parent = upper->parentWidget();
    // stackUnder works between siblings only, so a pair with different parents, or an upper widget
    // without a parent, is left as it stands.
    if (!parent || lower->parentWidget() != parent) return;
    lower->stackUnder(upper);
    // A copy of the child list, taken after stackUnder: raise() reorders the parent's own list
    // while the loop runs. With children a, lower, upper, b the loop raises upper and then b, so
    // the native order ends as a, lower, upper, b. Windows among the children are skipped because
    // they are not stacked inside the parent.
    const QObjectList siblings = parent->children();
    bool above = false;
    for (QObject* o : siblings) {
        if (o == upper) above = true;
        if (auto* w = qobject_cast<QWidget*>(o); above && w && !w->isWindow()) w->raise();
    }
}

// The SDK hands out wide C strings that may be null; a null one becomes an empty QString, so
// callers test for emptiness and not for a pointer.
QString wideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

UserVideoManager* registry()
{
    return Singleton<UserVideoManager>::instance();
}

AppData* appData()
{
    return Singleton<AppData>::instance();
}

// The grid's tiles end above the bottom bar, which lies over the dock's lower edge in the meeting
// window: otherwise the tiles' name labels sit under its buttons.
QRect tileArea(const QRect& dock, bool grid, const LeftPanelViewPrivate* d, bool dualScreen)
{
    // Only a grid in the meeting window itself gives way to the bar; on the second screen there is
    // no bar over the dock. The height is rounded up, so a fractional scale never leaves the bar
    // over the last pixel row: a dock 600 high at scale 1.25 loses 70 pixels, and its bottom moves
    // from 599 to 529.
    if (!grid || dualScreen || !d || !d->m_pBottomBar) return dock;
    QRect r = dock;
    r.setBottom(r.bottom() - static_cast<int>(std::ceil(56 * d->m_scale)));
    return r;
}

}  // namespace

// Binds each question the manager asks to the live conference, AppData or AppConfig. The lambdas
// fetch the singleton at the moment of the call and hold no pointer to it. A caller may pass a
// road with some functions left empty, which is why much of the code below tests a function before
// calling it; roomMode, isViewOtherSharing, isSelfSharing, sharingStatus and the share lookups are
// called without such a test and must be set.
VideoManagerRoad makeDefaultVideoManagerRoad()
{
    auto cm = [] { return ConferenceManager::getInstance(); };
    VideoManagerRoad r;
    r.roomMode = [cm] { return cm()->roomMode(); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    // An id the conference does not know counts as no host, so a message from a sender who has
    // already left is treated like a participant's.
    r.isUserHost = [cm](const QString& uid) {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(uid.toStdWString());
        return p && p->isHost();
    };
    r.isViewOtherSharing = [cm] { return cm()->isViewOtherSharing(); };
    r.isSelfSharing = [cm] { return cm()->isSelfSharing(); };
    r.isMeetingInSharing = [cm] { return cm()->isMeetingInSharing(); };
    r.isDualScreenEnabled = [cm] { return cm()->isDualScreenEnabled(); };
    r.canMinimizeShareView = [cm] { return cm()->canMinimizeShareView(); };
    r.sharingStatus = [cm] { return cm()->getSharingStatus(); };
    r.shareHostUserId = [cm] { return QString::fromStdWString(cm()->getShareHostUserId()); };
    // Two different "nothing" answers: nullopt means the participant is unknown, an empty string
    // means the participant is there but has no screen track. onShareStatusChanged relies on the
    // difference when it uses has_value() to decide whether the sharer is known.
    r.screenTrackOf = [cm](const QString& uid) -> std::optional<QString> {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(uid.toStdWString());
        if (!p) return std::nullopt;
        return wideText(p->getScreenVideoTrack());
    };
    // Three answers: nullopt when nobody is sharing according to the conference, otherwise whether
    // the sharer is the local user. The end of a share treats the first two of "nobody", "myself"
    // and "somebody else" alike.
    r.sharerIsSelf = [cm]() -> std::optional<bool> {
        ZUVSDK::IParticipantInfo* p = cm()->getSharingUserInfo();
        if (!p) return std::nullopt;
        return p->isMyself();
    };
    r.isSharingStream = [cm](const QString& uid, const QString& sid) { return cm()->isSharingStream(uid, sid); };
    r.activeSpeaker = [cm] { return cm()->activeVideoUserId(); };
    r.myself = [cm]() -> std::optional<std::pair<QString, QString>> {
        ZUVSDK::IParticipantInfo* p = cm()->getMyselfInfo();
        if (!p) return std::nullopt;
        return std::make_pair(wideText(p->getUserId()), wideText(p->getThirdPartyUid()));
    };
    r.spotlightNotice = [cm](const QString& uid, const QString& sid) { cm()->spotlightVideo(true, uid, sid); };
    // A recording of the main speaker follows the one chosen here.
    r.mainSpeakerChanged = [](const QString& uid) {
        if (RecordService* record = RecordService::getInstance()) record->mainSpeakerChanged(uid);
    };
    r.log = [cm](int level, const QString& text) { cm()->outputLog(level, text); };
    r.layerType = [] { return Singleton<AppData>::instance()->videoLayerType(); };
    r.setDualScreenEnabled = [cm](bool enable) { cm()->setDualScreenEnabled(enable); };
    r.mainWindow = [] { return Singleton<AppData>::instance()->mainWindow(); };
    r.secondWindow = [] { return Singleton<AppData>::instance()->secondMainWindow; };
    r.isInMeeting = [cm] { return cm()->isInMeeting(); };
    r.isMeetingStageEnabled = [cm] { return cm()->isMeetingStageEnabled(); };
    r.isReconnecting = [cm] { return cm()->isReconnecting(); };
    r.floatPerPage = [cm] { return cm()->getMaxVideoNumPerPageInFloat(); };
    r.supportMultiRoomMode = [cm] { return cm()->supportMultiRoomMode(); };
    r.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    r.isMySelf = [cm](const QString& uid) { return cm()->isMySelf(uid); };
    r.muteLocalVideo = [cm](bool mute) { cm()->muteLocalVideo(mute); };
    // The cursor in the content widget's coordinates, which is what a new camera window is placed
    // by. Without a content widget the global position is handed out unchanged.
    r.cursorInContent = [] {
        QWidget* content = Singleton<AppData>::instance()->contentWidget;
        return content ? content->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    };
    r.gridPerPage = [] { return Singleton<AppConfig>::instance()->maxNumPerPageInGrid(); };
    r.setGridPerPage = [](int n) { Singleton<AppConfig>::instance()->setMaxNumPerPageInGrid(n); };
    r.meetingPerPage = [cm] { return cm()->maxVideoNumPerPage(); };
    return r;
}

// The grid's page size is read through m_road while m_layoutManager is being built. Members are
// initialised in the order the class declares them, so m_road has to stay declared before
// m_layoutManager. A road without gridPerPage gives nine tiles a page.
MeetingVideoManagerEx::MeetingVideoManagerEx(VideoManagerRoad road)
    : m_road(std::move(road)), m_layoutManager(1.0f, m_road.gridPerPage ? m_road.gridPerPage() : 9)
{
    m_pCurrLayout = m_layoutManager.getLayoutByMode(appData()->preferredVideoLayout);
    m_pReLayoutTimer = new QTimer(this);
    m_pReLayoutTimer->setInterval(50);
    m_pReLayoutTimer->setSingleShot(true);
    connect(m_pReLayoutTimer, &QTimer::timeout, this, &MeetingVideoManagerEx::onReLayoutUserVideo);
    connect(&m_videoContainerManager, &VideoContainerManager::sgnVideoViewClicked, this,
            &MeetingVideoManagerEx::onTileClicked);
    connect(&m_videoContainerManager, &VideoContainerManager::sgnVideoViewLayered, this,
            [this](bool layered, const QString& uid, const QString& did, const QString& type, QPoint offset) {
                // Dragging a tile out into a window, or back, exists in class (room mode 2) only.
                // During a reconnect it is refused with a toast, since onMeetingReconnected closes
                // the camera windows and clears the layer list anyway.
                if (m_road.roomMode() != 2) return;
                if (m_road.isReconnecting && m_road.isReconnecting()) {
                    if (ToastManager* toasts = ToastManager::getInstance())
                        toasts->showToast(0, tr("Reconnecting, try later"), QPoint(), Qt::AlignBottom);
                    return;
                }
                setVideoVidewLayer(layered, uid, did, type, offset);
            });
    m_layerList.log = [this](int level, const QString& text) { log(level, text); };
    // The roster's reset of every free-layout video.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_resetAllFreeLayoutVideos()") >= 0)
        connect(roster, SIGNAL(sig_resetAllFreeLayoutVideos()), this, SLOT(onResetAllFreeLayoutVideos()));
    // The roster is reached through its interface and may not be a QObject, or may lack these
    // signals, so the cast and the signal lookup guard the string-based connects. Only the first
    // signal of the pair is looked up: a roster that offers sig_rewardChanged is expected to offer
    // sig_authorizedChanged too, otherwise Qt prints a warning and makes no connection.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_rewardChanged(QString,int)") >= 0) {
        connect(roster, SIGNAL(sig_rewardChanged(QString, int)), this, SLOT(onUserRewardChanged(QString, int)));
        connect(roster, SIGNAL(sig_authorizedChanged(QString, bool)), this,
                SLOT(onUserAuthorizedChanged(QString, bool)));
    }
    // Same pattern for the phone and network signals: sig_phoneCall stands for both, so a roster
    // that adds one must add the other.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_phoneCall(QString,bool)") >= 0) {
        connect(roster, SIGNAL(sig_phoneCall(QString, bool)), this, SLOT(onUserPhoneCallChanged(QString, bool)));
        connect(roster, SIGNAL(sig_networkQuality(QString, int)), this,
                SLOT(onUserNetworkQualityChanged(QString, int)));
    }
    if (QUIService* ui = QUIService::getInstance()) {
        // Opening the whiteboard hides the screen-cast layer for everybody: the host's call only.
        connect(ui, &QUIService::viewWhiteboardBtnClicked, this, [this](bool checked) {
            if (!m_pPrivate || !m_pPrivate->m_pSyncData) return;
            if (!m_road.isMeHost || !m_road.isMeHost()) {
                log(2, QStringLiteral("[viewWhiteboardBtnClicked]:not host, layer left alone."));
                return;
            }
            m_pPrivate->m_pSyncData->sendLayerScreenCastEnabled(!checked);
        });
        connect(ui, &QUIService::videoAreaEnabledBtnClicked, this,
                [this](bool enabled) { onRecvVideoAreaEnabled(enabled, true, true); });
        connect(ui, &QUIService::SgnMaxMemberPerPageChanged, this, [this](int perPage) {
            if (!m_pCurrLayout || perPage < 1) return;
            // A size equal to the stored choice changes nothing and ends here, which also saves a
            // re-layout when the settings report the value they already had.
            if (m_road.gridPerPage && perPage == m_road.gridPerPage()) return;
            // The settings offer nine or a maximum above nine, and only in a meeting that allows
            // more than nine: any other size is the meeting's own limit, kept for this meeting
            // only, so the stored choice (nine, or the maximum) outlives it.
            const bool offered = !m_road.meetingPerPage || m_road.meetingPerPage() > 9;
            // With a meeting limit of 25, a size of 25 is stored and applied. A size of 4 is
            // applied to the grid below but not stored, and neither is 9 in a meeting whose limit
            // is 9.
            if (m_road.setGridPerPage && perPage >= 9 && offered) m_road.setGridPerPage(perPage);
            m_layoutManager.SetMaxViewsPerPage(LayoutGrid, perPage);
            const bool dual = m_road.isDualScreenEnabled && m_road.isDualScreenEnabled();
            // The new page size matters at once only where the grid is on view, in the grid layout
            // or on the second screen; in the other layouts it waits in the layout manager until
            // the grid is chosen.
            if (appData()->currentVideoLayout == VideoLayoutGrid || dual) resetGalleryVideoLayout();
        });
        // Queued, so the switch, which moves the dock to another window and shows or hides that
        // window, runs from the event loop after the sender of the signal has finished.
        connect(ui, &QUIService::dualMonitorEnabledBtnClicked, this, &MeetingVideoManagerEx::onDualMonitorEnabled,
                Qt::QueuedConnection);
        // The bars changed: the views are placed again once the bar has settled.
        connect(ui, &QUIService::SgnBottomBarVisible, this, [this](bool) {
            calculateViewsRect();
            if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->resizeToolWidgets();
        }, Qt::QueuedConnection);
    }
}

MeetingVideoManagerEx::~MeetingVideoManagerEx()
{
    unInit();
}

void MeetingVideoManagerEx::log(int level, const QString& text) const
{
    if (m_road.log) m_road.log(level, text);
}

// The active view lives in the panel's record, not here. The result is null before init, after the
// widget is destroyed, or when the stored widget is of another type, so callers test it each time
// and do not keep it.
ShareContainer* MeetingVideoManagerEx::activeView() const
{
    return m_pPrivate ? qobject_cast<ShareContainer*>(m_pPrivate->m_pActiveVideoView.data()) : nullptr;
}

FloatModeView* MeetingVideoManagerEx::floatView() const
{
    return m_pPrivate ? qobject_cast<FloatModeView*>(m_pPrivate->m_pFloatVideoView.data()) : nullptr;
}

QToolButton* MeetingVideoManagerEx::showGalleryButton() const
{
    return m_pPrivate ? qobject_cast<QToolButton*>(m_pPrivate->m_pBtnShowGallery.data()) : nullptr;
}

void MeetingVideoManagerEx::init(QWidget* videoArea, LeftPanelViewPrivate* d)
{
    m_pPrivate = d;
    m_pVideoArea = videoArea;
    // The order of these calls counts. The active view's container is asked for while the video
    // area is the manager's main container; createGalleryViewsContainer then switches that to the
    // dock. Swapped, the active view would be requested with the dock as its main container.
    m_videoContainerManager.setMainContainer(videoArea);
    createFloatVideoWnd();
    createActiveViewVideo(videoArea);
    createGalleryViewsContainer(videoArea);
    createOperateAreaView();
    if (d && !d->m_pBtnShowGallery) {
        auto* button = new QToolButton(videoArea);
        button->setObjectName("toolButtonShowGallery");
        // Checked means the gallery is folded away. The handlers therefore pass the negated state
        // when they need "shown", and showGalleryBtnClicked carries the button's sense, not the
        // gallery's.
        button->setCheckable(true);
        button->setFocusPolicy(Qt::ClickFocus);
        button->hide();
        connect(button, &QToolButton::clicked, this, &MeetingVideoManagerEx::onShowGalleryClicked);
        d->m_pBtnShowGallery = button;
    }
    if (MenuManager* menus = MenuManager::getInstance()) menus->setVideoViewManager(&m_videoContainerManager);
}

void MeetingVideoManagerEx::createFloatVideoWnd(QWidget*)
{
    if (!m_pPrivate) return;
    if (!m_pPrivate->m_pFloatVideoView) {
        // A top-level window without a parent, so it can stay on the screen while the meeting
        // window is hidden. The paging signal is connected only when the window is made, so
        // another call with the window already there does not connect it again.
        auto* view = new FloatModeView(nullptr);
        m_pPrivate->m_pFloatVideoView = view;
        connect(this, &MeetingVideoManagerEx::sgnPageBtnStatus, view, [view] { view->onRezieFloatView(); });
    }
    if (FloatModeView* view = floatView()) {
        view->hide();
        view->m_layoutController = this;
        view->setVideoViewManager(&m_videoContainerManager);
        setFloatVideoWndPos();
    }
}

void MeetingVideoManagerEx::createActiveViewVideo(QWidget* videoArea)
{
    if (!m_pPrivate) return;
    if (!m_pPrivate->m_pActiveVideoView) {
        QPointer<ShareContainer> tile = m_videoContainerManager.getActiveContainer();
        // The video area sees the active view's events before the view does; the dock gets the
        // same filter below.
        if (tile && videoArea) tile->installEventFilter(videoArea);
        m_pPrivate->m_pActiveVideoView = tile.data();
    }
    if (ShareContainer* tile = activeView()) {
        tile->setWindowTitle(tr("Share Render"));
        connect(tile, &ShareContainer::sigVideoPinned, this, [this](bool pinned) {
            log(3, QStringLiteral("[%1]pinned:%2").arg("operator()").arg(int(pinned)));
            // Letting go of a pin sends the view back to whoever resetActiveViewVideo finds: the
            // share being viewed, the active speaker or one of its fallbacks. Setting a pin needs
            // no work here.
            if (!pinned) resetActiveViewVideo();
        });
        // The record toolbar is known only as a widget, so its signal is looked up by name first.
        // A toolbar without it is simply not connected, and no runtime warning is printed.
        if (m_pPrivate->m_pRecordToolbar &&
            m_pPrivate->m_pRecordToolbar->metaObject()->indexOfSignal("videoPinned()") >= 0)
            connect(m_pPrivate->m_pRecordToolbar, SIGNAL(videoPinned()), tile, SLOT(on_btnVideoPin_clicked()));
        if (auto* bottomBar = qobject_cast<ZUVWidget*>(m_pPrivate->m_pBottomBar.data()))
            connect(bottomBar, &ZUVWidget::visibleChanged, tile, &ShareContainer::onNameLabelVisibleChanged);
    }
    setActiveViewVideoVisible(false);
}

void MeetingVideoManagerEx::createGalleryViewsContainer(QWidget* videoArea)
{
    if (!m_pPrivate) return;
    if (!m_pPrivate->m_pVideoDockArea) {
        auto* dock = new VideoDockArea(videoArea);
        if (videoArea) dock->installEventFilter(videoArea);
        m_pPrivate->m_pVideoDockArea = dock;
    }
    VideoDockArea* dock = m_pPrivate->m_pVideoDockArea;
    if (dock) {
        connect(this, &MeetingVideoManagerEx::sgnPageBtnStatus, dock, &VideoDockArea::onPageStatusChanged,
                Qt::UniqueConnection);
        // A first height for the strip until calculateViewsRect gives the real one; the fraction
        // is cut off, so scale 1.25 gives 122. updateSideBarPos reads m_nDockHeight, which later
        // follows the dock's resizes.
        m_nDockHeight = int(m_pPrivate->m_scale * 98);
        dock->setGeometry(0, 0, videoArea ? videoArea->width() : dock->width(), m_nDockHeight);
        dock->m_layoutController = this;
        dock->setVideoLayoutMode(appData()->preferredVideoLayout);
    }
    // New tiles are made inside the dock from here on.
    m_videoContainerManager.setMainContainer(dock);
}

void MeetingVideoManagerEx::createOperateAreaView(QWidget*)
{
    if (!m_pPrivate) return;
    // An existing sync manager is kept, so tool windows and board stay with the one they were
    // wired to. The road may supply its own; otherwise the default one is built with the
    // whiteboard attached to its road.
    if (!m_pPrivate->m_pSyncData)
        m_pPrivate->m_pSyncData = m_road.makeSyncData
                                      ? m_road.makeSyncData()
                                      : std::make_shared<SyncDataMgr>(nullptr, withWhiteboard(makeDefaultSyncDataRoad()));
    // A camera window the panel moved keeps its new layout in the layer list.
    if (ToolPanelHub* panel = ToolPanelHub::getInstance())
        if (ToolPanelEvents* events = panel->events())
            connect(events, &ToolPanelEvents::layoutChanged, this, &MeetingVideoManagerEx::onToolWidgetLayoutChanged,
                    Qt::UniqueConnection);
    // Incoming messages are wired for the concrete SyncDataMgr only. Any other implementation from
    // the road still receives the outgoing calls made through m_pSyncData, but nothing is
    // connected back from it here.
    auto* sync = dynamic_cast<SyncDataMgr*>(m_pPrivate->m_pSyncData.get());
    if (!sync) return;
    // The board's packets go out in the manager's batches.
    connectWhiteboard(sync);
    // The manager lets through tool and layer messages of hosts only.
    connect(sync, &SyncDataMgr::layerAdded, this, [this](const QJsonObject& message, const QVariant& layout) {
        onRecvLayerAdded(message, layerLayoutFromJson(layout.toJsonObject()), true);
    });
    connect(sync, &SyncDataMgr::layerRemoved, this, &MeetingVideoManagerEx::onRecvLayerRemoved);
    connect(sync, &SyncDataMgr::layerStarted, this, &MeetingVideoManagerEx::onRecvLayerStarted);
    // Tool windows go to the tool panel, when the tool host installed one.
    connect(sync, &SyncDataMgr::toolAdded, this, [](const QJsonObject& message, const QVariant& layout) {
        if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onRecvToolAdded(message, layout.toJsonObject());
    });
    connect(sync, &SyncDataMgr::toolRemoved, this, [](const QJsonObject& message) {
        if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onRecvToolRemoved(message);
    });
    connect(sync, &SyncDataMgr::toolDataChanged, this, [](const QJsonObject& message) {
        if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onRecvToolDataChanged(message);
    });
    connect(sync, &SyncDataMgr::layoutChanged, this, [this](const QJsonObject& message, const QVariant& layout) {
        onRecvLayoutChanged(message, layout.toJsonObject());
    });
    // The message comes from the host, so it is marked as not the user's own (which allows the
    // toast) and the button is updated too. The signal after it carries the button's state: an
    // area switched on means unchecked.
    connect(sync, &SyncDataMgr::videoAreaEnabled, this, [this](bool enabled) {
        onRecvVideoAreaEnabled(enabled, false, true);
        if (QUIService* ui = QUIService::getInstance()) emit ui->showGalleryBtnClicked(!enabled);
    });
}

void MeetingVideoManagerEx::unInit()
{
    // The timer stops first: a re-layout that fired later would ask for tiles from a container
    // manager that has already been torn down. For the same reason the layout drops its elements,
    // which refer to tiles, before the tiles themselves go.
    if (m_pReLayoutTimer) m_pReLayoutTimer->stop();
    log(2, QStringLiteral("[%1]").arg("destroyFloatVideoWnd"));
    m_layerList.clear();
    if (m_pCurrLayout) m_pCurrLayout->resetElements();
    setActivePair(QString(), QString());
    m_videoContainers.clear();
    registry()->uninit();
    m_videoContainerManager.uninit();
}

void MeetingVideoManagerEx::reInit()
{
    if (m_pReLayoutTimer) m_pReLayoutTimer->stop();
    // What the board drew during the drop goes to the rejoined meeting, ahead of its stored state.
    if (m_pPrivate && m_pPrivate->m_pSyncData) m_pPrivate->m_pSyncData->holdBoardForRejoin();
    // The rejoin need not tell of the share's end: the hint would stay over the rejoined meeting.
    if (m_messageDialog) m_messageDialog->close();
    // The panel keeps camera windows open when it clears the tool windows, and the pool lets a
    // tile in one live on: the rejoined meeting would find the old window and leave its new tile
    // loose in the area. Ours close without telling the others; the service's list brings them back.
    onResetAllLayerVideos(false, true);
    // Cleared after the windows are closed, never before: onResetAllLayerVideos walks this list to
    // find the windows, and it needs the registry's records as well, which go further down.
    m_layerList.clear();
    if (m_pCurrLayout) m_pCurrLayout->resetElements();
    // The view lets go of the stream the left meeting showed there: kept, it made the rejoined
    // meeting's first spotlight (the same own preview) look like no change, which then neither
    // attached the new record nor told the meeting what the view shows.
    if (ShareContainer* active = activeView()) {
        // The view is detached from the record it was attached to, while that record still exists;
        // registry()->uninit() below ends the registry's hold on it. m_activeRecord is a weak
        // reference, so it may already be empty here.
        if (UserVideoPtr previous = m_activeRecord.toStrongRef()) previous->detachView(renderHandle(active));
        active->setShareVideo(false);
        active->subscribe(QString(), QString());
    }
    m_activeRecord.clear();
    setActivePair(QString(), QString());
    setLockBtnVisible(false);
    m_pinned = false;
    m_screenCastHidden = false;  // the meeting joined again tells its own
    m_videoContainers.clear();
    registry()->uninit();
    m_videoContainerManager.uninit();
}

void MeetingVideoManagerEx::setLockBtnVisible(bool visible)
{
    QWidget* bar = m_pPrivate ? m_pPrivate->m_pRecordToolbar.data() : nullptr;
    // The toolbar is driven by method name and need not have this method; without a toolbar or
    // without the method the call does nothing. The direct connection makes the change take effect
    // before this returns.
    if (bar && bar->metaObject()->indexOfMethod("setLockBtnVisible(bool)") >= 0)
        QMetaObject::invokeMethod(bar, "setLockBtnVisible", Qt::DirectConnection, Q_ARG(bool, visible));
}

void MeetingVideoManagerEx::setVideoLockStatus(bool lockButtonVisible, bool pinned)
{
    // The button and the pin are set apart on purpose: a share that starts calls this with false
    // and true, which holds the view on the share while offering no button to release it.
    setLockBtnVisible(lockButtonVisible);
    m_pinned = pinned;
}

// --- placement ---------------------------------------------------------------------------------

bool MeetingVideoManagerEx::needShowGalleryView() const
{
    // In a meeting (room mode 1) the grid is the gallery, so it shows even when the user folded
    // the strip away in another layout. In all other cases the fold flag decides.
    if (m_road.roomMode() == 1 && appData()->currentVideoLayout == VideoLayoutGrid) return true;
    return m_bIsGalleryViewShown;
}

void MeetingVideoManagerEx::calculateViewsRect()
{
    // Places the dock, the active view, the gallery button and the tool windows' area for the
    // panel's present size, then restores the stacking. It returns without a change until init has
    // made the widgets, and for a panel without width or height, as happens before the first
    // resize. It may be called as often as needed: it reads its input afresh each time.
    if (!m_pVideoArea || !m_pPrivate || !m_pPrivate->m_pVideoDockArea || !activeView()) return;
    const QRect panel = m_pPrivate->m_rect;
    if (panel.width() <= 0 || panel.height() <= 0) return;
    VideoDockArea* dock = m_pPrivate->m_pVideoDockArea;
    ShareContainer* active = activeView();
    const bool teaching = m_road.roomMode() == 2;
    if (teaching) {
        // The class's strip shows while the window is seen and the strip is wanted; a minimised
        // window keeps it, so that it comes back with the window.
        QWidget* main = m_road.mainWindow ? m_road.mainWindow() : appData()->mainWindow();
        const bool seen = main ? main->isVisible() && !main->isHidden() : m_pPrivate->m_bVisible;
        const bool minimised = main && main->isMinimized();
        const bool show = seen && needShowGalleryView();
        dock->setVisible(show || minimised);
        dock->raise();
        log(3, QStringLiteral("[%1],can show dock area:%2.").arg("calculateViewsRect").arg(int(show && !minimised)));
    } else {
        // The active view is taken out of the share's tool window before that window is removed,
        // because Qt deletes a widget's children together with it. Out of class no share window
        // may remain.
        if (active->parentWidget() != m_pVideoArea) active->setParent(m_pVideoArea);
        if (ToolPanelHub::getInstance()) removeToolWidget(QStringLiteral("sharevideo"));
        // The panel may be hidden while its dock is in the float window, as during an own share;
        // dockFloats() keeps the thumbnails visible then. setParent hides a widget, so the
        // visibility is set anew here.
        dock->setVisible(m_pPrivate->m_bVisible || dockFloats());
        dock->raise();
    }
    // With two screens the gallery lives in the other window, so the active view takes the whole
    // panel and the strip geometry, the gallery button and the tool area below are not computed.
    if (m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()) {
        active->setGeometry(panel);
        return;
    }
    videoarea::ViewsInput in;
    in.panel = panel;
    in.scale = m_pPrivate->m_scale;
    in.teaching = teaching;
    in.layout = appData()->currentVideoLayout;
    in.showGallery = needShowGalleryView();
    // The number of records is part of the geometry, so the handlers for arrivals and departures
    // call this again when the count goes from one to more or back to one.
    in.registryCount = registry()->getCount();
    const videoarea::ViewsRect r = videoarea::viewsRect(in);
    if (teaching) resetShareViewLayout(m_road.isViewOtherSharing());
    // In the floating layout the dock belongs to the float window and its geometry is left alone.
    // Otherwise an empty gallery rectangle means there is no room for the strip, or none is
    // wanted, and the dock is hidden.
    if (!r.floating) {
        if (!r.gallery.isNull())
            dock->setGeometry(r.gallery);
        else
            dock->hide();
    }
    // In class the active view shows shares only, and its tool window gives it its place, so just
    // the visibility follows. In a meeting it gets the computed rectangle, and it is hidden when
    // the panel is hidden or that rectangle is empty.
    if (teaching) {
        setActiveViewVideoVisible(m_road.isViewOtherSharing());
    } else {
        m_activeRect = r.active;
        if (m_pPrivate->m_bVisible && !r.active.isEmpty()) {
            active->setGeometry(r.active);
            setActiveViewVideoVisible(true);
        } else {
            setActiveViewVideoVisible(false);
        }
    }
    updateBtnShowGalleryPos();
    const QRect o = calculateOperateAreaGeometry();
    log(3, QStringLiteral("[%1]:gallery view(%2, %3, %4, %5)")
               .arg("calculateViewsRect")
               .arg(r.gallery.left())
               .arg(r.gallery.top())
               .arg(r.gallery.width())
               .arg(r.gallery.height()));
    log(3, QStringLiteral("[%1]:active view(%2, %3, %4, %5)")
               .arg("calculateViewsRect")
               .arg(r.active.left())
               .arg(r.active.top())
               .arg(r.active.width())
               .arg(r.active.height()));
    log(3, QStringLiteral("[%1]:operate view(%2, %3, %4, %5)")
               .arg("calculateViewsRect")
               .arg(o.left())
               .arg(o.top())
               .arg(o.width())
               .arg(o.height()));
    // The bars stay over the videos.
    dock->raise();
    // Showing the active view raised it above everything, so the order is rebuilt from the bottom
    // up: the dock first, then these widgets in turn. The last one raised ends on top, which is
    // the bottom bar; changing the list's order changes which bar covers which.
    for (QWidget* w : {m_pPrivate->m_pRecordToolbar.data(), m_pPrivate->m_pHandBar.data(),
                       m_pPrivate->m_pSideTaskbar.data(), m_pPrivate->m_pBtnShowGallery.data(),
                       m_pPrivate->m_pBottomBar.data()})
        if (w) w->raise();
    // The class host's own share has the share toolbar in place of the bottom bar.
    if (QWidget* bar = m_pPrivate->m_pBottomBar.data()) {
        if (teaching && m_road.isSelfSharing())
            bar->hide();
        else
            MacHelper::bringToolWidgetToTop(bar);  // above native video views too
    }
}

void MeetingVideoManagerEx::resetShareViewLayout(bool inViewSharing)
{
    log(3, QStringLiteral("[%1], in view sharing:%2. ").arg("resetShareViewLayout").arg(int(inViewSharing)));
    ShareContainer* active = activeView();
    // Published for code elsewhere that needs the share's view, and set to null as soon as no
    // other user's share is viewed. It comes before the null test so that a stale pointer is
    // cleared even when the view itself is gone.
    Singleton<AppData>::instance()->otherShareView = inViewSharing ? active : nullptr;
    if (!active) return;
    if (m_road.roomMode() != 2) {
        if (active->parentWidget() != m_pVideoArea) active->setParent(m_pVideoArea);
        if (m_pPrivate) MacHelper::bringWidgetToTop(m_pPrivate->m_pBottomBar.data());
        return;
    }
    // In class the share is a tool window of the meeting area; without the tool host the tile
    // stays in the video area.
    if (inViewSharing) {
        ToolPanelHub* panel = ToolPanelHub::getInstance();
        // Asked before addToolWidget, which reuses or makes the window: afterwards the lookup
        // would succeed either way, and a share window that was already open could not be told
        // from one just opened.
        const bool opened = panel && panel->find(QStringLiteral("sharevideo"), QStringLiteral("share"));
        // Falls back to the video area when there is no tool panel or the panel refuses the
        // window. The tile is visible in both cases.
        if (!panel || !addToolWidget(QStringLiteral("sharevideo"), QStringLiteral("share"), active, nullptr))
            if (active->parentWidget() != m_pVideoArea) active->setParent(m_pVideoArea);
        active->show();
        active->raise();
        // A share window opened while the host has the whiteboard in front opens behind it.
        if (panel && !opened && m_screenCastHidden && panel->find(QStringLiteral("sharevideo"), QStringLiteral("share")))
            panel->onShareToolWidgetMinimized();
    } else {
        // Out of the window first, then the window goes; the other way round the view could be
        // deleted as the window's child.
        if (active->parentWidget() != m_pVideoArea) active->setParent(m_pVideoArea);
        active->hide();
        // The host's whiteboard in front belonged to the share that ends: the next one opens in front
        // until she chooses again, as it does for everyone who saw her choice live.
        if (ToolPanelHub* panel = ToolPanelHub::getInstance(); panel && panel->find(QStringLiteral("sharevideo"), QStringLiteral("share")))
            m_screenCastHidden = false;
        removeToolWidget(QStringLiteral("sharevideo"));
    }
}

void MeetingVideoManagerEx::setGalleryViewStatus(bool shown)
{
    // Two copies of one state: the manager reads its own flag, while AppData's copy is what
    // onMeetingModeChanged takes up again when a class starts. Both have to change together.
    m_bIsGalleryViewShown = shown;
    appData()->videoAreaEnabled = shown;
}

void MeetingVideoManagerEx::updateBtnShowGalleryPos()
{
    QToolButton* button = showGalleryButton();
    if (!button || !m_pPrivate) return;
    const QRect panel = m_pPrivate->m_rect;
    int top = panel.top();
    // With the strip shown the button sits inside its lower edge. QRect::bottom() is the last row
    // inside, hence the added one: a strip from row 0 to 97 and a button 20 high give a top of 78.
    // With the strip folded the button goes to the panel's upper edge.
    if (m_bIsGalleryViewShown && m_pPrivate->m_pVideoDockArea)
        top = m_pPrivate->m_pVideoDockArea->geometry().bottom() + 1 - button->height();
    button->setGeometry(panel.left(), top, panel.width(), button->height());
    const bool dual = m_road.isDualScreenEnabled && m_road.isDualScreenEnabled();
    // The button is offered in class, and in a meeting in the list-on-top layout on a single
    // screen. In the other layouts there is no strip for it to fold.
    button->setVisible((appData()->currentVideoLayout == VideoLayoutListTop && !dual) || m_road.roomMode() == 2);
    if (m_road.roomMode() == 1 && button->isVisible()) MacHelper::bringWidgetToTop(button);
    if (dual) button->setChecked(false);
    button->raise();
}

int MeetingVideoManagerEx::calculateDockHeight() const
{
    if (!m_pPrivate) return 0;
    return videoarea::stripHeight(m_pPrivate->m_rect.width(), m_pPrivate->m_rect.height(), m_pPrivate->m_scale);
}

QRect MeetingVideoManagerEx::calculateOperateAreaGeometry()
{
    if (!m_pPrivate) return QRect();
    QToolButton* button = showGalleryButton();
    // Collapsed means there is a bottom bar and it is folded; a panel without a bar does not count
    // as collapsed.
    const bool collapsed = m_pPrivate->m_pBottomBar && !m_pPrivate->m_bBottomBarExpanded;
    m_operateArea = videoarea::operateArea(m_pPrivate->m_rect, m_pPrivate->m_scale, m_bIsGalleryViewShown,
                                           button ? button->height() : 0, collapsed, appData()->Scale(50));
    // The area is handed to ToolWidget as a whole, not to one window, so windows already open need
    // ToolPanelHub::resizeToolWidgets() afterwards. onUpdateGeometry and onRecvVideoAreaEnabled
    // call the two in that order.
    ToolWidget::updateOperateArea(m_operateArea.x(), m_operateArea.y(), m_operateArea.width(), m_operateArea.height());
    return m_operateArea;
}

// --- paging ------------------------------------------------------------------------------------

namespace {
videoarea::Paging pagingOf(int total, int current, int begin, int end)
{
    videoarea::Paging p;
    p.totalPages = total;
    p.currentPage = current;
    p.beginPos = begin;
    p.endPos = end;
    return p;
}
}  // namespace

void MeetingVideoManagerEx::calculatePageData()
{
    // Without a layout or a page size there is nothing to divide by, and the page numbers keep
    // their last values.
    if (!m_pCurrLayout || m_pCurrLayout->getMaxViewsPerPage() <= 0) return;
    int n = registry()->getCount();
    log(3, QStringLiteral("[%1]:total count:%2.").arg("calculatePageData").arg(n));
    // A class with a stage shows the users on stage, so they alone fill pages: 30 records with 7
    // on stage are paged as 7.
    if (m_road.roomMode() == 2 && m_road.isMeetingStageEnabled && m_road.isMeetingStageEnabled()) {
        n = registry()->getOnStageCount();
        log(3, QStringLiteral("[%1]:on stage count:%2.").arg("calculatePageData").arg(n));
    }
    const int perPage = m_pCurrLayout->getMaxViewsPerPage();
    const bool shareTakesTile = registry()->hasShareVideoView() && registry()->isShareVideoViewShowing();
    videoarea::Paging p = pagingOf(m_nTotalPages, m_nCurrPage, m_nBeginPos, m_nEndPos);
    videoarea::calculatePageData(p, n, perPage, shareTakesTile);
    // Only the page numbers are taken back from the calculation. m_nBeginPos moves in
    // calculateCurrentPageNo or at a reset to the first page, and m_nEndPos comes out of the page
    // fill.
    m_nTotalPages = p.totalPages;
    m_nCurrPage = p.currentPage;
    m_pCurrLayout->setPageCount(m_nTotalPages);
    log(3, QString::asprintf("[%s]:currDisplayMode=%d, nViewsPerPage=%d, nTotalPages=%d.", "calculatePageData",
                             appData()->currentVideoLayout, perPage, m_nTotalPages));
}

// Applies a page move (previous, next or the current page again) and works out the position its
// first tile has in the registry. It does not touch the tiles; showGalleryViewVideo, which the
// paging buttons' move goes through, asks for the re-layout after it.
void MeetingVideoManagerEx::calculateCurrentPageNo(int type)
{
    log(2, QStringLiteral("[%1] in ,nType=%2.").arg("calculateCurrentPageNo").arg(type));
    if (!m_pCurrLayout) return;
    videoarea::Paging p = pagingOf(m_nTotalPages, m_nCurrPage, m_nBeginPos, m_nEndPos);
    videoarea::calculateCurrentPageNo(p, videoarea::PageMove(type), registry()->getCount(),
                                      m_pCurrLayout->getMaxViewsPerPage());
    m_nCurrPage = p.currentPage;
    m_nBeginPos = p.beginPos;
    log(2, QStringLiteral("[%1] in ,curr page:%2,begin pos:%3.").arg("calculateCurrentPageNo").arg(m_nCurrPage).arg(m_nBeginPos));
}

void MeetingVideoManagerEx::updatePageButtonStatus()
{
    // On page 2 of 3 both directions are open; on a single page neither is.
    bool previous = m_nCurrPage > 1, next = m_nCurrPage < m_nTotalPages;
    // The stage pages by who is on it, not by page numbers.
    if (m_road.roomMode() == 2 && m_road.isMeetingStageEnabled && m_road.isMeetingStageEnabled()) {
        previous = registry()->canPageUp(m_nBeginPos);
        // The stage asks whether anybody follows after the last position shown, so m_nEndPos has
        // to be current: onReLayoutUserVideo stores it from the fill plan before it calls this.
        next = registry()->canPageDown(m_nEndPos + 1);
    }
    emit sgnPageBtnStatus(previous, next);
    if (m_pPrivate && m_pPrivate->m_pBottomBar) m_pPrivate->m_pBottomBar->raise();
}

void MeetingVideoManagerEx::showGalleryViewVideo(int type)
{
    log(2, QStringLiteral("[%1] in ,nType=%2.").arg("showGalleryViewVideo").arg(type));
    calculateCurrentPageNo(type);
    resetGalleryVideoLayout();
}

void MeetingVideoManagerEx::onVideoDockAreaResized(const QRect& rect)
{
    log(3, QString::asprintf("[%s]video dock area rect(%d, %d, %d, %d)", "onVideoDockAreaResized", rect.left(),
                             rect.top(), rect.width(), rect.height()));
    // Kept even when no layout is chosen yet, because updateSideBarPos centres the side bar in the
    // space below this height.
    m_nDockHeight = rect.height();
    if (m_pCurrLayout) {
        m_pCurrLayout->onSizeChanged(tileArea(rect, m_pCurrLayout == m_layoutManager.getLayoutByMode(LayoutGrid),
                                              m_pPrivate, m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()));
        // The same tiles stay on the page, so they are only moved, at once and without the
        // re-layout timer; streams are not touched.
        m_pCurrLayout->updateElementsRect();
    }
}

void MeetingVideoManagerEx::updateDPIScale(float scale)
{
    if (!m_pCurrLayout) return;
    // The float and strip layouts stay with the panel's or float window's scale. The grid is left
    // out on two screens, since it then stands in the other window, whose scale may differ.
    for (int mode : {int(LayoutFloat), int(LayoutListOnTop)})
        if (VideoViewLayout* l = m_layoutManager.getLayoutByMode(mode)) l->onDpiChanged(scale);
    if (m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()) return;
    if (VideoViewLayout* grid = m_layoutManager.getLayoutByMode(LayoutGrid)) grid->onDpiChanged(scale);
}

void MeetingVideoManagerEx::setCurrentLayout(int mode)
{
    // The manager may have no layout for the mode, and then m_pCurrLayout is null; the code that
    // uses it tests for that. Tiles attached to the earlier layout are not carried over, so a
    // re-layout has to follow.
    m_pCurrLayout = m_layoutManager.getLayoutByMode(mode);
    // The new layout lays out in the dock as it is now.
    VideoDockArea* dock = m_pPrivate ? m_pPrivate->m_pVideoDockArea.data() : nullptr;
    if (m_pCurrLayout && dock)
        m_pCurrLayout->onSizeChanged(tileArea(QRect(QPoint(0, 0), dock->size()),
                                              m_pCurrLayout == m_layoutManager.getLayoutByMode(LayoutGrid), m_pPrivate,
                                              m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()));
}

void MeetingVideoManagerEx::resetGalleryVideoLayout()
{
    log(3, QString::asprintf("<===========[%s]:in.", "resetGalleryVideoLayout"));
    // Each request starts the 50 ms wait again, so a burst ends in one run: requests at 0, 20 and
    // 40 ms give a single re-layout at about 90 ms. Nothing has moved when this returns; a caller
    // that needs the tiles placed at once calls onReLayoutUserVideo itself.
    m_pReLayoutTimer->stop();
    m_pReLayoutTimer->start();
}

bool MeetingVideoManagerEx::isReLayoutPending() const
{
    return m_pReLayoutTimer->isActive();
}

QList<VideoContainer*> MeetingVideoManagerEx::videoContainers() const
{
    // A copy holding the tiles that still exist. Tiles can be destroyed from outside, which leaves
    // empty pointers in m_videoContainers until the next re-layout sweeps them out.
    QList<VideoContainer*> out;
    for (const QPointer<VideoContainer>& tile : m_videoContainers)
        if (tile) out << tile.data();
    return out;
}

VideoContainer* MeetingVideoManagerEx::findVideoContainer(const QString& userId, const QString& streamId) const
{
    // Ids are compared with sameId and not with ==, and both the user and the stream have to
    // match, because one user may show several cameras. The search covers gallery tiles and tiles
    // in camera windows alike.
    for (const QPointer<VideoContainer>& tile : m_videoContainers)
        if (tile && sameId(tile->userId(), userId) && sameId(tile->deviceId(), streamId)) return tile.data();
    return nullptr;
}

VideoContainer* MeetingVideoManagerEx::findVideoContainer(int) const
{
    // The int only selects this overload. It finds a tile that shows nobody and does not sit in a
    // camera window, which can be reused without taking a stream away from anyone.
    for (const QPointer<VideoContainer>& tile : m_videoContainers)
        if (tile && !tile->m_bLayered && tile->userId().isEmpty()) return tile.data();
    return nullptr;
}

// --- gallery re-layout -------------------------------------------------------------------------

void MeetingVideoManagerEx::onReLayoutUserVideo()
{
    // Fills the current page in steps: correct the paging, describe the registry for planPageFill,
    // match the plan's entries to the tiles at hand, and give back what is left over. Tiles
    // already showing a wanted stream keep it. Outside a meeting the tiles stay as they are and
    // only the count of shown views is zero.
    log(3, QString::asprintf("<===========[%s]:in.", "onReLayoutUserVideo"));
    // A run now answers the requests still waiting.
    m_pReLayoutTimer->stop();
    m_nViewsInPage = 0;
    if (!m_road.isInMeeting || !m_road.isInMeeting()) return;
    calculatePageData();
    if (!m_pCurrLayout) return;
    m_pCurrLayout->resetElements();
    const int perPage = m_pCurrLayout->getMaxViewsPerPage();
    const int total = registry()->getCount();
    const bool teaching = m_road.roomMode() == 2;
    const bool classFloat = teaching && m_pCurrLayout == m_layoutManager.getLayoutByMode(LayoutFloat);
    // A class's float layout has no camera windows: they close here without a message to the
    // others. The records keep their in-layer flag and the layer list keeps its entries, so the
    // windows can be opened again later.
    if (classFloat) onResetAllLayerVideos(false, false);
    log(3, QString::asprintf("[%s]:nCurrentPage=%d.", "onReLayoutUserVideo", m_nCurrPage));

    const bool viewingShare = m_road.isViewOtherSharing();
    const bool shareShown = registry()->isShareVideoViewShowing();
    log(2, QStringLiteral("[%1],view sharing:%2, is share view showing:%3, curr page:%4.")
               .arg("onReLayoutUserVideo")
               .arg(int(viewingShare))
               .arg(int(shareShown))
               .arg(m_nCurrPage));
    if (teaching && m_road.isMeetingStageEnabled && m_road.isMeetingStageEnabled()) {
        // People who left may have emptied the shown page. The stage steps back a page when the
        // registry says nothing more is shown from here. Without a stage the position is corrected
        // only when it lies past the end, for example position 18 with 10 videos left.
        if (registry()->isLastVideoView(m_nBeginPos)) calculateCurrentPageNo(GALLERY_PREV_PAGE);
    } else if (m_nBeginPos > total) {
        calculateCurrentPageNo(GALLERY_CURRENT_PAGE);
    }

    // What the page shows; the tiles follow below.
    FillInput in;
    QList<UserVideoPtr> videos;
    for (int i = 0; i < total; ++i) {
        UserVideoPtr v = registry()->getByIndex(i);
        // Appended even when null, together with the entry for planPageFill, so that both lists
        // have the same indexes: a plan entry's index is used to pick its video from this list.
        // Skipping a null record here would shift every later video to the wrong tile. The list
        // also holds the records alive during the run.
        videos << v;
        FillVideo f;
        if (v) {
            f.uid = v->m_uid;
            f.stream = v->m_did;
            f.onStage = v->m_bOnStage;
            f.inLayer = v->m_bInLayer;
            // The plan has to know whether a video marked as in the layer really has a tile, and
            // whether that tile sits in a window. A mark without such a window is what calls for
            // opening the windows again.
            if (VideoContainer* tile = f.inLayer ? findVideoContainer(f.uid, f.stream) : nullptr) {
                f.layerTileAlive = true;
                f.layerTileInLayer = tile->m_bLayered;
            }
        } else {
            f.onStage = false;
        }
        in.registry << f;
    }
    const UserVideoPtr share = registry()->shareVideo();
    in.hasShare = share != nullptr;
    if (share) in.share = FillVideo{share->m_uid, share->m_did, share->m_bOnStage};
    in.viewingShare = viewingShare;
    in.shareShown = shareShown;
    in.teaching = teaching;
    in.classFloat = classFloat;
    in.perPage = perPage;
    in.beginPos = m_nBeginPos;
    const FillPlan plan = planPageFill(in, m_nEndPos);
    // Stored before updatePageButtonStatus at the end, which on a stage asks about the position
    // after this one.
    m_nEndPos = plan.endPos;

    // Tiles keep the video they show when the page still shows it: our render element lets go of
    // a stream at once, so freeing every tile first would drop and ask again for every stream.
    QList<VideoContainer*> held;
    for (VideoContainer* tile : videoContainers()) {
        if (!tile->m_bLayered) {
            held << tile;
            continue;
        }
        // A camera window keeps its stream; its marks follow the user's state now.
        tile->resubscribe();
        tile->updateToolsVisible();
    }
    QList<VideoContainer*> claimed(plan.entries.size(), nullptr);
    // A negative index stands for the share, which is kept apart from the indexed videos.
    auto videoOf = [&](const FillSlot& slot) { return slot.index < 0 ? share : videos.value(slot.index); };
    // First pass: each entry claims the tile that already shows its stream, before any other tile
    // is handed out. If the page was A, B, C, and A leaves while D moves up, B and C keep their
    // tiles and D gets A's. In a single pass B could take A's tile, and its stream would be
    // dropped and requested again.
    for (int k = 0; k < plan.entries.size(); ++k) {
        const UserVideoPtr v = videoOf(plan.entries[k]);
        if (!v || plan.entries[k].kind == FillSlot::Layered) continue;
        for (VideoContainer* tile : held)
            if (tile->userId() == v->m_uid && tile->deviceId() == v->m_did) {
                claimed[k] = tile;
                held.removeOne(tile);
                break;
            }
    }
    for (int k = 0; k < plan.entries.size(); ++k) {
        const FillSlot& slot = plan.entries[k];
        const UserVideoPtr v = videoOf(slot);
        if (!v) continue;
        // A video shown in its own window takes no gallery tile but is still counted as a view of
        // this page.
        if (slot.kind == FillSlot::Layered) {
            v->setVisible(0, true);
            ++m_nViewsInPage;
            continue;
        }
        if (v->m_bInLayer) v->setVisible(0, true);
        VideoContainer* tile = claimed[k];
        // A tile that shows nobody goes before one that still shows a video off the page.
        if (VideoContainer* free = tile ? nullptr : findVideoContainer(0); free && held.removeOne(free)) tile = free;
        // The order of preference is the claimed tile, an empty one, one whose video left the
        // page, and a new one from the container manager. When the manager gives none, this entry
        // is skipped and the rest of the page goes on.
        if (!tile && !held.isEmpty()) tile = held.takeFirst();
        if (!tile) {
            tile = m_videoContainerManager.getNormalContainer();
            if (!tile) continue;
            m_videoContainers << tile;
        }
        tile->subscribe(v);
        // Only entries the plan marks Attach get a place in the layout. The others keep a
        // subscribed tile without an element.
        if (slot.kind == FillSlot::Attach) m_pCurrLayout->attachViewToElement(v->m_uid, tile, v->m_did);
        ++m_nViewsInPage;
    }
    // What the page no longer needs goes back to the pool.
    for (VideoContainer* tile : held) {
        log(2, QStringLiteral("[%1]:wid:%2,user id:%3").arg("onReLayoutUserVideo").arg(tile->viewId()).arg(tile->userId()));
        // The stream is let go before the tile returns to the pool, so that the next user of the
        // tile does not find the old video in it.
        tile->detachVideo();
        m_videoContainerManager.pushContainer(tile);
        tile->setViewVisible(false);
    }
    // Removes the returned tiles and, with them, the empty pointers of tiles destroyed elsewhere.
    m_videoContainers.removeIf([&held](const QPointer<VideoContainer>& t) { return !t || held.contains(t.data()); });
    // The windows open before the tiles are shown and measured, so that a video that moves into
    // its window is no longer treated as a gallery tile by the steps below.
    if (plan.needReLayer) onReLayerAllVideoViews();
    for (VideoContainer* tile : videoContainers()) tile->setViewVisible(true);
    m_pCurrLayout->updateElementsRect();
    updatePageButtonStatus();
    if (QToolButton* button = showGalleryButton()) button->raise();
}

void MeetingVideoManagerEx::onReLayerAllVideoViews()
{
    // Opens a window for each entry of the layer list whose tile is not in one yet. It can run
    // repeatedly: a tile already layered is passed over. Entries of participants who are not here
    // are skipped but stay in the list, and checkUserInLayer opens their windows when they arrive.
    if (m_road.roomMode() != 2) return;
    for (const LayerView& entry : m_layerList.items()) {
        VideoContainer* tile = findVideoContainer(entry.uid, entry.deviceId);
        UserVideoPtr video = registry()->getByDeviceId(entry.uid, entry.deviceId);
        if (video)
            video->m_bInLayer = true;
        else
            log(3, QStringLiteral("[%1],pUserVideo not found, is null.").arg("onReLayerAllVideoViews"));
        if (!tile) {
            log(3, QStringLiteral("[%1],VideoContainerWnd not found uid:[%2], ctrlid:[%3].")
                       .arg("onReLayerAllVideoViews", entry.uid, entry.widgetId));
            // Without a record there is no stream to put into a new tile. A tile that already
            // exists is used even then.
            if (!video) continue;
            tile = m_videoContainerManager.getNormalContainer();
            if (!tile) continue;
            tile->subscribe(video);
            m_videoContainers << tile;
        }
        if (tile->m_bLayered) continue;
        ToolWidget* window = openCameraWindow(tile, video, entry.widgetId, nullptr);
        if (!window) continue;
        if (IToolPlugin* plugin = window->toolPlugin()) {
            bool number = false;
            // The device id travels twice, as a number and as text: "2" gives no 2 and did "2",
            // while an id that is not a number gives no 0 and is found by did alone.
            const int no = entry.deviceId.toInt(&number);
            plugin->recvData(window->centerWidget(),
                             QJsonObject{{"no", number ? no : 0}, {"uid", entry.uid}, {"did", entry.deviceId}});
        }
        window->setLayoutEx(layerLayoutToJson(entry.layout));
        // The class host may move camera windows, but not while they stand in the grid, where each
        // has its computed cell. A road without layerType counts as not in the grid.
        window->setMovable(m_road.isMeHost() && (!m_road.layerType || m_road.layerType() != QLatin1String("grid")));
    }
}

void MeetingVideoManagerEx::updateViewLayerStatus(bool on, VideoContainer* tile)
{
    // Callers pass the result of a cast of a window's centre widget, which may be null.
    if (!tile) return;
    tile->setLayerStatus(on);
    // On the way into a window the tile goes to the video area first, and the tool panel then
    // takes it as the window's content. On the way back it goes to the dock, hidden; the next
    // re-layout gives it a video and shows it, so callers ask for one afterwards.
    QWidget* parent = on ? m_pVideoArea.data() : (m_pPrivate ? m_pPrivate->m_pVideoDockArea.data() : nullptr);
    if (tile->parentWidget() != parent) tile->setParent(parent);
    tile->setViewVisible(on);
    // In a camera window the window is what moves; back in the strip the class host drags it again.
    tile->setCanDrag(!on && m_road.roomMode() == 2 && m_road.isMeHost());
}

ToolWidget* MeetingVideoManagerEx::openCameraWindow(VideoContainer* tile, const UserVideoPtr& video,
                                                    const QString& widgetId, const QPoint* pos)
{
    ToolWidget* window = nullptr;
    // Without a tool panel no window can take the tile: it is not moved at all.
    if (ToolPanelHub::getInstance() && m_pPrivate) {
        // The tile changes its state and parent before the panel builds the window around it. If
        // the panel then refuses, the same function undoes both, so the tile is back in the dock
        // and not left loose in the video area.
        updateViewLayerStatus(true, tile);
        window = addToolWidget(widgetId, QStringLiteral("camera"), tile, pos);
        if (!window) updateViewLayerStatus(false, tile);
    }
    // Out of the gallery the video would be seen nowhere; the layer entry stays for a later try.
    if (!window && video) video->m_bInLayer = false;
    return window;
}

ToolWidget* MeetingVideoManagerEx::addToolWidget(const QString& widgetId, const QString& pluginId, QWidget* content,
                                                 const QPoint* pos)
{
    log(3, QStringLiteral("[%1], widgetId:%2, pluginId.h:%3. ").arg("addToolWidget", widgetId, pluginId));
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    if (!m_pPrivate || !panel) return nullptr;
    ToolWidget* window = panel->find(widgetId, pluginId);
    // An existing window with the same id and plugin is reused: `content` and `pos` then have no
    // effect, and the window keeps what it shows. Null comes back when there is no panel or the
    // panel declines.
    if (window) {
        log(3, QStringLiteral("[%1] toolWidget alreay exist.").arg("addToolWidget"));
    } else {
        window = panel->create(widgetId, pluginId, content, pos, QJsonObject());
        if (!window) {
            log(3, QStringLiteral("[%1] create widget failed, toolWidget is null.").arg("addToolWidget"));
            return nullptr;
        }
    }
    window->updateView();
    return window;
}

void MeetingVideoManagerEx::removeToolWidget(const QString& widgetId)
{
    log(3, QStringLiteral("[%1], widgetId:%2. ").arg("removeToolWidget", widgetId));
    // The layer entry goes first, so that the count tested below no longer includes this window.
    // For the id "sharevideo" there is normally no entry, and the call then matches nothing.
    m_layerList.removeLayerItemById(widgetId);
    const bool share = widgetId == QLatin1String("sharevideo");
    if (ToolPanelHub* panel = ToolPanelHub::getInstance(); panel && m_pPrivate)
        panel->removeToolWidget(widgetId, !share, false, QStringLiteral("camera"));
    // The removal of a camera window is announced to the others, that of the share window is not.
    // When the last camera window goes, the layer returns to free placement, so the next window
    // does not start under the grid's rules.
    if (!share && m_layerList.getLayerItemCount() == 0) syncVideoLayerType(QStringLiteral("custom"));
}

void MeetingVideoManagerEx::setVideoVidewLayer(bool layered, const QString& uid, const QString& deviceId,
                                               const QString& layerType, QPoint offset)
{
    log(3, QStringLiteral("[%1], userid:%2, deviceid:%3, layerType:%4.").arg("setVideoVidewLayer", uid, deviceId, layerType));
    const QString currentType = m_road.layerType ? m_road.layerType() : appData()->videoLayerType();
    // No free placement while the windows stand in the grid.
    if (layerType == QLatin1String("custom") && currentType == QLatin1String("grid")) return;
    UserVideoPtr video = registry()->getByDeviceId(uid, deviceId);
    VideoContainer* tile = findVideoContainer(uid, deviceId);
    if (!video || !tile) return;
    // A tile without a device id stands for camera "0". The widget id is built from the user and
    // this device id, and the same pair yields the same id when the window is searched for or
    // closed.
    const QString device = tile->deviceId().isEmpty() ? QStringLiteral("0") : tile->deviceId();
    const QString widgetId = layerWidgetId(uid, device);
    if (layered) {
        bool notify = false;
        // The layer list decides whether one more window fits, with the time as part of that
        // decision. It also says through `notify` whether the user should be told, so a continuing
        // drag need not produce a toast each time. The refused tile drops its layered state again.
        if (!m_layerList.acceptLocal(m_road.now ? m_road.now() : QDateTime::currentMSecsSinceEpoch(), notify)) {
            tile->setLayerStatus(false);
            if (notify)
                if (ToastManager* toasts = ToastManager::getInstance())
                    toasts->showToast(0, tr("The view number can't be more than 6"), QPoint(), Qt::AlignBottom);
            return;
        }
        video->m_bInLayer = true;
        // The type is announced before the window opens, in two cases: a change from free
        // placement to the grid, and the first window of an empty layer.
        if ((currentType == QLatin1String("custom") && layerType == QLatin1String("grid")) ||
            m_layerList.getLayerItemCount() == 0)
            syncVideoLayerType(layerType);
        // The window appears so that the grabbed point stays under the cursor: with the cursor at
        // (500, 300) and the tile grabbed at (40, 20), the window's corner goes to (460, 280).
        const QPoint pos = (m_road.cursorInContent ? m_road.cursorInContent() : QPoint()) - offset;
        ToolWidget* window = openCameraWindow(tile, video, widgetId, &pos);
        // openCameraWindow has already put the tile back and cleared the mark; the re-layout shows
        // the video in the gallery again.
        if (!window) {
            resetGalleryVideoLayout();
            return;
        }
        bool number = false;
        const int no = device.toInt(&number);
        const QJsonObject shown{{"no", number ? no : 0}, {"uid", uid}, {"did", device}};
        if (IToolPlugin* plugin = window->toolPlugin()) {
            plugin->recvData(window->centerWidget(), shown);
            window->setMovable(layerType != QLatin1String("grid"));
            window->setVisible(true);
        } else {
            // The others find the video by these keys in the window's "add" message.
            window->setWindowData(shown);
        }
        // Entered only once the window exists, with the layout the panel really gave it, and
        // before the window is announced. A refused window thus leaves no entry that counts
        // towards the limit.
        m_layerList.insertLayerItem(LayerView(widgetId, device, uid, layerLayoutFromJson(window->layout())));
        // The panel's listeners announce the new window to the others.
        if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->notifyCreated(window);
        // The drag that took the tile out goes on with its window, held where the tile was grabbed.
        if (auto* frame = dynamic_cast<QWidget*>(window)) {
            // The event may live on the stack because sendEvent delivers it before returning; a
            // posted event would have to be on the heap. The button state says "left button held",
            // which the window needs to treat the following moves as a drag.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(offset), QPointF(frame->mapToGlobal(offset)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
            QCoreApplication::sendEvent(frame, &press);
        }
    } else {
        // The tile leaves the window before removeToolWidget closes it, so it cannot go down with
        // the window.
        updateViewLayerStatus(false, tile);
        video->m_bInLayer = false;
        removeToolWidget(widgetId);
    }
    resetGalleryVideoLayout();
    // In the grid every window's cell depends on how many there are, so adding or removing one
    // places all of them again.
    if (layerType == QLatin1String("grid")) updateToolWidgetsLayout();
    if (m_pPrivate && m_pPrivate->m_pRecordToolbar) m_pPrivate->m_pRecordToolbar->raise();
}
void MeetingVideoManagerEx::updatesize()
{
    if (!m_pVideoArea || !m_pPrivate) return;
    const QRect panel = m_pPrivate->m_rect;
    // An empty QRect has its right edge left of its left edge: a default one spans 0 to -1. Such a
    // panel has not been laid out yet.
    if (panel.right() < panel.left() || panel.bottom() < panel.top()) return;
    calculateViewsRect();
    // With two screens calculateViewsRect already gave the active view the whole panel, and the
    // bars and side bar are not placed by this path.
    if (m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()) return;
    updateSideBarPos();
    for (QWidget* w : {m_pPrivate->m_pBottomBar.data(), m_pPrivate->m_pRecordToolbar.data(),
                       m_pPrivate->m_pBtnShowGallery.data(), m_pPrivate->m_pHandBar.data(),
                       m_pPrivate->m_pSideTaskbar.data()})
        if (w) w->raise();
}

void MeetingVideoManagerEx::onUpdateGeometry()
{
    log(3, QStringLiteral("[%1] ptTLParent.x:%2, ptTLParent.y:%3. ").arg("onUpdateGeometry").arg(0).arg(0));
    if (m_pVideoArea)
        log(3, QStringLiteral("[%1] sizeParent.w:%2, sizeParent.h:%3. ")
                   .arg("onUpdateGeometry")
                   .arg(m_pVideoArea->width())
                   .arg(m_pVideoArea->height()));
    // The views come first: on a single screen this computes the area for tool windows anew, and
    // resizeToolWidgets then fits them into it.
    updatesize();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->resizeToolWidgets();
}

void MeetingVideoManagerEx::onUpdateVisible(bool visible)
{
    if (!m_pPrivate) return;
    // The operate area, the whiteboard with it, shows only in class.
    const bool operate = m_road.roomMode() == 2 && visible;
    log(3, QStringLiteral("[%1], new bOAVisible:%2.").arg("onUpdateVisible").arg(int(operate)));
    if (auto* board = qobject_cast<QBrushHelper*>(m_pPrivate->m_pBrushHelper.data())) {
        board->setVisible(operate);
        if (operate) board->refloatWidgets();
        log(3, QStringLiteral("[%1], set brush visible:%2.").arg("onUpdateVisible").arg(int(operate)));
    }
    if (m_road.roomMode() == 2)
        if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->setToolWidgetsVisible(visible);
    QWidget* main = m_road.mainWindow ? m_road.mainWindow() : appData()->mainWindow();
    // Delayed a little so that the side bar is placed after the visibility changes of this call
    // have been processed. With `this` as context the timer is dropped if the manager is destroyed
    // in the meantime.
    if (!main || !main->isHidden()) QTimer::singleShot(10, this, [this] { updateSideBarPos(); });
    // The panel's own hiding takes the active view with it; a meeting's operate area does not.
    if (!visible) {
        if (m_pPrivate->m_bVisible) return;
        setActiveViewVideoVisible(false);
        if (QToolButton* b = showGalleryButton()) b->hide();
        return;
    }
    calculateViewsRect();
}

void MeetingVideoManagerEx::onShowGalleryClicked(bool checked)
{
    log(2, QStringLiteral("[BtnShowGalleryView::click],checked:%1").arg(int(checked)));
    if (m_road.roomMode() == 2) {
        // In class the host's choice goes to everybody.
        onRecvVideoAreaEnabled(!checked, true, false);
    } else {
        // In a meeting the fold is a local matter. The layout is applied again with the same mode,
        // which keeps the page and the spotlight and only recomputes the rectangles.
        setGalleryViewStatus(!checked);
        onVideoLayoutChanged(appData()->currentVideoLayout);
    }
    if (QUIService* ui = QUIService::getInstance()) emit ui->showGalleryBtnClicked(checked);
    SensorsDataInMeeting::addEventValue("com_meeting_change_video_list_status", "", "status", checked ? 0 : 1);
}

// --- the active view ---------------------------------------------------------------------------

void MeetingVideoManagerEx::setActiveViewVideoVisible(bool visible)
{
    log(2, QStringLiteral("[%1]visible:%2").arg("setActiveViewVideoVisible").arg(int(visible)));
    if (ShareContainer* active = activeView()) {
        // Showing also raises the view above its siblings, so a caller that shows it has to bring
        // the dock and the bars to the front again, as calculateViewsRect does. Hiding leaves the
        // order alone.
        active->setVisible(visible);
        if (visible) active->raise();
    }
}

void MeetingVideoManagerEx::startPreviewVideo()
{
    const auto me = m_road.myself ? m_road.myself() : std::nullopt;
    // Before the conference knows the local user there is nothing to preview. The record is made
    // before the spotlight, which looks it up to learn whether the camera is on.
    if (!me) return;
    registry()->onUserJoined(me->first, me->second);
    spotlightVideo(false, me->first, QStringLiteral("0"), false);
}

void MeetingVideoManagerEx::setActivePair(const QString& userId, const QString& streamId)
{
    m_activeUid = userId;
    m_activeSid = streamId;
    // The tiles read it: the spotlighted stream chooses no stream type and may subscribe unseen.
    AppData* data = Singleton<AppData>::instance();
    data->spotlightUserId = userId;
    data->spotlightStreamId = streamId;
}

void MeetingVideoManagerEx::spotlightVideo(bool, const QString& userId, const QString& streamId, bool byClick)
{
    // Read at the start, for the decision at the end on whether a recording's main speaker
    // follows. The first, unnamed parameter has no effect.
    const bool pinned = m_pinned;
    log(2, QStringLiteral("[%1] in ,uid:%2, streamid:%3, has pinned:%4, by click:%5.")
               .arg("spotlightVideo", userId, streamId)
               .arg(int(pinned))
               .arg(int(byClick)));
    ShareContainer* active = activeView();
    if (!active) {
        log(2, QStringLiteral("[%1] active view is not exist.").arg("spotlightVideo"));
        return;
    }
    const QString curUid = active->userId(), curSid = active->deviceId();
    // The same stream again ends here, before the notice and the recording are told. A caller that
    // needs the view attached anew must first empty it, as reInit does.
    if (curUid == userId && curSid == streamId) {
        log(2, QStringLiteral("[%1] no changed and return, uid:%2, streamid:%3.").arg("spotlightVideo", userId, streamId));
        return;
    }
    UserVideoPtr next = registry()->getByDeviceId(userId, streamId);
    // The record says whether the stream is a share; without a record, as right after a share's
    // start, the conference is asked.
    const bool isShare = next ? next->m_bIsShare : (m_road.isSharingStream && m_road.isSharingStream(userId, streamId));
    active->setShareVideo(isShare);
    // The view shows the camera or the avatar as the stream's record says; a stream without one
    // shows the avatar until its video status comes.
    active->setVideoOff(next ? next->m_bVideoOff : true);
    const quint64 viewId = renderHandle(active);
    // The stream the active view leaves lets go of it, pinned or not: otherwise it stays
    // subscribed for a view that no longer shows it. It is the record the view was attached to,
    // not one looked up by the ids the view shows: a placeholder that took its camera, or a camera
    // that went back to the placeholder, changed its stream id under the view.
    if (UserVideoPtr previous = m_activeRecord.toStrongRef(); previous && previous != next)
        previous->detachView(viewId);
    if (next) next->attachView(viewId);
    // A weak reference: the view does not keep the record of a departed user alive, and the next
    // use finds it empty instead.
    m_activeRecord = next;
    active->subscribe(userId, streamId);
    setActivePair(userId, streamId);
    if (m_road.spotlightNotice) m_road.spotlightNotice(userId, streamId);
    // While the view is pinned, a change that was not a click leaves the recording's main speaker
    // as it was. A click on a tile changes it even when pinned.
    if ((!pinned || byClick) && m_road.mainSpeakerChanged) m_road.mainSpeakerChanged(userId);
}

void MeetingVideoManagerEx::resetActiveViewVideo()
{
    log(3, QStringLiteral("[%1]:in, share status=%2.").arg("resetActiveViewVideo").arg(m_road.sharingStatus()));
    // The pin is released whatever follows, also during an own share, where the view is otherwise
    // left alone. From here on speaker changes reach the view again.
    setVideoLockStatus(false, false);
    QString uid = m_road.activeSpeaker ? m_road.activeSpeaker() : QString();
    QString sid = QStringLiteral("0");
    // The first that applies wins: another user's share; nothing to do during an own share; nobody
    // in class; the active speaker; the stream shown now if its record still exists; the first
    // record; and last the ids already shown, which spotlightVideo treats as no change.
    if (m_road.isViewOtherSharing()) {
        uid = m_road.shareHostUserId();
        if (const auto track = m_road.screenTrackOf(uid)) sid = *track;
        if (registry()->isShareVideoViewShowing()) {
            // The share returns to the large view, so its gallery tile has to go, or it would be
            // shown in both places.
            registry()->showShareVideoInGallery(false);
            resetGalleryVideoLayout();
        }
    } else if (m_road.isSelfSharing()) {
        return;
    } else if (m_road.roomMode() == 2) {
        uid = QString();
        sid = QString();
    } else if (UserVideoPtr speaker = registry()->getByUserId(uid)) {
        sid = speaker->m_did;
    } else if (UserVideoPtr current = activeView() ? registry()->getByDeviceId(activeView()->userId(), activeView()->deviceId()) : UserVideoPtr()) {
        log(2, QStringLiteral("[%1]:has no speaker.").arg("resetActiveViewVideo"));
        uid = current->m_uid;
        sid = current->m_did;
    } else if (UserVideoPtr first = registry()->getByIndex(0)) {
        log(2, QStringLiteral("[%1]:user offline, use first value.").arg("resetActiveViewVideo"));
        uid = first->m_uid;
        sid = first->m_did;
    } else if (activeView()) {
        uid = activeView()->userId();
        sid = activeView()->deviceId();
    }
    spotlightVideo(false, uid, sid, false);
    log(3, QStringLiteral("[%1]:out,uid:%2,devid:%3.").arg("resetActiveViewVideo", uid, sid));
}

void MeetingVideoManagerEx::onTileClicked(const QString& userId, const QString& streamId, bool isShare)
{
    log(3, QStringLiteral("[MeetingVideoManager::connectVideoViewEvent]single clicked, userid:%1, streamid:%2, is share:%3")
               .arg(userId, streamId)
               .arg(int(isShare)));
    if (m_road.roomMode() == 2) return;
    QWidget* main = appData()->mainWindow();
    // Clicks also come from the float window's thumbnails while the meeting window is hidden, as
    // during an own share; they change nothing then. Without a main window the click is accepted.
    if (main && !main->isVisible()) return;
    const int mode = appData()->currentVideoLayout;
    const bool dual = m_road.isDualScreenEnabled && m_road.isDualScreenEnabled();
    // A single-screen grid has no large view to put the stream in, so a click there does not
    // spotlight or pin.
    if (mode == VideoLayoutListTop || mode == VideoLayoutListRight || mode == VideoLayoutFloating || dual) {
        spotlightVideo(false, userId, streamId, true);
        // The pin is set after spotlightVideo, which reads the earlier one. A share offers no lock
        // button, though it holds the view as well.
        setLockBtnVisible(!isShare);
        m_pinned = true;
        SensorsDataInMeeting::addEventValue("com_meeting_change_voice_stimulation_pinned_status", "", "status", 1);
    }
    // During a share a participant's tile brings the share into the gallery, the share's own tile
    // takes it out again: the two trade places with the active view.
    if (m_road.isMeetingInSharing && m_road.isMeetingInSharing() && (!registry()->isShareVideoViewShowing() || isShare)) {
        registry()->showShareVideoInGallery(!isShare);
        calculatePageData();
        resetGalleryVideoLayout();
    }
}

void MeetingVideoManagerEx::onUserAudioStatusChange(const QString& userId, bool muted)
{
    if (ShareContainer* active = activeView()) active->onUserAudioStatusChange(userId, muted, false, false);
}

void MeetingVideoManagerEx::onUserVideoStatusChange(const QString& userId, const QString& deviceId, bool videoOff)
{
    // Only the stream it shows: another camera of the same user changes nothing here.
    ShareContainer* active = activeView();
    if (active && sameId(active->userId(), userId) && sameId(active->deviceId(), deviceId))
        active->onUserVideoStatusChange(userId, deviceId, videoOff);
}

void MeetingVideoManagerEx::onActiveVideoUserChanged(const QString& userId)
{
    log(3, QStringLiteral("[%1] in ,uid=%2.").arg("onActiveVideoUserChanged", userId));
    // The pin lives here, not in the conference manager's lock, so it is here that it holds the view.
    if (m_pinned || m_road.isViewOtherSharing()) return;
    // A speaker without a record has no stream to show, so the view keeps the present one until
    // another speaker is reported.
    if (UserVideoPtr v = registry()->getByUserId(userId)) spotlightVideo(false, userId, v->m_did, false);
}

// --- float window ------------------------------------------------------------------------------

void MeetingVideoManagerEx::setFloatVideoMode(bool enter)
{
    FloatModeView* view = floatView();
    if (!view) return;
    QWidget* dock = m_pPrivate->m_pVideoDockArea;
    if (enter) {
        // The float window's thumbnails page up and down, whatever the dock's last layout.
        if (auto* area = qobject_cast<VideoDockArea*>(dock)) area->setVerticalMode(true);
        // The dock itself moves into the float window, tiles included; there is no second set of
        // thumbnails.
        view->enterMode(dock);
        // It shows the page's tiles there, even when the meeting window hid it (our own share
        // hides that window).
        if (dock) dock->show();
        view->show();
        view->raise();
        // The float window can stand on a screen with another scale than the meeting window, so
        // the layouts take the scale of the screen it is on.
        updateDPIScale(appData()->GetDPIScale(view));
    } else {
        // Out of float mode the window has nothing to show.
        const bool wasFloating = view->inFloatMode();
        view->leaveMode(dock);
        if (wasFloating) view->hide();
        // Back to the main window's scale as the panel last heard it.
        updateDPIScale(m_pPrivate->m_scale);
    }
}

bool MeetingVideoManagerEx::dockFloats() const
{
    FloatModeView* view = floatView();
    QWidget* dock = m_pPrivate ? m_pPrivate->m_pVideoDockArea.data() : nullptr;
    // Float mode alone is not enough: the dock must really be inside the window, since it is moved
    // elsewhere when the layout or the screens change.
    return view && dock && view->inFloatMode() && dock->window() == view;
}

void MeetingVideoManagerEx::setFloatVideoWndVisible(bool visible)
{
    if (FloatModeView* view = floatView()) {
        view->setVisible(visible);
        view->raise();
    }
}

void MeetingVideoManagerEx::setFloatVideoWndPos()
{
    FloatModeView* view = floatView();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!view || !screen) return;
    // Near the upper right corner of the primary screen: 1920 wide with a window of 240 gives x
    // 1670 and y 60.
    view->move(screen->geometry().width() - view->width() - 10, 60);
}

// --- meeting, layout and share events ----------------------------------------------------------

void MeetingVideoManagerEx::onMeetingStarted()
{
    // The order matters: the page size is set before the layout is used, and the own preview gives
    // the registry its first record before the views are computed from the record count.
    if (m_road.floatPerPage) m_layoutManager.SetMaxViewsPerPage(LayoutFloat, m_road.floatPerPage());
    startPreviewVideo();
    // The float window stands over every window only in float layout; a meeting starts out of it
    // (a first layout of float enters it below). The display mode says only that this client,
    // not the 3-D one, shows the meeting, which it always does here.
    setFloatVideoMode(false);
    setFloatVideoWndVisible(false);
    setActiveViewVideoVisible(m_road.roomMode() == 1);
    // The first layout is the stored one (or list on top), never the one the last meeting left.
    const int first = appData()->GetInitalLayoutByRoomMode(m_road.roomMode());
    setCurrentLayout(first);
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onMeetingStarted();
    if ((m_road.supportMultiRoomMode && m_road.supportMultiRoomMode()) || m_road.roomMode() == 2) {
        // An empty id makes the registry look at the host again without naming a user. This path
        // asks for the re-layout itself, as the other branch does directly.
        onUserRoleChanged(QString());
        onUpdateGeometry();
    } else {
        resetGalleryVideoLayout();
    }
    if (m_road.roomMode() == 1)
        onVideoLayoutChanged(first);
    else
        calculateViewsRect();
    // The whiteboard and the class's tool windows show in class only.
    onUpdateVisible(m_road.roomMode() == 2);
    updateSideBarPos();
}

void MeetingVideoManagerEx::onMeetingEnded()
{
    log(3, QStringLiteral("[%1]. ").arg("onMeetingEnded"));
    m_pReLayoutTimer->stop();
    // Its "Hide now" would hide the camera area of a meeting that is over.
    if (m_messageDialog) m_messageDialog->close();
    // Our own camera window goes with us: the others' boards must not keep it. Its tile is not
    // moved back into the gallery: every tile is let go of below.
    if (UserVideoPtr self = registry()->getSelf(); self && self->m_bInLayer) {
        // The mark is cleared and the removal sent while the registry still has the own record,
        // from which the window's id is built.
        self->m_bInLayer = false;
        if (ToolPanelHub* panel = ToolPanelHub::getInstance())
            panel->removeToolWidget(layerWidgetId(self->m_uid, self->m_did), true, false, QStringLiteral("camera"));
    }
    if (FloatModeView* view = floatView()) view->hide();
    if (m_pPrivate && m_pPrivate->m_pVideoDockArea) m_pPrivate->m_pVideoDockArea->hide();
    setActiveViewVideoVisible(false);
    if (QToolButton* b = showGalleryButton()) b->hide();
    m_layerList.clear();
    m_screenCastHidden = false;
    // The tiles of the meeting that ended let go of their streams.
    for (VideoContainer* tile : videoContainers()) {
        // The stream is let go first, then the tile is hidden and returned. The list is emptied
        // after the loop, so no tile is in the pool and in the list at once.
        tile->detachVideo();
        tile->hide();
        m_videoContainerManager.pushContainer(tile);
    }
    m_videoContainers.clear();
    if (m_pCurrLayout) m_pCurrLayout->resetElements();
}

void MeetingVideoManagerEx::onVideoLayoutChanged(int mode)
{
    log(2, QStringLiteral("[%1],in mode:%2.").arg("onVideoLayoutChanged").arg(mode));
    if (!m_pVideoArea || !m_pPrivate || !m_pPrivate->m_pVideoDockArea || !activeView()) return;
    VideoDockArea* dock = m_pPrivate->m_pVideoDockArea;
    const int old = appData()->currentVideoLayout;
    if (mode != old) {
        // A new layout has its own page size, so an old position would mean another page in it.
        // Applying the same layout again keeps the page.
        m_nBeginPos = 0;
        m_nCurrPage = 1;
    }
    // Stored before anything is placed, because calculateViewsRect and needShowGalleryView read
    // the layout from AppData and not from an argument.
    appData()->currentVideoLayout = mode;
    dock->setVideoLayoutMode(VideoLayoutListTop);
    const bool dual = m_road.isDualScreenEnabled && m_road.isDualScreenEnabled();
    if (mode != VideoLayoutFloating) {
        setFloatVideoMode(false);
        // On the second screen the gallery stays there.
        if (!dual && dock->parentWidget() != m_pVideoArea) dock->setParent(m_pVideoArea);
    }
    // While the share is paused the active view is not reset on a change of layout, so what it
    // shows stays.
    const bool paused = m_road.sharingStatus() == 7;
    // On two screens the second one shows the grid whatever mode was asked for, and the switch
    // below is skipped. This branch asks for no re-layout; onDualMonitorEnabled fills the page
    // itself afterwards.
    if (dual) {
        // The gallery is on the second screen: the active view takes the whole panel.
        if (activeView()->userId().isEmpty() && !paused) resetActiveViewVideo();
        setActiveViewVideoVisible(true);
        activeView()->setGeometry(m_pPrivate->m_rect);
        dock->setVideoLayoutMode(VideoLayoutGrid);
        setCurrentLayout(VideoLayoutGrid);
        return;
    }
    setCurrentLayout(mode);
    resetGalleryVideoLayout();
    calculateViewsRect();
    switch (mode) {
        case VideoLayoutListTop:
        case VideoLayoutListRight:
            if (mode != old && !paused) resetActiveViewVideo();
            // The list on the right runs downwards like the float window's thumbnails, so the dock
            // uses the same mode for both.
            if (mode == VideoLayoutListRight) dock->setVideoLayoutMode(VideoLayoutFloating);
            break;
        case VideoLayoutFloating:
            dock->setVideoLayoutMode(VideoLayoutFloating);
            setFloatVideoMode(true);
            // The float window needs somebody to show, so an empty view starts with the own
            // camera. A view that already shows a stream keeps it.
            if (activeView()->userId().isEmpty())
                if (UserVideoPtr self = registry()->getSelf()) spotlightVideo(false, self->m_uid, self->m_did, false);
            break;
        default:
            dock->setVideoLayoutMode(VideoLayoutGrid);
            if (mode != old && !m_road.isViewOtherSharing()) {
                // The grid has no large view: empty ids make spotlightVideo detach the stream it
                // showed, which would otherwise stay subscribed for a hidden view. A share being
                // viewed is left in place, and the pin is cleared only together with the stream.
                spotlightVideo(false, QString(), QString(), false);
                setVideoLockStatus(false, false);
            }
            break;
    }
    if (m_pPrivate->m_pRecordToolbar) m_pPrivate->m_pRecordToolbar->raise();
}

void MeetingVideoManagerEx::onShareStatusChanged(int status, const QString& userId)
{
    if (!m_pPrivate) return;
    // Every share event ends a pin.
    m_pinned = false;
    QString sharer = userId, stream;
    const QString speaker = m_road.activeSpeaker ? m_road.activeSpeaker() : QString();
    log(3, QStringLiteral("[%1], status:%2, userid:%3.").arg("onShareStatusChanged").arg(status).arg(userId));
    // Taken before the registry hears of the event, which may change the answer. At status 5 it
    // tells whether the gallery had a tile for the share, and thus whether the page must be filled
    // again.
    const bool shareShown = registry()->isShareVideoViewShowing();
    // The hint closes once the event loop runs again.
    if ((status == 5 || status == 3) && m_messageDialog)
        QMetaObject::invokeMethod(m_messageDialog, "close", Qt::QueuedConnection);
    // Whom to show when the sharer cannot be used: the active speaker, else the first record, else
    // nobody, with empty ids that the calls below skip.
    auto fallback = [&] {
        UserVideoPtr v = registry()->getByUserId(speaker);
        if (!v) v = registry()->getByIndex(0);
        sharer = v ? v->m_uid : QString();
        stream = v ? v->m_did : QString();
    };
    auto screenStream = [&] {
        sharer = m_road.shareHostUserId();
        stream = m_road.screenTrackOf(sharer).value_or(QString());
    };
    bool other = false;
    if (status == 5) {
        registry()->onShareStatusChanged(5, sharer, QString());
        const std::optional<bool> selfSharer = m_road.sharerIsSelf();
        // Nobody sharing and the local user sharing are treated alike: the view goes back to a
        // participant. If somebody else still shares, that share's stream is taken and no
        // spotlight is made here.
        if (!selfSharer || *selfSharer) {
            fallback();
        } else {
            screenStream();
            // The registry was just told that the share ended. For a sharer whose id marks a cast
            // screen it is told of the running share again, so that its record is there.
            if (!sharer.isEmpty() && sharer.contains(QLatin1String("SCREEN_CAST_"), Qt::CaseInsensitive))
                registry()->onShareStatusChanged(4, sharer, stream);
            other = true;
        }
        log(2, QStringLiteral("[%1]userid:%2,streamid:%3.").arg("onShareStatusChanged", sharer, stream));
        resetShareViewLayout(m_road.isViewOtherSharing());
        if (!other && !sharer.isEmpty()) spotlightVideo(false, sharer, stream, false);
    } else if (status == 3 || status == 4) {
        bool known;
        if (status == 4) {
            // Sets the pin that the start of this function cleared: onActiveVideoUserChanged then
            // leaves the share in the view while others speak. The lock button stays hidden.
            setVideoLockStatus(false, true);
            known = m_road.screenTrackOf(userId).has_value();
        } else {
            known = m_road.sharerIsSelf().has_value();
        }
        if (known) {
            screenStream();
            // The event names the share itself; the host id may still be the previous sharer's.
            if (status == 4 && sharer.isEmpty()) {
                sharer = userId;
                stream = m_road.screenTrackOf(userId).value_or(QString());
            }
        } else {
            log(2, QStringLiteral("[%1], can't find user:%2.").arg("onShareStatusChanged", sharer));
            fallback();
        }
        resetShareViewLayout(m_road.isViewOtherSharing());
        // Comes before the spotlight, which looks up the stream's record to learn that it is a
        // share and to attach the view to it.
        if (status == 4 && known) registry()->onShareStatusChanged(4, userId, stream);
        if (!sharer.isEmpty()) spotlightVideo(false, sharer, stream, false);
    } else if (status == 2) {
        if (m_road.roomMode() == 2 && m_pPrivate->m_pSyncData) m_pPrivate->m_pSyncData->sendLayerScreenCastEnabled(true);
    } else {
        registry()->onShareStatusChanged(status, sharer, QString());
    }
    if (ShareContainer* active = activeView()) active->handleShareStatusChanged(status);
    m_videoContainerManager.onShareStatusChanged(status);
    // At status 5 the share's tile leaves the gallery page. Otherwise the class host may get the
    // hint, provided the camera strip is showing and no such hint is open, so that repeated share
    // events do not stack up dialogs.
    if (status == 5 && shareShown) {
        resetGalleryVideoLayout();
    } else if ((status == 4 || status == 2) && m_road.roomMode() == 2 && m_pPrivate->m_pVideoDockArea &&
               !m_pPrivate->m_pVideoDockArea->isHidden() && m_road.isMeHost() &&
               !IsDialogExist(QStringLiteral("TavoraHideDockHint"))) {
        auto* dialog = new CustomMessageDialog(appData()->mainWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_messageDialog = dialog;
        dialog->setMessage(QApplication::tr("hint"), tr("You can hide the camera area to expand viewing area"), false);
        dialog->setBtnConfirmText(tr("Hide now"));
        dialog->setBtnCancelText(tr("I know"));
        dialog->setWindowTitle(QApplication::tr("hint"));
        // The same id the condition above asks for; without it each further share would open
        // another dialog.
        dialog->setProperty("DlgId", QStringLiteral("TavoraHideDockHint"));
        dialog->setFixedSize(dialog->sizeHint());
        dialog->setNonModal();
        connect(dialog, &CustomMessageDialog::sgnAccepted, this, [this](bool) {
            onRecvVideoAreaEnabled(false, true, true);
            if (QUIService* ui = QUIService::getInstance()) emit ui->showGalleryBtnClicked(true);
        });
        dialog->show();
    }
}

// Shows or hides the class's camera strip, whether the user clicked, a host's message came or a
// share hint was accepted. `bySelf` suppresses the toast for the user's own choice, and
// `updateBtn` is false when the button's own click started it. Outside class it does nothing, so a
// delayed call that arrives after a change of mode is harmless.
void MeetingVideoManagerEx::onRecvVideoAreaEnabled(bool enabled, bool bySelf, bool updateBtn)
{
    log(3, QStringLiteral("[%1], show:%2.").arg("onRecvVideoAreaEnabled").arg(int(enabled)));
    if (m_road.roomMode() != 2 || !m_pPrivate) return;
    QWidget* main = appData()->mainWindow();
    const bool minimised = main && main->isMinimized();
    if (VideoDockArea* dock = m_pPrivate->m_pVideoDockArea) {
        dock->setVisible(enabled || minimised);
        dock->raise();
    }
    m_bIsGalleryViewShown = enabled;
    appData()->videoAreaEnabled = enabled;
    // The flag is already updated, since the area for tool windows depends on it; the windows are
    // resized into the new area further down.
    calculateOperateAreaGeometry();
    if (m_pPrivate->m_pSyncData) m_pPrivate->m_pSyncData->sendVideoAreaEnabled(enabled);
    updateSideBarPos();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->resizeToolWidgets();
    if (!bySelf && !m_road.isMeHost())
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(6, enabled ? tr("The presenter has expanded the video area") : tr("The presenter has closed the video area"),
                              QPoint(0, 0), Qt::AlignBottom);
    if (m_pPrivate->m_pRecordToolbar) m_pPrivate->m_pRecordToolbar->raise();
    const bool dual = m_road.isDualScreenEnabled && m_road.isDualScreenEnabled();
    // Checked means folded. On two screens the gallery is on the other window, and the button is
    // kept unchecked.
    if (QToolButton* button = showGalleryButton(); button && updateBtn) button->setChecked(!enabled && !dual);
    updateBtnShowGalleryPos();
}

// --- free-layout messages ----------------------------------------------------------------------

void MeetingVideoManagerEx::onRecvSyncData(const QString& senderId, const QJsonObject& message)
{
    const QString type = message.value("type").toString();
    const QString component = message.value("component").toString();
    const bool fromHost = m_road.isUserHost && m_road.isUserHost(senderId);
    // The class's video area, shown or hidden by the host.
    if (message.value("id").toString() == QLatin1String("layer_video_list_id") &&
        (type == QLatin1String("add") || type == QLatin1String("change"))) {
        if (!fromHost) return;
        // A message without the field counts as showing the area.
        const bool enabled = message.value("data").toObject().value("videoAreaEnabled").toBool(true);
        onRecvVideoAreaEnabled(enabled, false, true);
        if (QUIService* ui = QUIService::getInstance()) emit ui->showGalleryBtnClicked(!enabled);
        return;
    }
    if (component != QLatin1String("camera")) return;
    if (type == QLatin1String("add")) {
        // An added window is passed on whoever sent it, together with whether that was a host, and
        // the layer list decides. Removing is accepted from a host only.
        onRecvLayerAdded(message, layerLayoutFromJson(message.value("layout").toObject()), fromHost);
    } else if (type == QLatin1String("remove")) {
        if (fromHost) onRecvLayerRemoved(message.value("id").toString());
    }
}

void MeetingVideoManagerEx::onRecvLayerAdded(const QJsonObject& message, const LayerLayout& layout, bool fromHost)
{
    if (message.value("component").toString() != QLatin1String("camera")) return;
    const QString widgetId = message.value("id").toString();
    const QJsonObject data = message.value("data").toObject();
    const QString uid = data.value("uid").toString();
    // The camera is named by a number or, where present, by its text id, which wins: {"no": 2}
    // gives "2", while {"no": 0, "did": "abc"} gives "abc".
    QString did = QString::number(data.value("no").toInt());
    if (data.contains("did")) did = data.value("did").toString();
    log(2, QStringLiteral("[%1] in, widget id:%2, did:%3.").arg("onRecvLayerAdded", widgetId, did));
    // The list may turn the entry down, and then nothing opens. An accepted entry stays even when
    // the steps below stop: a participant who is not here yet gets the window from
    // checkUserInLayer on arrival.
    if (!m_layerList.insertReceived(LayerView(widgetId, did, uid, layout), fromHost)) return;
    UserVideoPtr v = registry()->getByDeviceId(uid, did);
    if (!v) {
        log(2, QStringLiteral("[%1] can't find video info").arg("onRecvLayerAdded"));
        return;
    }
    v->m_bInLayer = true;
    if (m_road.roomMode() != 2) return;
    VideoContainer* tile = findVideoContainer(uid, did);
    if (!tile) {
        tile = m_videoContainerManager.getNormalContainer();
        if (!tile) return;
        m_videoContainers << tile;
        tile->subscribe(v);
    }
    // The window is already open, for instance because the message came twice; its tile and place
    // are left as they are.
    if (tile->m_bLayered) return;
    if (ToolWidget* window = openCameraWindow(tile, v, layerWidgetId(uid, did), nullptr)) {
        window->setLayoutEx(layerLayoutToJson(layout));
        if (IToolPlugin* plugin = window->toolPlugin()) plugin->recvData(window->centerWidget(), message);
        window->setMovable(m_road.isMeHost() && (!m_road.layerType || m_road.layerType() != QLatin1String("grid")));
    }
    // The page closes the gap the tile left, or shows the video again when no window took it.
    resetGalleryVideoLayout();
}
void MeetingVideoManagerEx::onRecvLayerRemoved(const QString& widgetId)
{
    log(2, QStringLiteral("[%1] widget id:%2.").arg("onRecvLayerRemoved", widgetId));
    for (const LayerView& view : m_layerList.items()) {
        if (view.widgetId != widgetId) continue;
        // The record is found through the entry, so the mark is cleared before the entry is
        // removed. If the entry is unknown, only a window with that id is closed.
        if (UserVideoPtr v = registry()->getByDeviceId(view.uid, view.deviceId)) v->m_bInLayer = false;
        break;
    }
    m_layerList.removeLayerItemById(widgetId);
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    if (ToolWidget* window = panel ? panel->find(widgetId, QStringLiteral("camera")) : nullptr) {
        // The tile is taken back to the dock before its window goes. The removal is not announced,
        // because it is itself the answer to a message.
        updateViewLayerStatus(false, qobject_cast<VideoContainer*>(window->centerWidget()));
        panel->removeToolWidget(widgetId, false, false, QStringLiteral("camera"));
        resetGalleryVideoLayout();
    }
}

void MeetingVideoManagerEx::onRecvLayerStarted(const QJsonObject& message)
{
    appData()->setVideoLayerType(message.value("data").toObject().value("type").toString());
}

void MeetingVideoManagerEx::onRecvLayoutChanged(const QJsonObject& message, const QJsonObject& layout)
{
    const QString id = message.value("id").toString(), component = message.value("component").toString();
    log(2, QStringLiteral("[%1] widget id:%2.").arg("onRecvLayoutChanged", id));
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    if (id == QLatin1String("layer_screen_cast_id")) {
        // The host put the whiteboard (share window minimised) or the shared screen in front.
        const bool hidden = !layout.value("visible").toBool(true);
        m_screenCastHidden = hidden;
        ToolWidget* share = panel ? panel->find(QStringLiteral("sharevideo"), QStringLiteral("share")) : nullptr;
        // Already in the wanted state: no second toast and no change to the task bar.
        if (share && share->isMinimized() == hidden) return;
        // A joiner's stored state waits for the share window, which takes it when it opens.
        if (!share && message.value("fromSnap").toBool()) return;
        if (hidden) {
            if (panel) panel->onShareToolWidgetMinimized();
        } else if (panel) {
            // The panel brings back only what a class's student may open himself, which the share
            // window is not: the host's choice brings it back for him all the same.
            if (share) share->activate();
            panel->restoreToolWidgets(1);
        }
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(6, hidden ? tr("whiteboard displaying") : tr("screen cast displaying"), QPoint(),
                              Qt::AlignBottom);
        if (panel && !(m_road.canMinimizeShareView && m_road.canMinimizeShareView())) panel->updateTaskBarStatus();
        return;
    }
    // The list is updated even when the window is not open, so a camera window opened later starts
    // from the latest layout.
    if (component == QLatin1String("camera")) m_layerList.updateLayout(id, layerLayoutFromJson(layout));
    ToolWidget* window = panel ? panel->find(id, component) : nullptr;
    if (!window) {
        log(2, QStringLiteral("[%1] no find toolwidget, id:%2.").arg("onRecvLayoutChanged", id));
        // A tool held back at the HTML5 limit keeps the move for when it opens.
        if (panel && component != QLatin1String("camera")) panel->onRecvToolLayoutChanged(nullptr, message, layout);
        return;
    }
    if (component != QLatin1String("camera")) {
        panel->onRecvToolLayoutChanged(window, message, layout);
        // A layout raises the window. The own copy of the teacher's browser, which she may be
        // showing in her share, stays under the share window: over it, it hid what she shows.
        if (component == QLatin1String("browser") && m_road.roomMode() == 2)
            if (auto* share = dynamic_cast<QWidget*>(panel->find(QStringLiteral("sharevideo"), QStringLiteral("share"))))
                if (auto* copy = dynamic_cast<QWidget*>(window); copy && copy != share && share->isVisible())
                    stackUnderShown(copy, share);
        return;
    }
    if (auto* tile = qobject_cast<VideoContainer*>(window->centerWidget())) {
        // A tile that went hidden, as after updateViewLayerStatus(false), would leave its window
        // empty, so it is shown before the layout is applied.
        if (tile->isHidden()) tile->setViewVisible(true);
        window->setLayoutEx(layout);
    } else {
        log(2, QStringLiteral("[%1] toolwidget has no centerwidget, id:%2.").arg("onRecvLayoutChanged", id));
    }
}

void MeetingVideoManagerEx::raiseShareToolWidget()
{
    if (m_road.roomMode() != 2) return;
    if (ToolPanelHub* panel = ToolPanelHub::getInstance())
        if (ToolWidget* share = panel->find(QStringLiteral("sharevideo"), QStringLiteral("share"))) share->raise();
}

void MeetingVideoManagerEx::onToolWidgetLayoutChanged(ToolWidget* window)
{
    // Only camera windows have layer entries, and an entry is found by the widget's id. Storing
    // the layout here is what lets a window closed for a departed user open again at its last
    // place.
    if (!window || window->pluginId() != QLatin1String("camera") || window->widgetId().isEmpty()) return;
    m_layerList.updateLayout(window->widgetId(), layerLayoutFromJson(window->layout()));
}

void MeetingVideoManagerEx::updateSideBarPos()
{
    QWidget* main = appData()->mainWindow();
    if ((main && main->isHidden()) || !m_pPrivate || !m_pPrivate->m_pSideBar) return;
    const QRect r = m_pPrivate->m_rect;
    const int t = m_pPrivate->m_pVideoDockArea && m_bIsGalleryViewShown ? m_nDockHeight : 0;
    log(2, QStringLiteral("[%1] in ,nTopH=%2.").arg("updateSideBarPos").arg(t));
    // The bottom bar's height, rounded up like in tileArea.
    const int h = int(std::ceil(56.0f * m_pPrivate->m_scale));
    QWidget* bar = m_pPrivate->m_pSideBar;
    const int w = bar->geometry().width(), p = bar->sizeHint().height();
    // Centres the bar between the strip and the bottom bar, 3 pixels from the right. For a panel
    // of 1280 by 720 at (0, 0), a strip of 98, scale 1 and a bar 40 wide and 200 high: x is 1279 -
    // 40 - 3 = 1236, and y is 98 + (719 - 98 - 56 - 200 + 1) / 2 = 281, which leaves 183 above and
    // below.
    bar->move(r.right() - w - 3, r.top() + t + (r.bottom() - r.top() - t - h - p + 1) / 2);
}
// --- the layer -----------------------------------------------------------------------------------

LayerLayout layerLayoutFromJson(const QJsonObject& l)
{
    LayerLayout layout;
    layout.left = float(l.value("left").toDouble());
    layout.top = float(l.value("top").toDouble());
    layout.width = float(l.value("width").toDouble());
    layout.height = float(l.value("height").toDouble());
    layout.z = l.value("z").toInt();
    // The message says "visible", the struct says "hidden", so the value is turned round; a record
    // without the field is visible. Missing coordinates become 0, which gives a window without
    // size.
    layout.hidden = !l.value("visible").toBool(true);
    // Older records carry no flags: they keep the defaults.
    layout.movable = l.value("movable").toBool(layout.movable);
    layout.scalable = l.value("scalable").toBool(layout.scalable);
    layout.actionBarVisible = l.value("actionBarVisible").toBool(layout.actionBarVisible);
    layout.layerName = l.value("layer").toString();
    return layout;
}

QJsonObject layerLayoutToJson(const LayerLayout& l)
{
    QJsonObject out{{"left", l.left},         {"top", l.top},           {"width", l.width},
                    {"height", l.height},     {"z", l.z},               {"visible", !l.hidden},
                    {"movable", l.movable},   {"scalable", l.scalable}, {"actionBarVisible", l.actionBarVisible}};
    // Written only when set; reading a record without it gives an empty name, so a layout survives
    // the way out and back.
    if (!l.layerName.isEmpty()) out.insert("layer", l.layerName);
    return out;
}

LayerLayout layerGridCell(int k, int n)
{
    // Cell k of n, as fractions of the operate area, filled row by row. One window takes it all,
    // two stand side by side, more use three columns. For n = 5 there are two rows, and k = 4
    // gives left 1/3, top 1/2, width 1/3 and height 1/2. A negative k or an n below one returns
    // the default layout.
    LayerLayout l;
    if (n <= 0 || k < 0) return l;
    const int c = n == 1 ? 1 : n == 2 ? 2 : 3;
    const int r = n <= 2 ? 1 : n / 3 + (n % 3 ? 1 : 0);
    l.left = float(k % c) / float(c);
    l.top = float(k / c) / float(r);
    l.width = 1.0f / float(c);
    l.height = 1.0f / float(r);
    return l;
}

void MeetingVideoManagerEx::updateToolWidgetsLayout()
{
    log(2, QStringLiteral("[%1] in.").arg("updateToolWidgetsLayout"));
    // A copy, so that updateLayout can change the list inside the loop.
    const QList<LayerView> items = m_layerList.items();
    const int n = items.size();
    const bool movable = m_road.roomMode() == 2 && m_road.isMeHost() && m_road.layerType &&
                         m_road.layerType() != QLatin1String("grid");
    for (int k = 0; k < n; ++k) {
        // The list is walked from its end: its last entry gets the first cell. With three entries,
        // cell 0 goes to entry 2 and cell 2 to entry 0.
        const LayerView& view = items[n - 1 - k];
        LayerLayout l = view.layout;
        const LayerLayout cell = layerGridCell(k, n);
        // Only place, size and the two flags change; the stacking, visibility and layer name of
        // the entry are kept. A grid cell cannot be resized, and it can be moved only by the class
        // host once the type is no longer the grid.
        l.left = cell.left;
        l.top = cell.top;
        l.width = cell.width;
        l.height = cell.height;
        l.scalable = false;
        l.movable = movable;
        m_layerList.updateLayout(view.widgetId, l);
        if (ToolPanelHub* panel = ToolPanelHub::getInstance())
            panel->changeToolWidgetLayout(view.widgetId, layerLayoutToJson(l));
        log(3, QStringLiteral("[%1] userid:%2, x:%3, y:%4, w:%5, h:%6.")
                   .arg("updateToolWidgetsLayout", view.widgetId)
                   .arg(l.left)
                   .arg(l.top)
                   .arg(l.width)
                   .arg(l.height));
    }
}

void MeetingVideoManagerEx::checkUserInLayer(const QString& uid)
{
    log(2, QStringLiteral("[%1]in, user:%2.").arg("checkUserInLayer", uid));
    LayerView entry;
    // The entry survived the user's absence, because removeLayerItemByUid keeps it. A returning
    // user therefore gets the camera window back, with the layout last known.
    if (m_layerList.isInLayerList(uid, entry)) {
        VideoContainer* tile = findVideoContainer(uid, entry.deviceId);
        UserVideoPtr video = registry()->getByUserId(uid);
        if (!video) return;
        video->m_bInLayer = true;
        const bool found = tile != nullptr;
        if (!tile) {
            tile = m_videoContainerManager.getNormalContainer();
            if (tile) {
                tile->subscribe(video);
                m_videoContainers << tile;
            }
        }
        if (tile && !tile->m_bLayered && m_road.roomMode() == 2) {
            log(2, QStringLiteral("[%1], find user in layer list:%2. ").arg("checkUserInLayer", uid));
            if (ToolWidget* window = openCameraWindow(tile, video, entry.widgetId, nullptr)) {
                window->setLayoutEx(layerLayoutToJson(entry.layout));
                if (IToolPlugin* plugin = window->toolPlugin())
                    plugin->recvData(window->centerWidget(), QJsonObject{{"no", entry.deviceId}, {"uid", entry.uid}});
                window->setMovable(m_road.isMeHost() && (!m_road.layerType || m_road.layerType() != QLatin1String("grid")));
            }
        }
        // A tile that was already in the gallery leaves a gap the page has to close. One fetched
        // just now had no place on the page, so nothing needs to move.
        if (found) resetGalleryVideoLayout();
    }
    log(2, QStringLiteral("[%1]out, user:%2.").arg("checkUserInLayer", uid));
}
void MeetingVideoManagerEx::removeLayerItemByUid(const QString& uid)
{
    log(2, QStringLiteral("[%1], user id:%2. ").arg("removeLayerItemByUid", uid));
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    for (const LayerView& view : m_layerList.items()) {
        if (view.uid != uid) continue;
        // The tile goes back to the dock before its window is closed, and the removal is not sent
        // to the others.
        if (ToolWidget* window = panel ? panel->find(view.widgetId, QStringLiteral("camera")) : nullptr)
            updateViewLayerStatus(false, qobject_cast<VideoContainer*>(window->centerWidget()));
        if (panel) panel->removeToolWidget(view.widgetId, false, false, QStringLiteral("camera"));
        // Every client keeps the entry, the host's too: the window comes back when the participant
        // does, and the service still holds it for the others.
    }
}
void MeetingVideoManagerEx::onMeetingReconnected()
{
    log(2, QStringLiteral("[%1] in.").arg("onMeetingReconnected"));
    m_pReLayoutTimer->stop();
    // The camera windows of the lost connection close here (the others closed theirs too) and
    // their videos go back to the gallery.
    onResetAllLayerVideos(false, true);
    m_layerList.clear();
    resetGalleryVideoLayout();
}

void MeetingVideoManagerEx::onMeetingModeChanged(int mode)
{
    if (!m_pPrivate) return;
    log(3, QStringLiteral("[%1],in, mode=%2.").arg("onMeetingModeChanged").arg(mode));
    // Two screens are given up before the mode changes, so that the dock is back with the panel
    // when it is hidden and placed below.
    if (m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()) onDualMonitorEnabled(false);
    registry()->showShareVideoInGallery(false);
    calculatePageData();
    VideoDockArea* dock = m_pPrivate->m_pVideoDockArea;
    if (dock) {
        dock->hide();
        dock->raise();
    }
    if (mode == 1) {
        m_bIsGalleryViewShown = true;
        appData()->videoAreaEnabled = true;
        if (QToolButton* b = showGalleryButton()) b->setChecked(false);
        // A meeting has no camera windows: every video goes back to the gallery.
        onResetAllLayerVideos(false, true);
        // The class's strip geometry is not the meeting's: the next layout gives the dock its own.
        if (dock) dock->setGeometry(QRect(QPoint(0, 0), QPoint(0, 0)));
    } else {
        // The state the last class or host message left in AppData; entering a meeting resets it
        // to shown.
        const bool shown = appData()->videoAreaEnabled;
        m_bIsGalleryViewShown = shown;
        if (QToolButton* b = showGalleryButton()) b->setChecked(!shown);
        onReLayerAllVideoViews();
        // A folded strip is applied again after the new mode has settled. If the room has left
        // class mode by then, onRecvVideoAreaEnabled returns at once.
        if (!shown) QTimer::singleShot(500, this, [this] { onRecvVideoAreaEnabled(false, false, true); });
    }
    resetActiveViewVideo();
    resetGalleryVideoLayout();
    calculateViewsRect();
    // The whiteboard comes with the class and goes with it.
    onUpdateVisible(mode == 2);
}

void MeetingVideoManagerEx::onDualMonitorEnabled(bool enable)
{
    log(2, QStringLiteral("[%1]dual mode enable:%2.").arg("onDualMonitorEnabled").arg(int(enable)));
    QWidget* main = m_road.mainWindow ? m_road.mainWindow() : nullptr;
    auto* second = qobject_cast<ZUVMainWidget*>(m_road.secondWindow ? m_road.secondWindow() : nullptr);
    // Both windows are required; without either of them neither the flag nor the layout changes.
    if (!main || !second || !m_pPrivate) return;
    // Set before anything else, because the button, the layouts and calculateViewsRect each ask
    // the conference whether two screens are in use.
    if (m_road.setDualScreenEnabled) m_road.setDualScreenEnabled(enable);
    updateBtnShowGalleryPos();
    m_nBeginPos = 0;
    m_nCurrPage = 1;
    VideoDockArea* dock = m_pPrivate->m_pVideoDockArea;
    int next;
    if (enable) {
        m_layoutBeforeDual = appData()->currentVideoLayout;
        // The dock must leave the float window before it can become the second window's central
        // view.
        if (m_layoutBeforeDual == VideoLayoutFloating) setFloatVideoMode(false);
        setGalleryViewStatus(true);
        if (dock) {
            dock->show();
            dock->raise();
            second->addCentralView(dock);
            dock->setVideoLayoutMode(VideoLayoutGrid);
        }
        setCurrentLayout(VideoLayoutGrid);
        next = VideoLayoutGrid;
        second->showNormal();
    } else {
        // The tiles are hidden while the dock changes windows; the re-layout at the end shows
        // those the page needs.
        for (VideoContainer* tile : videoContainers()) tile->hide();
        if (appData()->fullScreen || appData()->currentVideoLayout == VideoLayoutFloating) {
            next = m_layoutBeforeDual;
            setFloatVideoMode(true);
        } else {
            if (dock && m_pVideoArea) dock->setParent(m_pVideoArea);
            next = appData()->GetInitalLayoutByRoomMode(1);
        }
        second->hide();
        setCurrentLayout(appData()->currentVideoLayout);
    }
    main->raise();
    onVideoLayoutChanged(next);
    // Run directly and not through the timer: the layout takes the dock's new size and the page is
    // filled in the same call, so the moved dock is not left without tiles. onReLayoutUserVideo
    // also stops a run that onVideoLayoutChanged may have queued.
    if (dock) onVideoDockAreaResized(QRect(QPoint(0, 0), dock->size()));
    onReLayoutUserVideo();
}

void MeetingVideoManagerEx::onResetAllLayerVideos(bool sendCmd, bool resetFlag)
{
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    // An entry may lack its user id. It is then recovered from the widget id, and the ids of the
    // users in the registry are given to the split so that it can tell the user from the device.
    QStringList known;
    for (int i = 0; i < registry()->getCount(); ++i)
        if (UserVideoPtr v = registry()->getByIndex(i)) known << v->m_uid;
    for (const LayerView& view : m_layerList.items()) {
        QString uid = view.uid, did = view.deviceId;
        if (uid.isEmpty()) splitLayerWidgetId(view.widgetId, known, uid, did);
        VideoContainer* tile = findVideoContainer(uid, did);
        // `sendCmd` decides whether the others hear of each closed window; `resetFlag` decides
        // whether the videos count as gallery videos again. The layer list is not emptied here:
        // callers that end the layer for good clear it afterwards, while the class's float layout
        // keeps it.
        if (panel) panel->removeToolWidget(view.widgetId, sendCmd, false, QStringLiteral("camera"));
        if (tile) updateViewLayerStatus(false, tile);
        if (resetFlag)
            if (UserVideoPtr v = registry()->getByDeviceId(uid, did)) v->m_bInLayer = false;
    }
}
void MeetingVideoManagerEx::syncVideoLayerType(const QString& type)
{
    // The type belongs to the class, so nothing is sent in a meeting or before the sync manager
    // exists. AppData's copy is not set here; it is set when the type comes in as a message.
    if (m_road.roomMode() == 1 || !m_pPrivate || !m_pPrivate->m_pSyncData) return;
    m_pPrivate->m_pSyncData->sendVideoLayerTypeChanged(type);
}

void MeetingVideoManagerEx::onResetAllFreeLayoutVideos()
{
    // The windows close for the others too, and the list is cleared only afterwards since it names
    // them. The layer then starts again with free placement.
    onResetAllLayerVideos(true, true);
    clearLayerList();
    resetGalleryVideoLayout();
    syncVideoLayerType(QStringLiteral("custom"));
}

// --- participants ------------------------------------------------------------------------------

namespace {
void queueToFloatView(FloatModeView* view)
{
    // Queued, so the window counts its participants after the current handler has finished
    // changing the registry.
    if (view) QMetaObject::invokeMethod(view, "onParticipantCountChanged", Qt::QueuedConnection);
}

// The tool panel is the tool host's widget: it is told by method name when it has the method. The
// news is the session's it was queued in: a rejoin before it runs drops it, or the rejoined meeting's
// tools would hear of a user of the old one.
void queueToToolPanel(LeftPanelViewPrivate* d, const char* method, const QStringList& args)
{
    QWidget* panel = d ? d->m_pMoreToolPanel.data() : nullptr;
    // One to three arguments are supported, one branch of the call below for each count; more
    // would need another branch.
    if (!panel || args.isEmpty() || args.size() > 3) return;
    // Builds the form Qt looks up, without spaces: two arguments for onUserInfoUpdate give
    // "onUserInfoUpdate(QString,QString)". A panel without such a method is passed over before
    // anything is queued.
    const QByteArray signature = QByteArray(method) + "(" + QStringList(args.size(), "QString").join(',').toLatin1() + ")";
    if (panel->metaObject()->indexOfMethod(signature.constData()) < 0) return;
    // The method names are literals: the pointer outlives the queue.
    MeetingSession::post(panel, [panel, method, args] {
        if (args.size() == 1)
            QMetaObject::invokeMethod(panel, method, Qt::DirectConnection, Q_ARG(QString, args[0]));
        else if (args.size() == 2)
            QMetaObject::invokeMethod(panel, method, Qt::DirectConnection, Q_ARG(QString, args[0]),
                                      Q_ARG(QString, args[1]));
        else
            QMetaObject::invokeMethod(panel, method, Qt::DirectConnection, Q_ARG(QString, args[0]),
                                      Q_ARG(QString, args[1]), Q_ARG(QString, args[2]));
    });
}
}  // namespace

bool MeetingVideoManagerEx::isVideoShowing(const QString& userId) const
{
    for (const QPointer<VideoContainer>& tile : m_videoContainers)
        if (tile && sameId(tile->userId(), userId)) return true;
    return false;
}

void MeetingVideoManagerEx::onUserOnline(const QString& userId, const QString& ucUserId)
{
    log(3, QStringLiteral("[%1], in uid:%2, uc uid:%3.").arg("onUserOnline", userId, ucUserId));
    // Taken before the record is made. With one record there is nobody else to show in the strip,
    // so the second arrival changes the rectangles and not just the page.
    const int before = registry()->getCount();
    // A record made by the user's video already is kept: joining again would drop its device.
    if (!registry()->getByUserId(userId)) registry()->onUserJoined(userId, ucUserId);
    queueToToolPanel(m_pPrivate, "onUserJoined", {userId});
    queueToFloatView(floatView());
    if (before == 1) calculateViewsRect();
    if (newcomerIsOnShownPage(userId)) resetGalleryVideoLayout();
    checkUserInLayer(userId);
}

bool MeetingVideoManagerEx::newcomerIsOnShownPage(const QString& userId) const
{
    // Somebody joining on a page the user does not look at changes nothing there.
    const bool host = m_road.isUserHost && m_road.isUserHost(userId);
    // Looking at page 1 of 3, an arrival matters only if it is a host; on page 3, or when there is
    // only one page, the newcomer may appear in view.
    return m_nTotalPages < 2 || host || m_nCurrPage == m_nTotalPages;
}

void MeetingVideoManagerEx::onUserOffline(const QString& userId, bool keepRegistry, const QString& meetingUserId,
                                          const QString& userData)
{
    log(3, QStringLiteral("[%1], in uid:%2.").arg("onUserOffline", userId));
    // The record is fetched before the registry drops it, because the other id, needed for the
    // list of invited users, is stored there.
    const UserVideoPtr leaving = registry()->getByUserId(userId);
    const QString ucUserId = leaving ? leaving->m_ucUid : QString();
    removeLayerItemByUid(userId);
    int remaining = -1;
    if (!keepRegistry) {
        remaining = registry()->onUserOffline(userId);
        queueToToolPanel(m_pPrivate, "onUserOffline", {userId, meetingUserId, userData});
    }
    if (registry()->getCount() == 1 && m_road.roomMode() == 1) calculateViewsRect();
    // With 20 records left, an end position of 8 and a user who was on another page, only page
    // numbers and buttons change. With `keepRegistry` the count stays -1, so any end position from
    // 0 up leads to a full re-layout.
    if (isVideoShowing(userId) || m_nEndPos >= remaining) {
        resetGalleryVideoLayout();
    } else {
        calculatePageData();
        updatePageButtonStatus();
    }
    // Comes after the registry removal, so the fallback does not choose the user who just left.
    if (ShareContainer* active = activeView(); active && sameId(active->userId(), userId)) resetActiveViewVideo();
    if (FloatModeView* view = floatView()) view->onUserLeft(userId);
    if (!ucUserId.isEmpty()) appData()->invitedUsers.remove(ucUserId);
    queueToFloatView(floatView());
}

void MeetingVideoManagerEx::onInvitedStatusChanged(const QString& userId, int status)
{
    log(3, QStringLiteral("[%1],uid:%2, status:%3.").arg("onInvitedStatusChanged", userId).arg(status));
    registry()->onUserInvitedStatusChanged(userId, status);
    // Id "0" with status -2 reports a failure of the invitation as a whole, not of one person, so
    // no tile or invitation record is updated.
    if (userId == QLatin1String("0") && status == -2) {
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(0, tr("The invitation failed. Please check Parlo is online!"), QPoint(0, 0),
                              Qt::AlignBottom);
        return;
    }
    log(3, QStringLiteral("[%1],uid:%2, update status:%3.").arg("onInvitedStatusChanged", userId).arg(status));
    if (QSharedPointer<StudentInfo> record = appData()->invitedUsers.value(userId)) record->inviteStatus = status;
    // Someone who was invited but has not joined has no stream, so the tile is looked up with an
    // empty stream id.
    if (VideoContainer* tile = findVideoContainer(userId, QString())) tile->updateInviteStatus(status);
}

void MeetingVideoManagerEx::onUserInvited(const QString& ucUserId, const QString& name, const QString& avatarUrl)
{
    log(3, QStringLiteral("[%1]in, uc uid:%2, name:%3, avatar:%4.").arg("onUserInvited", ucUserId, name, avatarUrl));
    // A user who already has a record is in the meeting or shown as invited, and gets no second
    // tile.
    if (registry()->getByUserId(ucUserId)) return;
    QHash<QString, QSharedPointer<StudentInfo>>& invited = appData()->invitedUsers;
    log(3, QStringLiteral("[%1]in, list size:%2.").arg("onUserInvited").arg(invited.size()));
    QString shownName = name, shownAvatar = avatarUrl;
    if (QSharedPointer<StudentInfo> record = invited.value(ucUserId)) {
        // Called again: what we knew of the user stands in for what the new call lacks.
        if (shownName.isEmpty() || shownAvatar.isEmpty()) {
            shownName = record->userName;
            shownAvatar = record->avatarUrl;
        }
        record->inviteStatus = 0;
    } else {
        record = QSharedPointer<StudentInfo>::create(ucUserId, name, avatarUrl);
        record->inviteStatus = 0;
        invited.insert(ucUserId, record);
    }
    const int before = registry()->getCount();
    registry()->onUserInvited(ucUserId, shownName, shownAvatar);
    if (before == 1) calculateViewsRect();
    resetGalleryVideoLayout();
}

void MeetingVideoManagerEx::onUserVideoAdded(const QString& userId, const QString& streamId)
{
    log(3, QStringLiteral("[%1],uid:%2, sid:%3.").arg("onUserVideoAdded", userId, streamId));
    if (!activeView()) return;
    // Looked up before the registry changes, like the count and the active view's record: the
    // comparisons below need the state from before this camera.
    VideoContainer* tile = findVideoContainer(userId, streamId);
    // Asked before the registry hands a placeholder its camera: a view on the user's real camera
    // "0" keeps it when the user adds another.
    const UserVideoPtr shown = m_activeRecord.toStrongRef();
    const bool viewWithoutCamera = !shown || !shown->m_bHasVideo;
    const int before = registry()->getCount();
    registry()->onVideoAdded(userId, streamId);
    const int after = registry()->getCount();
    const bool calcRect = before == 1 && after != 1;
    // A camera that came before its user's arrival makes the user's record: it is placed as an arrival.
    const bool newcomer = after > before && newcomerIsOnShownPage(userId);
    // The page is filled again when the user is on it but this stream has no tile, when the second
    // record changes the rectangles, or when the camera brought a new user onto the shown page. If
    // a tile for the stream exists already, it only takes the updated record.
    const bool reLayout = (isVideoShowing(userId) && !tile) || calcRect || newcomer;
    log(3, QStringLiteral("[%1],calcRect:%2, reLayout:%3.").arg("onUserVideoAdded").arg(int(calcRect)).arg(int(reLayout)));
    if (calcRect) calculateViewsRect();
    if (reLayout)
        resetGalleryVideoLayout();
    else if (UserVideoPtr v = tile ? registry()->getByDeviceId(userId, streamId) : UserVideoPtr())
        tile->subscribe(v);
    // The view that shows this user without a camera (no stream or the placeholder "0", which the
    // registry has just handed the camera) takes the camera, by its record's ids: else it keeps the
    // avatar while the camera is on.
    if (ShareContainer* active = activeView();
        !userId.isEmpty() && sameId(active->userId(), userId) && isNoCameraId(active->deviceId()) &&
        viewWithoutCamera) {
        // The record's ids are used where there is one, because spotlightVideo looks the record up
        // by them to attach the view; otherwise the ids of the event stand in.
        if (UserVideoPtr v = registry()->getByDeviceId(userId, streamId))
            spotlightVideo(false, v->m_uid, v->m_did, false);
        else
            spotlightVideo(false, userId, streamId, false);
    }
}

void MeetingVideoManagerEx::onUserVideoRemoved(const QString& userId, const QString& deviceId, int trackCount)
{
    log(3, QStringLiteral("[%1]:uid:%2, deviceid:%3.").arg("onUserVideoRemoved", userId, deviceId));
    const int before = registry()->getVideoCount(userId);
    log(2, QStringLiteral("[%1]:uid:%2, track count:%3.").arg("onUserVideoRemoved", userId).arg(trackCount));
    VideoContainer* tile = findVideoContainer(userId, deviceId);
    // Noted before the tile lets go of the stream; a hidden tile leaves no gap on the page and
    // needs no re-layout.
    const bool showing = tile && !tile->isHidden();
    if (tile) tile->detachVideo();
    registry()->onVideoRemoved(userId, deviceId, trackCount > 0);
    if (registry()->getCount() == 1) calculateViewsRect();
    const int after = registry()->getVideoCount(userId);
    // When at most one video is left, the placeholder camera "0" may stand for the user again. Its
    // mark is read from the layer list, so a window the class still keeps for it is respected.
    if (after <= 1)
        if (UserVideoPtr placeholder = registry()->getByDeviceId(userId, QStringLiteral("0")))
            placeholder->m_bInLayer = m_layerList.isInLayerList(userId, QStringLiteral("0"));
    // The tile let go of the stream: the page shows the user's next video, or the placeholder.
    if (showing) resetGalleryVideoLayout();
    if (ShareContainer* active = activeView();
        active && sameId(active->userId(), userId) && sameId(active->deviceId(), deviceId)) {
        // With other cameras left, the view chooses anew. Without any, it stays on the user and
        // only drops the stream, so the avatar appears in place of another person.
        if (trackCount > 0)
            resetActiveViewVideo();
        else
            active->detachRenderStreamId();
    }
    if (FloatModeView* view = floatView()) view->onUserVideoRemoved(userId, deviceId);
    Q_UNUSED(before);
}

void MeetingVideoManagerEx::onUserNameChanged(const QString& userId, const QString& name)
{
    queueToToolPanel(m_pPrivate, "onUserInfoUpdate", {userId, name});
    m_videoContainerManager.onUserNameChanged(userId, name);
}

void MeetingVideoManagerEx::onUserStageStatusChanged(const QString& userId, bool onStage)
{
    log(3, QStringLiteral("[%1],uid:[%2], stage:[%3].").arg("onUserStageStatusChanged", userId).arg(int(onStage)));
    queueToToolPanel(m_pPrivate, "onUserInfoUpdate", {userId, QString()});
    registry()->onUserStageStatusChanged(userId, onStage);
    // Every stage change takes the user's videos out of the layer: their camera windows close
    // (announced by the host) and the tiles go back to the strip.
    QList<LayerView> gone;
    for (const LayerView& view : m_layerList.items())
        if (view.uid == userId) gone << view;
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    for (const LayerView& view : gone) {
        // Only a tile in a window moves: a gallery tile of the same video stays shown.
        if (VideoContainer* tile = findVideoContainer(view.uid, view.deviceId); tile && tile->m_bLayered)
            updateViewLayerStatus(false, tile);
        if (panel) panel->removeToolWidget(view.widgetId, true, false, QStringLiteral("camera"));
        if (UserVideoPtr v = registry()->getByDeviceId(view.uid, view.deviceId)) v->m_bInLayer = false;
        // Removed last: the window and the record above are found through the entry's ids.
        m_layerList.removeLayerItemById(view.widgetId);
    }
    if (m_road.roomMode() != 2) return;
    if (onStage) {
        if (m_pPrivate && m_pPrivate->m_pHandBar)
            QMetaObject::invokeMethod(m_pPrivate->m_pHandBar, "closeToolTip", Qt::DirectConnection);
    } else {
        // Off the stage our second cameras go too.
        if (m_road.isMySelf && m_road.isMySelf(userId))
            if (MenuManager* menus = MenuManager::getInstance()) menus->setMultiCameraStatus(false);
        if (m_road.isMeHost()) {
            // Only the host tidies the layer for all: an empty layer returns to free placement,
            // and in a grid the remaining windows fill the freed cell.
            if (m_layerList.getLayerItemCount() == 0)
                syncVideoLayerType(QStringLiteral("custom"));
            else if (m_road.layerType && m_road.layerType() == QLatin1String("grid"))
                updateToolWidgetsLayout();
        }
    }
    resetGalleryVideoLayout();
}

void MeetingVideoManagerEx::onUserRoleChanged(const QString& userId)
{
    queueToToolPanel(m_pPrivate, "onUserInfoUpdate", {userId, QString()});
    // The id may be empty, as at the start of a meeting. The re-layout follows because the
    // registry may order its videos differently after a change of host.
    registry()->onHostChangeNotification(userId);
    resetGalleryVideoLayout();
}

namespace {
// The tool panel reads a participant's record again.
void updateToolPanelUser(LeftPanelViewPrivate* d, const QString& userId)
{
    queueToToolPanel(d, "onUserInfoUpdate", {userId, QString()});
}
}  // namespace

void MeetingVideoManagerEx::onUserRewardChanged(const QString& userId, int)
{
    // The value of the reward is not passed on; the panel is only told to read the participant's
    // record again.
    updateToolPanelUser(m_pPrivate, userId);
}

void MeetingVideoManagerEx::onUserAuthorizedChanged(const QString& userId, bool value)
{
    if (m_pPrivate && m_pPrivate->m_pVideoDockArea)
        for (VideoContainer* tile : videoContainers())
            if (tile->userId() == userId) tile->setAuthorized(value);
    updateToolPanelUser(m_pPrivate, userId);
}

void MeetingVideoManagerEx::onLowOrRaiseHandStatusChanged(const QString& userId, bool lowered, bool byOther)
{
    m_videoContainerManager.onLowOrRaiseHandStatusChanged(userId, lowered, byOther);
}

void MeetingVideoManagerEx::onUserActiveAudioChange(const QStringList& speakers)
{
    m_videoContainerManager.onUserActiveAudioChange(speakers);
}

void MeetingVideoManagerEx::onAudioVolumeIndication(const QString& userId, unsigned int volume, int totalVolume)
{
    m_videoContainerManager.onAudioVolumeIndication(userId, volume, totalVolume);
}

void MeetingVideoManagerEx::onHostMuteAllAudio(bool muted, bool allowUnmuteBySelf)
{
    m_videoContainerManager.onHostMuteAllAudio(muted, allowUnmuteBySelf);
}

void MeetingVideoManagerEx::onUserPhoneCallChanged(const QString& userId, bool inCall)
{
    m_videoContainerManager.onUserPhoneCallChanged(userId, inCall);
}

void MeetingVideoManagerEx::onUserNetworkQualityChanged(const QString& userId, int quality)
{
    m_videoContainerManager.onUserNetworkQualityChanged(userId, quality);
    // The mark on the tiles is updated for everybody; the hint below concerns the local user's own
    // network only.
    if (!m_road.isMySelf || !m_road.isMySelf(userId)) return;
    static const QString kDlgId = QStringLiteral("MyNetworkBad");
    auto* open = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(kDlgId));
    // Quality values up to 2 count as good enough and take away a hint that is still open. Higher
    // values open it, at most one at a time, which the id set on the dialog makes possible.
    if (quality <= 2) {
        if (open) {
            open->close();
            delete open;
        }
        return;
    }
    if (open) {
        log(2, QStringLiteral("[%1]:NetworkBad hint dialog exist").arg(QStringLiteral("onUserNetworkQualityChanged")));
        return;
    }
    AppData* appData = Singleton<AppData>::instance();
    // No hint once the user chose to ignore it, for as long as the flag stays set, and none while
    // the own camera is off, since turning it off is all the hint offers.
    if (appData->networkHintDismissed || appData->selfVideoMuted) return;
    auto* dlg = new CustomMessageDialog(m_road.mainWindow ? m_road.mainWindow() : nullptr);
    dlg->setProperty("DlgId", kDlgId);
    dlg->setMessage(QApplication::tr("Warning"),
                    tr("Your network is bad,we recommend you turn off your video for better quality."), false);
    dlg->setBtnConfirmText(tr("Turn off"));
    dlg->setBtnCancelText(tr("Ignore"));
    dlg->setFixedSize(450, 240);
    dlg->setNonModal();
    QPointer<MeetingVideoManagerEx> self(this);
    connect(dlg, &CustomMessageDialog::sgnAccepted, this, [self](bool) {
        if (!self) return;
        self->log(2, QStringLiteral("[onUserNetworkQualityChanged]:turn off the camera"));
        // Goes through the road like other conference calls; a road without the function leaves
        // the camera as it is.
        if (self->m_road.muteLocalVideo) self->m_road.muteLocalVideo(true);
    });
    connect(dlg, &CustomMessageDialog::sgnRejected, this, [self](bool) {
        // Kept in AppData and not in the dialog, so the choice outlasts it and the next bad value
        // opens no new hint.
        Singleton<AppData>::instance()->networkHintDismissed = true;
        if (self) self->log(2, QStringLiteral("[onUserNetworkQualityChanged]:ignored"));
    });
    dlg->show();
}
