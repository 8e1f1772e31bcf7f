#include "LeftPanelView.h"

#include <QDir>
#include <algorithm>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "AppData.h"
#include "AppConfig.h"
#include "BottomBar.h"
#include "CaptureMac.h"
#include "ClassroomBars.h"
#include "FloatModeView.h"
#include "HandBar.h"
#include "ShareContainer.h"
#include "SideBar.h"
#include "ConferenceManager.h"
#include "MeetingServices.h"
#include "RecordToolbarWidget.h"
#include "ToolbarRoad.h"
#include "UserVideoManager.h"
#include "VideoDockArea.h"
#include "WebBridge.h"
#include "VideoContainer.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "hubs/QUIService.h"
#include "hubs/RecordService.h"
#include "hubs/RosterService.h"
#include "hubs/ToolPanelHub.h"
#include "platform/system/PathForms.h"
#include "util/Singleton.h"
#include "util/Utils.h"

#include <QApplication>

namespace {
QString copyText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// In full screen, Escape in any of the meeting's windows and a left double click on the video leave
// it, whatever holds the focus or takes the clicks: the float window that full screen shows takes
// the focus, and the video's own view eats keys and clicks before the panel's filter hears them.
// Watches the application's events; outside full screen it lets everything pass.
class FullScreenExit : public QObject {
public:
    FullScreenExit(LeftPanelView* panel, const LeftPanelViewPrivate* d) : QObject(panel), m_panel(panel), m_d(d) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick) || !watched->isWidgetType() ||
            !m_panel->fullScreenMode())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::KeyPress ? !escapeLeaves(widget, static_cast<QKeyEvent*>(event))
                                     : !doubleClickLeaves(widget, static_cast<QMouseEvent*>(event)))
            return false;
        emit m_panel->sgnEnterFullscreen(false);
        event->accept();
        return true;
    }

private:
    bool escapeLeaves(const QWidget* widget, const QKeyEvent* key) const
    {
        if (key->key() != Qt::Key_Escape) return false;
        const QWidget* window = widget->window();
        return (m_d->m_pBkWidget && window == m_d->m_pBkWidget->window()) || window == m_d->m_pFloatVideoView ||
               window == m_d->m_pRecordToolbar;
    }
    // A double click on a video: the active view, the strip's tiles or the float window's. A
    // class's board is none of them: there a double click writes text.
    bool doubleClickLeaves(const QWidget* widget, const QMouseEvent* click) const
    {
        if (click->button() != Qt::LeftButton) return false;
        const QWidget* videos[] = {m_d->m_pActiveVideoView, m_d->m_pVideoDockArea, m_d->m_pFloatVideoView};
        for (const QWidget* video : videos)
            if (video && video->isVisible() && (widget == video || video->isAncestorOf(widget))) return true;
        return false;
    }

    LeftPanelView* m_panel;
    const LeftPanelViewPrivate* m_d;
};
}  // namespace

