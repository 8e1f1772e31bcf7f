#include "LeftPanelView.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QWidget>

#include "AppData.h"
#include "ConferenceManager.h"
#include "MeetingServices.h"
#include "UserVideoManager.h"
#include "VideoDockArea.h"
#include "util/Singleton.h"

namespace {
QString copyText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
}  // namespace

LeftPanelView::LeftPanelView(QWidget* bkWidget, MeetingServices* services)
    : QObject(bkWidget), m_services(services)
{
    m_d.m_pBkWidget = bkWidget;
    m_d.m_pVideoDockArea = new VideoDockArea(bkWidget, m_services->configuredMaxPerPage());
    m_d.m_pVideoDockArea->hide();
    Singleton<AppData>::instance()->leftPanel = this;
    ConferenceManager::getInstance()->addSDKWrapperEventListener(this);
}

LeftPanelView::~LeftPanelView()
{
    // Waits for a fan-out in progress: no SDK event reaches this object after this line.
    ConferenceManager::getInstance()->removeSDKWrapperEventListener(this);
    AppData* appData = Singleton<AppData>::instance();
    if (appData->leftPanel == this) appData->leftPanel = nullptr;
}

void LeftPanelView::setGeometry(int x, int y, int w, int h)
{
    m_d.m_rect = QRect(x, y, w, h);
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->setGeometry(m_d.m_rect);
}

void LeftPanelView::setVisible(bool visible)
{
    m_d.m_bVisible = visible;
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->setVisible(visible);
}

void LeftPanelView::raise()
{
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->raise();
}

void LeftPanelView::onMeetingStarted()
{
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

void LeftPanelView::onMeetingReconnected()
{
    onMeetingStarted();
}

void LeftPanelView::hideMeetingViews()
{
    setVisible(false);
}

void LeftPanelView::handleMeetingLeave()
{
    hideMeetingViews();
    Singleton<UserVideoManager>::instance()->uninit();
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

void LeftPanelView::reInit()
{
    Singleton<UserVideoManager>::instance()->uninit();
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

void LeftPanelView::onUserVideoAvalible(ZUVSDK::IUserVideo* video)
{
    if (!video) return;
    const QString uid = copyText(video->getUserId()), did = copyText(video->getDeviceId());
    if (uid.isEmpty() || did.isEmpty()) return;
    QMetaObject::invokeMethod(
        this,
        [this, uid, did] {
            Singleton<UserVideoManager>::instance()->onVideoAdded(uid, did);
            if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
        },
        Qt::QueuedConnection);
}

void LeftPanelView::onUserVideoRemoved(ZUVSDK::IUserVideo* video)
{
    if (!video) return;
    const QString uid = copyText(video->getUserId()), did = copyText(video->getDeviceId());
    QMetaObject::invokeMethod(
        this,
        [this, uid, did] {
            Singleton<UserVideoManager>::instance()->onVideoRemoved(uid, did);
            if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
        },
        Qt::QueuedConnection);
}

void LeftPanelView::onSnapFileReceived(const wchar_t* senderId, const wchar_t* snapFile)
{
    QMetaObject::invokeMethod(this, "applySnapFile", Qt::QueuedConnection, Q_ARG(QString, copyText(senderId)),
                              Q_ARG(QString, copyText(snapFile)));
}

void LeftPanelView::onSyncDataReceived(const wchar_t* senderId, const wchar_t* json)
{
    QMetaObject::invokeMethod(this, "applySyncData", Qt::QueuedConnection, Q_ARG(QString, copyText(senderId)),
                              Q_ARG(QString, copyText(json)));
}

void LeftPanelView::applySnapFile(const QString& senderId, const QString& path)
{
    if (!m_services->isUserHost(senderId) && !m_services->isMySelf(senderId)) {
        ConferenceManager::getInstance()->outputLog(3,
                                                    "[applySnapFile]:sender may not share whiteboard data.");
        return;
    }
    const QString folder = QFileInfo(m_services->downloadFolder()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) {
        ConferenceManager::getInstance()->outputLog(
            3, "[applySnapFile]:snapshot outside the download folder refused.");
        return;
    }
    m_services->syncBrushHistory(file);
}

void LeftPanelView::applySyncData(const QString& senderId, const QString& json)
{
    if (!m_services->isUserHost(senderId) && !m_services->isMySelf(senderId)) {
        ConferenceManager::getInstance()->outputLog(3, "[applySyncData]:sender may not change the layout.");
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_services->postErrorLog("ERROR-PARSE-FREELAYOUTS-FAIL", error.error != QJsonParseError::NoError
                                                                     ? error.errorString()
                                                                     : "not an object");
        return;
    }
    m_services->receiveSyncData(senderId, doc.object());
}

void LeftPanelView::onParticipantInvited(const QString& userId, const QString& name, const QString& avatar)
{
    Singleton<UserVideoManager>::instance()->onUserInvited(userId, name, avatar);
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

void LeftPanelView::onInvitedStatusChanged(const QString& userId, int status)
{
    Singleton<UserVideoManager>::instance()->onUserInvitedStatusChanged(userId, status);
}

void LeftPanelView::onUserOnline(const QString& userId)
{
    Singleton<UserVideoManager>::instance()->onUserJoined(userId, {});
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

void LeftPanelView::onUserOffline(const QString& userId)
{
    Singleton<UserVideoManager>::instance()->onUserOffline(userId);
    if (m_d.m_pVideoDockArea) m_d.m_pVideoDockArea->refresh();
}

bool LeftPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape leaves full screen.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        Singleton<AppData>::instance()->fullScreen)
        emit sgnEnterFullscreen(false);
    return QObject::eventFilter(watched, event);
}
