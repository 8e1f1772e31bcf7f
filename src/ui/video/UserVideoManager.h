#pragma once

// One record per participant video (RTC user id and device id, which is also the stream id; "0"
// marks a participant without a camera stream), per invited user and for the remote share. The
// list order is the gallery order: host, local user, others by join time, invited users last.
// Each record subscribes its remote stream 1000 ms after its first tile became visible and
// unsubscribes it 1000 ms after the last one went, so tiles handed between pages cost nothing.
// Ids compare without regard to letter case everywhere, so a record found by a lookup is also
// the one the user's offline removes.

#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Ids compare without regard to letter case, everywhere.
bool sameId(const QString& a, const QString& b);
// The stream id of a record without a camera stream: none, or the placeholder "0".
bool isNoCameraId(const QString& did);
// The id is the user's own or that of the user's screen share ("SCREEN_CAST_" and the user id).
bool idOfUser(const QString& id, const QString& uid);

// The one-shot 1000 ms timer of a record; restart() re-arms it.
class SubscribeTimer {
public:
    virtual ~SubscribeTimer() = default;
    virtual void restart() = 0;
    virtual void stop() = 0;
};

struct ParticipantFacts {
    bool host = false;
    bool self = false;
    bool onStage = true;
    qint64 joinTime = 0;
    QString thirdPartyUid;
    bool phoneCall = false;
    int networkQuality = 0;
    QString avatarUrl = {};
    int reward = 0;
    bool authorized = false;
    bool handUp = false;
    bool audioMuted = true;
};

// What the registry asks of the meeting: the participants, the sort keys and the subscriptions.
class UserVideoBackend {
public:
    virtual ~UserVideoBackend() = default;
    virtual std::optional<ParticipantFacts> participant(const QString& uid) = 0;
    virtual qint64 userJoinTime(bool host, bool self, qint64 joinTime) = 0;
    virtual qint64 selfJoinTime() = 0;
    virtual qint64 participantJoinTime(const QString& uid) = 0;
    virtual void subscribe(const QString& uid, const QString& did) = 0;
    virtual void unsubscribe(const QString& uid, const QString& did) = 0;
    virtual std::unique_ptr<SubscribeTimer> makeTimer(QObject* owner, std::function<void()> onExpiry) = 0;
};

// The backend over the conference manager with real timers.
std::unique_ptr<UserVideoBackend> makeConferenceUserVideoBackend();

class UserVideo : public QObject {
    Q_OBJECT
public:
    explicit UserVideo(UserVideoBackend* backend);
    ~UserVideo() override;

    QString m_uid;
    QString m_did;
    QString m_ucUid;
    QString m_name;
    QString m_avatar;
    qint64 m_joinTime = 0;
    bool m_bHasVideo = false;
    bool m_bIsShare = false;
    bool m_bIsSelf = false;
    bool m_bOnStage = true;
    bool m_bInLayer = false;
    bool m_bVideoOff = true;
    bool m_bAudioMuted = true;
    bool m_bVisible = false;
    bool m_bInvited = false;
    int m_inviteStatus = -1;
    QMap<quint64, bool> m_views;

    bool isNeedMuteVideo() const;
    void attachView(quint64 windowId);
    void detachView(quint64 windowId);
    void setVisible(quint64 windowId, bool visible);
    void updateVideoStatus(bool muted);
    // What the meeting knows of this record's participant now, nothing for one it does not know.
    std::optional<ParticipantFacts> participant() const;
    // The meeting's sort keys, for the tiles showing this record.
    qint64 userJoinTime(bool host, bool self, qint64 joinTime) const;
    qint64 selfJoinTime() const;
    // Asks for the stream at once (a tile whose video came on where it is seen).
    void subscribeNow();

private:
    void onTimer();

    UserVideoBackend* m_backend;
    std::unique_ptr<SubscribeTimer> m_subscribeTimer;
};

using UserVideoPtr = QSharedPointer<UserVideo>;

class UserVideoManager {
public:
    UserVideoManager();
    ~UserVideoManager();

    // Replaces the backend (tests); drops every record first.
    void setBackend(std::unique_ptr<UserVideoBackend> backend);

    void onUserJoined(const QString& uid, const QString& ucUid);
    UserVideoPtr getByUserId(const QString& uid, const QString& ucUid);
    UserVideoPtr getByUserId(const QString& uid);
    int onUserOffline(const QString& uid);
    void onUserInvited(const QString& ucUid, const QString& name, const QString& avatar);
    void onUserInvitedStatusChanged(const QString& ucUid, int status);
    void onVideoAdded(const QString& uid, const QString& did);
    void onVideoRemoved(const QString& uid, const QString& did, bool flag = false);
    int getVideoCount(const QString& uid);
    void onUserAudioStatusChanged(const QString& uid, bool muted);
    void onUserVideoStatusChanged(const QString& uid, const QString& did, bool muted);
    void onUserStageStatusChanged(const QString& uid, bool onStage);
    void onShareStatusChanged(int status, const QString& uid, const QString& did);
    int getCount();
    void onHostChangeNotification(const QString& uid);
    void setVideoVisible(const QString& uid, const QString& did, quint64 windowId, bool visible);
    bool hasShareVideoView();
    bool isShareVideoViewShowing();
    void showShareVideoInGallery(bool show);
    UserVideoPtr shareVideo();
    UserVideoPtr getSelf();
    UserVideoPtr getByIndex(int index);
    UserVideoPtr getByDeviceId(const QString& uid, const QString& did);
    int getOnStageCount();
    bool canPageUp(int index);
    bool canPageDown(int index);
    bool isLastVideoView(int index) { return !canPageDown(index); }
    void attachRenderView(const QString& uid, const QString& did, quint64 windowId);
    void detachRenderView(const QString& uid, const QString& did, quint64 windowId);
    // Ends the meeting's records, the share record included.
    void uninit();

private:
    UserVideoPtr makeRecord();
    UserVideoPtr findDevice(const QString& uid, const QString& did);
    void sort();

    QRecursiveMutex m_mutex;
    std::unique_ptr<UserVideoBackend> m_backend;
    QList<UserVideoPtr> m_videos;
    UserVideoPtr m_shareVideo;
};