LeftPanelView::LeftPanelView(QWidget* bkWidget, MeetingServices* services)
    : QObject(bkWidget), m_services(services)
{
    m_d.m_pBkWidget = bkWidget;
    m_d.m_pVideoDockArea = new VideoDockArea(bkWidget);
    m_d.m_pVideoDockArea->hide();
    // The share manager first: the bottom bar's share button goes through its source choice.
    m_share = std::make_unique<MeetingShareManager>();
    m_share->init(bkWidget, &m_d);
    m_toolbar = std::make_unique<MeetingToolbarManager>(makeDefaultToolbarRoad());
    m_toolbar->init(bkWidget, &m_d);
    // Last: the active view connects to the bars the toolbar manager made.
    VideoManagerRoad videoRoad = makeDefaultVideoManagerRoad();
    videoRoad.isInMeeting = [services] { return services->isInMeeting(); };
    videoRoad.gridPerPage = [services] { return services->configuredMaxPerPage(); };
    m_video = std::make_unique<MeetingVideoManagerEx>(std::move(videoRoad));
    m_video->init(bkWidget, &m_d);
    onDPIChanged(Singleton<AppData>::instance()->getDpiFromDeviceCaps());
    if (m_d.m_pActiveVideoView) m_d.m_pActiveVideoView->installEventFilter(this);
    installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(new FullScreenExit(this, &m_d));
    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::startShareBtnClicked, this, [this] {
            if (m_share) m_share->showShareSelectUI();
        });
        connect(ui, &QUIService::openAnnotationBtnClicked, this, [this] {
            if (m_share) m_share->startAnnotate(2);
        });
        connect(ui, &QUIService::closeAnnotationBtnClicked, this, [this] {
            if (m_share) m_share->stopAnnotate();
        });
        // The raise-hand tip came or went: the bar is shown again either way.
        connect(
            ui, &QUIService::SgnHandupTipVisibleChanged, this,
            [this](bool) {
                if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(true);
            },
            Qt::QueuedConnection);
    }
    if (auto* floatView = qobject_cast<FloatModeView*>(m_d.m_pFloatVideoView.data()); floatView && m_d.m_pVideoDockArea)
        connect(floatView, &FloatModeView::sizeChanged, m_d.m_pVideoDockArea.data(), &VideoDockArea::onSlotArrowPosChanged);
    // A toast said before a reset speaks of the old session: it goes with it.
    connect(
        this, &LeftPanelView::sgnPopupToast, this,
        [this](int type, const QString& text) { postToSession([this, type, text] { on_slot_showToastView(type, text); }); },
        Qt::DirectConnection);
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::SgnTransparenceChanged, this, &LeftPanelView::onTransparenceChanged,
                Qt::QueuedConnection);
    connectStagePrompts();
    Singleton<AppData>::instance()->leftPanel = this;
    ConferenceManager::getInstance()->addSDKWrapperEventListener(this);
}

LeftPanelView::~LeftPanelView()
{
    // Waits for a fan-out in progress: no SDK event reaches this object after this line.
    ConferenceManager::getInstance()->removeSDKWrapperEventListener(this);
    // Work queued without a window would else run on the next one.
    MeetingSession::advance();
    m_video.reset();
    m_toolbar.reset();
    m_share.reset();
    // The float window is a top-level window of ours.
    if (m_d.m_pFloatVideoView) delete m_d.m_pFloatVideoView.data();
    AppData* appData = Singleton<AppData>::instance();
    if (appData->leftPanel == this) appData->leftPanel = nullptr;
}

void LeftPanelView::onDPIChanged(int dpi)
{
    m_d.m_scale = float(dpi) / 96.0f;
    if (m_toolbar) m_toolbar->onDPIChanged(dpi);
    if (m_video) m_video->updateDPIScale(m_d.m_scale);
    // The bars take the new size in their sheets.
    auto reload = [dpi](QWidget* w) {
        if (w) ReloadStyleSheet(w, QStringLiteral(":/qss/%1.qss").arg(w->metaObject()->className()), dpi);
    };
    if (auto* bar = qobject_cast<BottomBar*>(m_d.m_pBottomBar.data())) bar->onDPIChanged(dpi);
    reload(m_d.m_pBottomBar);
    if (auto* side = qobject_cast<SideBar*>(m_d.m_pSideBar.data())) side->onDPIChanged(dpi);
    reload(m_d.m_pSideBar);
    reload(m_d.m_pHandBar);
    reload(m_d.m_pSideTaskbar);
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data())) active->onDpiChanged(dpi);
    if (m_d.m_pBtnShowGallery) m_d.m_pBtnShowGallery->setFixedHeight(int(16.0 * dpi / 96.0));
}

void LeftPanelView::setGeometry(int x, int y, int w, int h)
{
    m_d.m_rect = QRect(x, y, w, h);
    const bool floats = m_video && m_video->dockFloats();
    if (m_d.m_pVideoDockArea && !floats) m_d.m_pVideoDockArea->setGeometry(m_d.m_rect);
    if (m_video) m_video->onUpdateGeometry();
    if (m_toolbar) m_toolbar->onSizeChanged(m_d.m_rect);
}

void LeftPanelView::setVisible(bool visible)
{
    m_d.m_bVisible = visible;
    // The float window's thumbnails stay while the meeting window is hidden (our own share).
    const bool floats = m_video && m_video->dockFloats();
    if (m_d.m_pVideoDockArea && !floats) m_d.m_pVideoDockArea->setVisible(visible);
    if (m_video) m_video->onUpdateVisible(visible);
    if (m_toolbar) m_toolbar->onUpdateVisible(visible);
}

