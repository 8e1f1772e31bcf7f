/*
 * Hands out video tiles, reusing returned ones before making new ones, and spreads participant
 * events over them. The total list holds the tiles made here and the free list those waiting for
 * reuse, so a waiting tile is in both and still receives events. The active view is kept apart
 * from both lists and is addressed separately where an event concerns it. Clicks and layer
 * requests travel the other way, from each tile through this object's own signals. Both lists hold
 * plain pointers, so they rely on forget running before a tile is gone.
 */
#include "VideoContainerManager.h"

#include "ConferenceManager.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

}  // namespace

// Returns null when no tile waits. The tile taken out stays in the total list, so it keeps
// receiving events.
VideoContainer* VideoContainerManager::getContainerFromFreeList()
{
    return m_freeList.isEmpty() ? nullptr : m_freeList.takeFirst();
}

// A reused tile comes as it was pushed: nothing is reset on the way in or out, so the caller must
// set it up for its new user.
VideoContainer* VideoContainerManager::getNormalContainer()
{
    if (VideoContainer* tile = getContainerFromFreeList()) return tile;
    return createVideoContainer();
}

QPointer<ShareContainer> VideoContainerManager::getActiveContainer()
{
    // The QPointer turns null when the view is destroyed, so the next call makes a new one.
    if (!m_activeContainer) m_activeContainer = createActiveContainer();
    return m_activeContainer;
}

// Makes a new view on each call and does not store it; getActiveContainer does that.
QPointer<ShareContainer> VideoContainerManager::createActiveContainer()
{
    auto* tile = new ShareContainer(2, m_mainContainer);
    tile->hide();
    if (m_mainContainer) tile->installEventFilter(m_mainContainer);
    return tile;
}

// The new tile goes to the caller and not into the free list; it gets there only through
// pushContainer. The main container should be set first, or the tile is made without its event
// filter.
VideoContainer* VideoContainerManager::createVideoContainer()
{
    auto* tile = new VideoContainer(3, m_mainContainer);
    tile->hide();
    if (m_mainContainer) tile->installEventFilter(m_mainContainer);
    // Signal to signal, so listeners connect once to the pool instead of to each tile.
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

// Called on close and again on destruction. By the time destroyed is emitted only the QObject part
// is left, so the pointer may be compared but no tile method may be called on it.
void VideoContainerManager::forget(QObject* tile)
{
    const auto same = [tile](VideoContainer* t) { return static_cast<QObject*>(t) == tile; };
    // Both removals must run, since a waiting tile is in both lists.
    const bool inFree = m_freeList.removeIf(same) > 0;
    const bool inTotal = m_totalList.removeIf(same) > 0;
    if (!inFree && !inTotal) return;  // a close and then the destruction: told once
    log(3, QStringLiteral("[operator()],video container destory."));
    if (inFree) log(3, QStringLiteral("[operator()],find in free list."));
    if (inTotal) log(3, QStringLiteral("[operator()],find in total list."));
}

void VideoContainerManager::pushContainer(VideoContainer* tile)
{
    // A tile listed twice would be handed out to two users at once.
    if (!tile || m_freeList.contains(tile)) return;
    m_freeList.append(tile);
    log(2, QStringLiteral("[pushContainer]:wid:%1,free size:%2.").arg(tile->viewId()).arg(m_freeList.size()));
}

void VideoContainerManager::uninit()
{
    log(2, QStringLiteral("[uninit]in."));
    m_freeList.clear();
    // The loop works on a copy and the member list is emptied first, so the later destruction
    // finds nothing in forget and logs nothing.
    const QList<VideoContainer*> tiles = m_totalList;
    m_totalList.clear();
    for (VideoContainer* tile : tiles)
        if (!tile->m_bLayered) tile->deleteLater();
}

void VideoContainerManager::onUserNameChanged(const QString& uid, const QString& name)
{
    log(3, QStringLiteral("[onUserNameChanged],userId:%1").arg(uid));
    // The active view hears every rename: its caption may name the sharer.
    if (m_activeContainer) m_activeContainer->onUserNameChanged(uid, name);
    // No filtering by user here: each tile gets the id and judges for itself.
    for (VideoContainer* tile : m_totalList) tile->onUserNameChanged(uid, name);
}

void VideoContainerManager::onUserAudioStatusChange(const QString& uid, bool muted)
{
    log(3, QStringLiteral("[onUserAudioStatusChange],userId:%1").arg(uid));
    for (VideoContainer* tile : m_totalList) tile->onUserAudioStatusChange(uid, muted);
}

void VideoContainerManager::onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool muted)
{
    log(3, QStringLiteral("[onUserVideoStatusChange],userId:%1, devId:%2").arg(uid, deviceId));
    // In any letter case, as the registry's record hears it: else the tile kept the avatar while the
    // record's stream was on.
    for (VideoContainer* tile : m_totalList) {
        // Both ids must match: when a user has two cameras, a change on one leaves the other's
        // tile alone.
        if (!sameId(tile->userId(), uid) || !sameId(tile->deviceId(), deviceId)) continue;
        log(3, QStringLiteral("[onUserVideoStatusChange] find, userId:%1, devId:%2").arg(uid, deviceId));
        tile->onUserVideoStatusChange(uid, deviceId, muted);
    }
}

void VideoContainerManager::onUserPhoneCallChanged(const QString& uid, bool inCall)
{
    // A tile that shows nobody has an empty user id, so without the first test an empty uid would
    // match it.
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
    log(3, QStringLiteral("[onLowOrRaiseHandStatusChanged]user(%1) raised(%2) the hand,list size(%3).")
               .arg(uid)
               .arg(int(lowered))
               .arg(m_totalList.size()));
    for (VideoContainer* tile : m_totalList) tile->onLowOrRaiseHandStatusChanged(uid, lowered, byOther);
}

void VideoContainerManager::onUserActiveAudioChange(const QStringList& speakers)
{
    // The whole list goes to each tile, so one whose user is no longer in it can tell that too.
    for (VideoContainer* tile : m_totalList) tile->onUserTalkingStatusChange(speakers);
}

void VideoContainerManager::onAudioVolumeIndication(const QString& uid, unsigned int volume, int value)
{
    log(3, QStringLiteral("[onAudioVolumeIndication],userId:%1").arg(uid));
    // The active view is told only about its own user and also gets the third value; the tiles get
    // every user's volume without it.
    if (m_activeContainer && !uid.isEmpty() && m_activeContainer->userId() == uid)
        m_activeContainer->onAudioVolumeIndication(uid, volume, value);
    for (VideoContainer* tile : m_totalList) tile->onAudioVolumeIndication(uid, volume);
}

void VideoContainerManager::onHostMuteAllAudio(bool, bool) {}
