#pragma once

// The tile pool: creates ordinary tiles on the main container, takes back the ones no longer
// shown (first in, first out) and passes participant events on to the tiles showing that user.
// A destroyed tile leaves both lists at once.

#include <QList>
#include <QObject>
#include <QPointer>

#include "ShareContainer.h"
#include "VideoContainer.h"

class VideoContainerManager : public QObject {
    Q_OBJECT
public:
    VideoContainerManager() = default;

    void setMainContainer(QWidget* container) { m_mainContainer = container; }
    // The active view's tile: made hidden on the main container when none lives.
    QPointer<ShareContainer> getActiveContainer();
    QPointer<ShareContainer> createActiveContainer();
    VideoContainer* getContainerFromFreeList();
    VideoContainer* getNormalContainer();
    VideoContainer* createVideoContainer();
    void pushContainer(VideoContainer* tile);
    // Deletes every tile that is not layered; the layered ones are no longer known to the pool.
    void uninit();

    void onUserNameChanged(const QString& uid, const QString& name);
    void onUserAudioStatusChange(const QString& uid, bool muted);
    void onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool muted);
    void onUserPhoneCallChanged(const QString& uid, bool inCall);
    void onUserNetworkQualityChanged(const QString& uid, int quality);
    void onLowOrRaiseHandStatusChanged(const QString& uid, bool lowered, bool byOther);
    void onUserActiveAudioChange(const QStringList& speakers);
    void onAudioVolumeIndication(const QString& uid, unsigned int volume, int totalVolume);
    // Tiles draw nothing for the room-wide mute; kept so every event has the same road.
    void onHostMuteAllAudio(bool muted, bool allowUnmuteBySelf);
    // The tiles that show a share as a gallery video follow its pause and resume.
    void onShareStatusChanged(int status);

    // Every tile the pool made that still lives.
    const QList<VideoContainer*>& tiles() const { return m_totalList; }
    int freeCount() const { return m_freeList.size(); }
    int totalCount() const { return m_totalList.size(); }

signals:
    void sgnVideoViewClicked(const QString& uid, const QString& streamId, bool share);
    void sgnVideoViewLayered(bool layered, const QString& uid, const QString& streamId, const QString& layerType,
                             QPoint offset);

private:
    void forget(QObject* tile);

    QPointer<QWidget> m_mainContainer;
    QPointer<ShareContainer> m_activeContainer;
    QList<VideoContainer*> m_freeList;
    QList<VideoContainer*> m_totalList;
};