void LeftPanelView::move(const QPoint&)
{
    // The tips and bars that are windows of their own follow the window.
    if (m_toolbar) m_toolbar->onMoveTipView();
}

void LeftPanelView::raise()
{
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->raise();
    // The bars stay over the videos.
    if (m_d.m_pBottomBar && m_d.m_pBottomBar->isVisible()) m_d.m_pBottomBar->raise();
    if (m_toolbar) m_toolbar->raiseToolbar();
}

void LeftPanelView::onMeetingStarted()
{
    if (m_services->roomMode() == 2) applyDefaultBackground(true);
    if (m_video) m_video->onMeetingStarted();
    if (m_toolbar) {
        m_toolbar->onMeetingStarted();
        m_toolbar->setBottomBarVisible(true);
    }
}

void LeftPanelView::onMeetingReconnected()
{
    // The chat page stays loaded through a reconnect and goes on counting: nothing is carried.
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->clearToolWidgets();
    if (m_video) m_video->resetGalleryVideoLayout();
    if (m_video) m_video->onMeetingReconnected();
    if (m_toolbar) m_toolbar->onMeetingReconnected();
}

void LeftPanelView::hideMeetingViews()
{
    setVisible(false);
    // The meeting is over (its box may wait, a rejoin may follow): the source choice goes with it.
    if (m_share) m_share->closeShareSelectUI();
    // A meeting ended from outside reports no share end: its frame, toolbar, watches and sound go here.
    if (m_share) m_share->closeShareFrameWindow();
    // A screenshot's panels cover every screen and hold the keyboard: over the end box or a
    // rejoin's overlay the user could answer neither.
    CaptureMac::shareInstance()->cancelCapture();
    if (m_d.m_pFloatVideoView) m_d.m_pFloatVideoView->hide();
    if (m_d.m_pBottomBar) m_d.m_pBottomBar->hide();
}

void LeftPanelView::handleMeetingLeave()
{
    // A request of the host still open ends unanswered.
    closeStageRequests();
    closeAllWebWindow();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onMeetingEnded();
    if (m_share) m_share->onMeetingEnded();
    if (m_video) m_video->onMeetingEnded();
    hideMeetingViews();
    MeetingSession::advance();
    Singleton<UserVideoManager>::instance()->uninit();
    if (m_video) m_video->resetGalleryVideoLayout();
}

void LeftPanelView::closeAllPluginWidgets()
{
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->clearToolWidgets();
}

void LeftPanelView::onBreakroomStatusChanged()
{
    if (auto* bar = dynamic_cast<IBottomBar*>(m_d.m_pBottomBar.data())) bar->onBreakroomStatusChanged();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->initWidgets();
}

void LeftPanelView::reInit()
{
    MeetingSession::advance();
    // A record whose leave was dropped with the old session would be told for the next one's.
    m_leftParticipants.clear();
    // Answered now, they would open the microphone or raise a hand where nobody asked.
    closeStageRequests();
    if (m_video) m_video->reInit();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->clearToolWidgets();
    if (m_toolbar) m_toolbar->onRejoin();
    // The rejoined meeting takes the user in with his hand down; his bar must not say it is up.
    if (auto* bar = qobject_cast<HandBar*>(m_d.m_pHandBar.data())) bar->updateHandStatus(false);
    Singleton<UserVideoManager>::instance()->uninit();
    if (m_video) m_video->resetGalleryVideoLayout();
}

void LeftPanelView::onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* userId, const wchar_t*)
{
    const QString uid = copyText(userId);
    if (uid.isEmpty()) return;
    postToSession([this, uid] { onUserOnline(uid); });
}

void LeftPanelView::onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* userId,
                               const wchar_t* meetingUid)
{
    const QString uid = copyText(userId);
    if (uid.isEmpty()) return;
    const QString muid = copyText(meetingUid);
    postToSession([this, uid, muid] { onUserOffline(uid, muid); });
}

