#include "VideoContainerManager.h"

#include "ConferenceManager.h"

VideoContainer* VideoContainerManager::getContainerFromFreeList()
{
    return m_freeList.isEmpty() ? nullptr : m_freeList.takeFirst();
}

VideoContainer* VideoContainerManager::getNormalContainer()
{
    if (VideoContainer* tile = getContainerFromFreeList()) return tile;
    return createVideoContainer();
}

QPointer<ShareContainer> VideoContainerManager::getActiveContainer()
{
    if (!m_activeContainer) m_activeContainer = createActiveContainer();
    return m_activeContainer;
}

QPointer<ShareContainer> VideoContainerManager::createActiveContainer()
{
    auto* tile = new ShareContainer(2, m_mainContainer);
    tile->hide();
    if (m_mainContainer) tile->installEventFilter(m_mainContainer);
    return tile;
}

VideoContainer* VideoContainerManager::createVideoContainer()
{
    auto* tile = new VideoContainer(3, m_mainContainer);
    tile->hide();
    if (m_mainContainer) tile->installEventFilter(m_mainContainer);
    connect(tile, &VideoContainer::sigViewClicked, this, &VideoContainerManager::sgnVideoViewClicked);
    connect(tile, &VideoContainer::sigViewLayered, this, &VideoContainerManager::sgnVideoViewLayered);
    // Direct: a list must never hold a tile that is gone, not even until a queued handler runs.
    connect(tile, &QObject::destroyed, this, &VideoContainerManager::forget, Qt::DirectConnection);
    connect(
        tile, &VideoContainer::closed, this, [this, tile] { forget(tile); }, Qt::DirectConnection);
    m_totalList.append(tile);
    ConferenceManager::getInstance()->outputLog(
        2,
        QStringLiteral("[createVideoContainer]:wid:%1,total:%2").arg(tile->viewId()).arg(m_totalList.size()));
    return tile;
}

void VideoContainerManager::forget(QObject* tile)
{
    m_freeList.removeIf([tile](VideoContainer* t) { return static_cast<QObject*>(t) == tile; });
    m_totalList.removeIf([tile](VideoContainer* t) { return static_cast<QObject*>(t) == tile; });
}

void VideoContainerManager::pushContainer(VideoContainer* tile)
{
    if (!tile || m_freeList.contains(tile)) return;
    m_freeList.append(tile);
}

void VideoContainerManager::uninit()
{
    m_freeList.clear();
    const QList<VideoContainer*> tiles = m_totalList;
    m_totalList.clear();
    for (VideoContainer* tile : tiles)
        if (!tile->m_bLayered) tile->deleteLater();
}

void VideoContainerManager::onUserNameChanged(const QString& uid, const QString& name)
{
    for (VideoContainer* tile : m_totalList) tile->onUserNameChanged(uid, name);
}

void VideoContainerManager::onUserAudioStatusChange(const QString& uid, bool muted)
{
    for (VideoContainer* tile : m_totalList) tile->onUserAudioStatusChange(uid, muted);
}

void VideoContainerManager::onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool muted)
{
    for (VideoContainer* tile : m_totalList) tile->onUserVideoStatusChange(uid, deviceId, muted);
}

void VideoContainerManager::onUserPhoneCallChanged(const QString& uid, bool inCall)
{
    for (VideoContainer* tile : m_totalList)
        if (!uid.isEmpty() && tile->userId() == uid) tile->setPhoneCallStatus(inCall);
}

void VideoContainerManager::onShareStatusChanged(int status)
{
    for (VideoContainer* tile : m_totalList)
        if (tile->m_bIsShareVideo) tile->updateShareStatus(status);
}

void VideoContainerManager::onUserNetworkQualityChanged(const QString& uid, int quality)
{
    for (VideoContainer* tile : m_totalList)
        if (!uid.isEmpty() && tile->userId() == uid) tile->setNetworkStatus(quality);
}

void VideoContainerManager::onLowOrRaiseHandStatusChanged(const QString& uid, bool lowered, bool byOther)
{
    for (VideoContainer* tile : m_totalList) tile->onLowOrRaiseHandStatusChanged(uid, lowered, byOther);
}

void VideoContainerManager::onUserActiveAudioChange(const QStringList& speakers)
{
    for (VideoContainer* tile : m_totalList) tile->onUserTalkingStatusChange(speakers);
}

void VideoContainerManager::onAudioVolumeIndication(const QString& uid, unsigned int volume, int)
{
    for (VideoContainer* tile : m_totalList) tile->onAudioVolumeIndication(uid, volume);
}

void VideoContainerManager::onHostMuteAllAudio(bool, bool) {}