void LeftPanelView::onUserVideoAvalible(ZUVSDK::IUserVideo* video)
{
    if (!video) return;
    const QString uid = copyText(video->getUserId()), did = copyText(video->getDeviceId());
    if (uid.isEmpty() || did.isEmpty()) return;
    postToSession([this, uid, did] {
            if (m_video) m_video->onUserVideoAdded(uid, did);
            if (RecordService* record = RecordService::getInstance()) record->videoStreamChanged();
        });
}

void LeftPanelView::onUserVideoRemoved(ZUVSDK::IUserVideo* video)
{
    ConferenceManager::getInstance()->outputLog(2, QStringLiteral("[onUserVideoRemoved]"));
    if (!video) return;
    const QString uid = copyText(video->getUserId()), did = copyText(video->getDeviceId());
    // The record says how many videos the user still publishes.
    const int left = video->getVideoCount();
    if (RosterService* roster = RosterService::getInstance()) roster->notifyUserVideoRemoved(uid, did, left);
    postToSession([this, uid, did, left] {
            if (m_video) m_video->onUserVideoRemoved(uid, did, left);
            if (RecordService* record = RecordService::getInstance()) record->videoStreamChanged();
        });
}

// The old session's board data would be drawn on the new session's board.
void LeftPanelView::onSnapFileReceived(const wchar_t* senderId, const wchar_t* snapFile)
{
    const QString sender = copyText(senderId), path = copyText(snapFile);
    postToSession([this, sender, path] { applySnapFile(sender, path); });
}

void LeftPanelView::onSyncDataReceived(const wchar_t* senderId, const wchar_t* json)
{
    const QString sender = copyText(senderId), text = copyText(json);
    postToSession([this, sender, text] { applySyncData(sender, text); });
}

void LeftPanelView::onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed)
{
    const QString uid = copyText(userId);
    postToSession([this, uid, muted, byHost, failed] {
            if (m_services->isMySelf(uid)) onOwnAudioStatusChanged(muted, byHost);
            Singleton<UserVideoManager>::instance()->onUserAudioStatusChanged(uid, muted);
            if (m_video) m_video->videoContainerManager().onUserAudioStatusChange(uid, muted);
            if (m_video) m_video->onUserAudioStatusChange(uid, muted);
            if (m_toolbar) m_toolbar->onUserAudioStatusChange(uid.toStdWString().c_str(), muted, byHost, failed);
        });
}

void LeftPanelView::onUserVideoStatusChange(const wchar_t* userId, ZUVSDK::IUserVideo* video)
{
    const QString uid = copyText(userId);
    const QString did = video ? copyText(video->getDeviceId()) : QString();
    const bool off = !video || video->getVideoStatus() != 0;
    postToSession([this, uid, did, off] {
            if (!did.isEmpty()) {
                Singleton<UserVideoManager>::instance()->onUserVideoStatusChanged(uid, did, off);
                if (m_video) m_video->videoContainerManager().onUserVideoStatusChange(uid, did, off);
                if (m_video) m_video->onUserVideoStatusChange(uid, did, off);
            }
            // The camera state itself is read from the participant record.
            if (m_toolbar) m_toolbar->onUserVideoStatusChange(uid.toStdWString().c_str(), true, false, false);
        });
}

void LeftPanelView::onLowOrRaiseHandStatusChanged(const wchar_t* userId, bool lowered, bool byOther)
{
    const QString uid = copyText(userId);
    if (uid.isEmpty()) return;
    postToSession([this, uid, lowered, byOther] { onHandStatusChangeNotification(uid, lowered, byOther); });
}

void LeftPanelView::onAudioVolumeIndication(const wchar_t* userId, unsigned int volume, int totalVolume)
{
    const QString uid = copyText(userId);
    postToSession([this, uid, volume, totalVolume] { onVolumeIndication(uid, volume, totalVolume); });
}

void LeftPanelView::onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* list)
{
    if (!list) return;
    QStringList speakers;
    QString names;
    ConferenceManager* cm = ConferenceManager::getInstance();
    for (int i = 0; i < list->count(); ++i) {
        const QString uid = copyText(list->item(i));
        speakers << uid;
        names += cm->getUserNameFromList(uid.toStdWString()) + QLatin1Char(';');
    }
    cm->outputLog(3, QStringLiteral("[%1] size:%2, name:%3.")
                         .arg(QStringLiteral("onUserActiveAudioChange"))
                         .arg(speakers.size())
                         .arg(names));
    postToSession([this, speakers, names] { onSpeakerChanged(speakers, names); });
}


void LeftPanelView::onNameChangeNotification(const QString& userId, const QString& newName)
{
    if (m_services->isMySelf(userId))
        emit sgnPopupToast(0, QApplication::tr("Your name has been changed to%1").arg(newName));
    if (m_video) m_video->onUserNameChanged(userId, newName);
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data()))
        active->onUserNameChanged(userId, newName);
}

void LeftPanelView::onHandStatusChangeNotification(const QString& userId, bool lowered, bool byOther)
{
    // A hand of someone the meeting does not know is nobody's.
    if (!m_services->hasParticipant(userId)) return;
    const bool self = m_services->isMySelf(userId), host = m_services->isMeHost();
    if (lowered) {
        emit sgnPopupToast(2, userId);  // off the raise-hand list
        if (self && !host) {
            if (byOther) {
                const QString role = m_services->roomMode() == 2 ? QApplication::tr("teacher") : QApplication::tr("host");
                // The text names no role; a translation may.
                QString text = QApplication::tr("Please put down you hand");
                if (text.contains(QLatin1String("%1"))) text = text.arg(role);
                emit sgnPopupToast(0, text);
            }
            if (auto* box = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr(QStringLiteral("HandRaisedAlready")))) {
                box->close();
                delete box;
            }
        }
    } else if (host) {
        emit sgnPopupToast(1, userId);  // onto the raise-hand list
    }
    if (self)
        if (auto* bar = qobject_cast<HandBar*>(m_d.m_pHandBar.data())) bar->updateHandStatus(!lowered);
    if (m_video) m_video->onLowOrRaiseHandStatusChanged(userId, lowered, byOther);
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data()))
        active->onLowOrRaiseHandStatusChanged(userId, lowered, byOther);
}

void LeftPanelView::onVolumeIndication(const QString& userId, unsigned int volume, int totalVolume)
{
    if (m_video) m_video->onAudioVolumeIndication(userId, volume, totalVolume);
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data()))
        active->onAudioVolumeIndication(userId, volume, totalVolume);
    if (!m_services->isMySelf(userId)) return;
    // The own level also shows on the bars' microphone buttons.
    if (auto* bar = qobject_cast<BottomBar*>(m_d.m_pBottomBar.data()))
        bar->onAudioVolumeIndication(userId, volume, totalVolume);
    for (QWidget* w : {m_d.m_pMiniBottomBar.data(), m_d.m_pShareToolbar.data()})
        if (w && w->metaObject()->indexOfMethod("onAudioVolumeIndication(QString,uint,int)") >= 0)
            QMetaObject::invokeMethod(w, "onAudioVolumeIndication", Qt::DirectConnection, Q_ARG(QString, userId),
                                      Q_ARG(uint, volume), Q_ARG(int, totalVolume));
}

void LeftPanelView::onSpeakerChanged(const QStringList& speakers, const QString& names)
{
    if (auto* floatView = qobject_cast<FloatModeView*>(m_d.m_pFloatVideoView.data()))
        floatView->onSlotSpeakerChanged(speakers.value(0), names);
    if (m_video) m_video->onUserActiveAudioChange(speakers);
    if (auto* active = qobject_cast<ShareContainer*>(m_d.m_pActiveVideoView.data())) active->onUserTalkingStatusChange();
}

void LeftPanelView::changeVideoLayout(int layout)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1]:display mode changed, mode=%2").arg(QStringLiteral("changeVideoLayout")).arg(layout));
    if (m_video) m_video->onVideoLayoutChanged(layout);
    if (m_toolbar) m_toolbar->raiseToolbar();
    // A local recording follows the layout.
    if (RecordService* record = RecordService::getInstance(); record && m_services->isInMeeting())
        record->layoutChanged(layout);
}

void LeftPanelView::onEnterFullScreenMode(bool enter, bool relayout)
{
    m_bFullScreen = enter;
    if (relayout) {
        ConferenceManager* cm = ConferenceManager::getInstance();
        int layout = VideoLayoutFloating;
        if (enter)
            cm->outputLog(3, QStringLiteral("[%1]:is sharing(%2)")
                                 .arg(QStringLiteral("onEnterFullScreenMode"))
                                 .arg(cm->isViewOtherSharing() ? 1 : 0));
        else
            layout = Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(m_services->roomMode());
        changeVideoLayout(layout);
        if (auto* bar = qobject_cast<RecordToolbarWidget*>(m_d.m_pRecordToolbar.data())) bar->setIconFrameVisible(enter);
    } else if (m_services->isInMeeting() && m_toolbar) {
        m_toolbar->setBottomBarVisible(m_services->roomMode() == 2);
    }
}

void LeftPanelView::onMeetingModeChanged(int mode)
{
    applyDefaultBackground(mode == 2);
    if (m_share) m_share->onMeetingModeChanged(mode);
    if (m_video) m_video->onMeetingModeChanged(mode);
    if (m_toolbar) m_toolbar->onMeetingModeChanged(mode);
    m_services->putDownMyHand();
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onMeetingModeChanged(mode);
    // The page windows belong to a class.
    setAllWebWindowVisible(mode == 2);
}

void LeftPanelView::showBottomToolbar(bool show)
{
    if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(show);
}

void LeftPanelView::handleUserShareStatusChanged(int status, const QString& userId)
{
    AppData* appData = Singleton<AppData>::instance();
    ConferenceManager* cm = ConferenceManager::getInstance();
    const bool teaching = cm->roomMode() == 2;
    auto recordLayout = [this](int mode) {
        if (RecordService* record = RecordService::getInstance(); record && m_services->isInMeeting())
            record->layoutChanged(mode);
    };
    switch (status) {
        case 2:
            // Sharing our own screen: the speakers go to the float window; a class keeps its layout.
            if (teaching)
                recordLayout(VideoLayoutFloating);
            else
                changeVideoLayout(VideoLayoutFloating);
            break;
        case 3:
            changeVideoLayout(teaching ? VideoLayoutListTop : appData->preferredVideoLayout);
            break;
        case 4:
            if (appData->fullScreen) break;
            changeVideoLayout(!teaching && cm->isAutoFullScreenWhenViewShare() ? VideoLayoutFloating
                                                                                : VideoLayoutListTop);
            break;
        case 5:
            if (appData->currentVideoLayout == VideoLayoutFloating)
                recordLayout(VideoLayoutFloating);
            else if (teaching)
                recordLayout(VideoLayoutListTop);
            else
                changeVideoLayout(appData->preferredVideoLayout);
            break;
        default:
            break;
    }
    // Our own floating speakers stay out of the screen we share.
    if (status == 2 && m_d.m_pFloatVideoView) m_services->blockWindowFromScreenShare(m_d.m_pFloatVideoView);
    if (m_share) m_share->onShareStatusChanged(status);
    if (m_video) m_video->onShareStatusChanged(status, userId);
    if (m_toolbar) {
        m_toolbar->raiseToolbar();
        m_toolbar->onShareStatusChanged(status);
    }
    if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->onRecvShareStatusChanged(status);
}

void LeftPanelView::onActiveVideoUserChanged(const wchar_t* userId)
{
    const QString uid = copyText(userId);
    if (uid.isEmpty()) return;
    postToSession([this, uid] {
            if (m_video) m_video->onActiveVideoUserChanged(uid);
        });
}

void LeftPanelView::onRoomModeChanged(const char*, bool)
{
    // The old session's change would put down a hand raised in the new one.
    postToSession([this] { onMeetingModeChanged(ConferenceManager::getInstance()->roomMode()); });
}

void LeftPanelView::onUserRoleChanged(const wchar_t* userId)
{
    const QString uid = copyText(userId);
    postToSession([this, uid] {
            if (m_toolbar) m_toolbar->onUserRoleChanged(uid);
        });
}

void LeftPanelView::applySnapFile(const QString&, const QString& path)
{
    // The snapshot is the one our own request downloaded from the conference: the event names no
    // participant, so only its place is checked. The file may still be on its way (the manager
    // waits for it): its folder's links are resolved, as the download folder's are.
    QString snap;
    if (!path.isEmpty()) {
        if (zuv::platform::isInsideFolder(path, m_services->downloadFolder()))
            snap = zuv::platform::resolvedPath(path);
        else
            ConferenceManager::getInstance()->outputLog(
                3, "[applySnapFile]:snapshot outside the download folder refused.");
    }
    // No snapshot (a damaged download or a refused one): the restore goes on without it (the
    // manager replays what it holds) instead of leaving the board restoring for good.
    if (m_d.m_pSyncData) m_d.m_pSyncData->syncBrushHistoryData(snap);
    m_services->syncBrushHistory(snap);
}

void LeftPanelView::applySyncData(const QString& senderId, const QString& json)
{
    // Who may change what is the synchronised-data manager's to say: tool windows and the board are
    // everybody's, layers and layouts the host's, the full list only the answer to our request.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_services->postErrorLog("ERROR-PARSE-FREELAYOUTS-FAIL", error.error != QJsonParseError::NoError
                                                                     ? error.errorString()
                                                                     : "not an object");
        return;
    }
    m_services->receiveSyncData(senderId, doc.object());
    if (m_d.m_pSyncData)
        m_d.m_pSyncData->recvData(senderId, doc.object());
    else if (m_video)
        m_video->onRecvSyncData(senderId, doc.object());
}

void LeftPanelView::onParticipantInvited(const QString& userId, const QString& name, const QString& avatar)
{
    if (m_video) m_video->onUserInvited(userId, name, avatar);
}

void LeftPanelView::onInvitedStatusChanged(const QString& userId, int status)
{
    if (m_video) {
        m_video->onInvitedStatusChanged(userId, status);
        return;
    }
    Singleton<UserVideoManager>::instance()->onUserInvitedStatusChanged(userId, status);
    forEachTile([&](VideoContainer* tile) {
        if (tile->userId() == userId) tile->updateInviteStatus(status);
    });
}

void LeftPanelView::onUserOnline(const QString& userId)
{
    if (m_video) m_video->onUserOnline(userId, {});
}

void LeftPanelView::onUserOffline(const QString& userId, const QString& meetingUserId)
{
    const QString participant = m_leftParticipants.take(userId);
    if (m_video) m_video->onUserOffline(userId, false, meetingUserId, participant);
}

bool LeftPanelView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseMove:
        case QEvent::Enter:
            if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(true);
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
            // Escape leaves full screen (the window ignores it outside full screen).
            emit sgnEnterFullscreen(false);
            return true;
        case QEvent::Resize:
            if (watched == m_d.m_pActiveVideoView && m_d.m_pRecordToolbar)
                m_d.m_pRecordToolbar->move(m_d.m_pActiveVideoView->mapToGlobal(QPoint(0, 0)) + QPoint(10, 10));
            break;
        case QEvent::Leave:
            qDebug() << "================LeftPanelView::leave=================";
            break;
        case QEvent::Close:
            qDebug() << "================LeftPanelView::close=================";
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void LeftPanelView::applyDefaultBackground(bool teaching)
{
    AppConfig* config = Singleton<AppConfig>::instance();
    if (!config->mainImageAllWhite()) return;
    QString path = config->backgroundImage();
    if (teaching) path = QDir::cleanPath(QFileInfo(path).absolutePath() + QStringLiteral("/default"));
    config->loadBackgroundImage(path, true);
    if (QUIService* ui = QUIService::getInstance()) {
        emit ui->SgnSkinImageChanged(path);
        emit ui->SgnTransparenceChanged(true);
    }
}

void LeftPanelView::onTransparenceChanged(bool)
{
    if (m_d.m_pBottomBar) m_d.m_pBottomBar->update();
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->update();
}

void LeftPanelView::on_slot_showToastView(int type, const QString& text)
{
    if (m_services->isInMeeting() && m_toolbar) m_toolbar->setBottomBarVisible(true);
    if (text.isEmpty()) return;
    if (type == 1 || type == 2) {
        if (m_toolbar) m_toolbar->stopAutoHideTimer();
        if (!m_d.m_pBottomBar) return;
        // The list hangs at the bar's participants button, in a class and in a meeting.
        if (auto* bar = dynamic_cast<IBottomBar*>(m_d.m_pBottomBar.data())) {
            m_services->showToastAt(type, text, bar->getRosterBtnPos(), Qt::AlignTop);
            return;
        }
    }
    m_services->showToast(type, text);
}
