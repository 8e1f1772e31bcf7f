/*
 * Keeps one record per user and camera, sorted by join time, plus a separate record for the screen
 * share, and decides when a camera stream is subscribed. Meeting events change the records under
 * the manager's mutex. Views attach to or detach from a record by window id, and each record waits
 * on a one-second timer before it subscribes or unsubscribes, so quick changes end in one
 * decision. Records borrow the manager's backend, so they have to be released before it is
 * replaced.
 */
#include "UserVideoManager.h"

#include <zuvsdk/IParticipantInfo.h>

#include <QDateTime>
#include <QMutexLocker>
#include <QTimer>
#include <algorithm>

#include "ConferenceManager.h"

// Ids compare without regard to case, and two empty ids count as equal, so callers that may hold
// an empty id need their own check.
bool sameId(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A user without a camera carries the id "0" in the record; an empty id means the same.
bool isNoCameraId(const QString& did)
{
    return did.isEmpty() || did == QLatin1String("0");
}

// Accepts a user's plain id and the id of the same user's screen cast: "SCREEN_CAST_42" belongs to
// "42". The order of arguments matters, since "42" does not belong to "SCREEN_CAST_42".
bool idOfUser(const QString& id, const QString& uid)
{
    static const QString prefix = QStringLiteral("SCREEN_CAST_");
    // Without this, an empty uid would match an empty id.
    if (uid.isEmpty()) return false;
    return sameId(id, uid) || sameId(id, prefix + uid);
}

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

QString b(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// One-shot timer of 1000 ms. Restarting it while it runs begins the second anew, so a burst of
// changes fires once, a second after the last.
class QtSubscribeTimer : public SubscribeTimer {
public:
    // The QTimer is a member and at the same time a child of the owner, so this object has to be
    // destroyed before the owner's QObject part, which would otherwise delete a member.
    QtSubscribeTimer(QObject* owner, std::function<void()> onExpiry) : m_timer(owner)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(1000);
        // With the owner as context, the callback runs in the owner's thread and is disconnected
        // when the owner goes.
        QObject::connect(&m_timer, &QTimer::timeout, owner, std::move(onExpiry));
    }
    void restart() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Forwards to the conference manager and converts between Qt and wide strings, which keeps the
// records free of meeting types.
class ConferenceBackend : public UserVideoBackend {
public:
    // Returns a copy of the facts, so nothing points into the meeting's object afterwards.
    // Optional strings that are null leave their field at its default.
    std::optional<ParticipantFacts> participant(const QString& uid) override
    {
        ZUVSDK::IParticipantInfo* info =
            ConferenceManager::getInstance()->getParticipantById(uid.toStdWString());
        if (!info) return std::nullopt;
        ParticipantFacts facts;
        facts.host = info->isHost();
        facts.self = info->isMyself();
        facts.onStage = info->isOnStage();
        facts.joinTime = info->getJoinTime();
        if (const wchar_t* third = info->getThirdPartyUid())
            facts.thirdPartyUid = QString::fromWCharArray(third);
        facts.phoneCall = info->isPhoneCall();
        facts.networkQuality = info->getNetworkQuality();
        if (const wchar_t* avatar = info->getAvatarUrl()) facts.avatarUrl = QString::fromWCharArray(avatar);
        facts.reward = info->getReward();
        facts.authorized = info->isAuthorized();
        facts.handUp = info->isHandUp();
        facts.audioMuted = info->isAudioMuted();
        return facts;
    }
    qint64 userJoinTime(bool host, bool self, qint64 joinTime) override
    {
        return qint64(ConferenceManager::getInstance()->getUserJoinTime(host, self, quint64(joinTime)));
    }
    qint64 selfJoinTime() override { return qint64(ConferenceManager::getInstance()->getSelfJoinTime()); }
    qint64 participantJoinTime(const QString& uid) override
    {
        return qint64(ConferenceManager::getInstance()->getParticipantJoinTime(uid));
    }
    void subscribe(const QString& uid, const QString& did) override
    {
        ConferenceManager::getInstance()->subscribeVideo(uid.toStdWString(), did.toStdWString(), false);
    }
    void unsubscribe(const QString& uid, const QString& did) override
    {
        ConferenceManager::getInstance()->unsubscribeVideo(uid.toStdWString(), did.toStdWString(), false);
    }
    std::unique_ptr<SubscribeTimer> makeTimer(QObject* owner, std::function<void()> onExpiry) override
    {
        return std::make_unique<QtSubscribeTimer>(owner, std::move(onExpiry));
    }
};

}  // namespace

std::unique_ptr<UserVideoBackend> makeConferenceUserVideoBackend()
{
    return std::make_unique<ConferenceBackend>();
}

// The backend is borrowed and must not be null here, because it supplies the timer.
UserVideo::UserVideo(UserVideoBackend* backend) : m_backend(backend)
{
    m_subscribeTimer = m_backend->makeTimer(this, [this] { onTimer(); });
}

UserVideo::~UserVideo()
{
    if (m_subscribeTimer) m_subscribeTimer->stop();
}

// True when no attached view is visible, which includes having no views. With one hidden and one
// visible view the answer is false.
bool UserVideo::isNeedMuteVideo() const
{
    log(2, QStringLiteral("[isNeedMuteVideo]:uid:%1,did:%2,view count:%3.").arg(m_uid, m_did).arg(m_views.size()));
    for (bool visible : m_views)
        if (visible) return false;
    return true;
}

void UserVideo::attachView(quint64 windowId)
{
    log(2, QStringLiteral("[attachView]:uid:%1,did:%2,wid:%3.").arg(m_uid, m_did).arg(windowId));
    // Asked before the view is added; afterwards the new visible view would make the answer false
    // and the timer would not start. A second view on a record that is already visible needs no
    // new subscription.
    if (isNeedMuteVideo()) {
        log(2, QStringLiteral("[attachView]:start timer."));
        m_subscribeTimer->restart();
    }
    m_views[windowId] = true;
    log(2, QStringLiteral("[attachView]:uid:%1,did:%2,view count:%3.").arg(m_uid, m_did).arg(m_views.size()));
}

// Asked after the removal, in contrast to attachView, so the timer starts when the last visible
// view has gone. A view attached elsewhere within the second keeps the stream, since onTimer looks
// at the views as they are then.
void UserVideo::detachView(quint64 windowId)
{
    log(2, QStringLiteral("[detachView]:uid:%1,did:%2,wid:%3.").arg(m_uid, m_did).arg(windowId));
    m_views.remove(windowId);
    log(2, QStringLiteral("[detachView]:uid:%1,did:%2,view count:%3.").arg(m_uid, m_did).arg(m_views.size()));
    if (isNeedMuteVideo()) {
        log(2, QStringLiteral("[detachView]:start timer."));
        m_subscribeTimer->restart();
    }
}

void UserVideo::setVisible(quint64 windowId, bool visible)
{
    log(2, QStringLiteral("[setVisible]:uid:%1,did:%2,wid:%3,visible:%4.")
               .arg(m_uid, m_did)
               .arg(windowId)
               .arg(b(visible)));
    // Id 0 names no view; it updates the general flag but adds no entry that could keep the stream
    // subscribed.
    if (windowId != 0) m_views[windowId] = visible;
    m_bVisible = visible;
    log(2, QStringLiteral("[setVisible]:uid:%1,did:%2,visible:%3,video off:%4.")
               .arg(m_uid, m_did, b(visible), b(m_bVideoOff)));
    // Restarts for showing and hiding alike and leaves it to onTimer to work out which of the two
    // applies.
    m_subscribeTimer->restart();
}

// Without a backend the given time is returned unchanged.
qint64 UserVideo::userJoinTime(bool host, bool self, qint64 joinTime) const
{
    return m_backend ? m_backend->userJoinTime(host, self, joinTime) : joinTime;
}

qint64 UserVideo::selfJoinTime() const
{
    return m_backend ? m_backend->selfJoinTime() : 0;
}

// Skips both the one-second wait and the conditions of onTimer; filled user and device ids are
// enough.
void UserVideo::subscribeNow()
{
    if (m_backend && !m_uid.isEmpty() && !m_did.isEmpty()) m_backend->subscribe(m_uid, m_did);
}

// A camera that turns off is just noted and keeps its subscription. One that turns on starts the
// timer, because onTimer did not subscribe while the camera was off.
void UserVideo::updateVideoStatus(bool muted)
{
    log(2, QStringLiteral("[updateVideoStatus]:uid:%1,did:%2,muted:%3.").arg(m_uid, m_did, b(muted)));
    m_bVideoOff = muted;
    if (!muted) m_subscribeTimer->restart();
}

// The delayed decision: unsubscribe when no view is visible, subscribe when one is and the camera
// is on. Visible with the camera off does nothing until updateVideoStatus starts the timer again.
void UserVideo::onTimer()
{
    // The share, the local user's own camera and records without a camera are not subscribed
    // through this path.
    if (!m_bHasVideo || m_bIsShare || m_bIsSelf || m_did.isEmpty()) return;
    const bool mute = isNeedMuteVideo();
    log(3, QStringLiteral("[operator()]:uid:%1, did:%2, need mute:%3, video is off:%4.")
               .arg(m_uid, m_did, b(mute), b(m_bVideoOff)));
    if (mute)
        m_backend->unsubscribe(m_uid, m_did);
    else if (!m_bVideoOff)
        m_backend->subscribe(m_uid, m_did);
}

UserVideoManager::UserVideoManager() : m_backend(makeConferenceUserVideoBackend()) {}

UserVideoManager::~UserVideoManager()
{
    uninit();
}

void UserVideoManager::setBackend(std::unique_ptr<UserVideoBackend> backend)
{
    // Public methods take this mutex and call others that take it too, as here with uninit, so it
    // must be a recursive one.
    QMutexLocker lock(&m_mutex);
    // Releases the records first, as each holds a plain pointer to the backend about to be
    // destroyed. A record fetched earlier must not be used past this point.
    uninit();
    m_backend = std::move(backend);
}

UserVideoPtr UserVideoManager::makeRecord()
{
    return UserVideoPtr(new UserVideo(m_backend.get()));
}

// Earliest join time first. The sort is not stable, so records with equal times may come out in
// either order. Positions given to getByIndex and the paging checks refer to this order and can
// shift after a sort.
void UserVideoManager::sort()
{
    std::sort(m_videos.begin(), m_videos.end(), [](const UserVideoPtr& a, const UserVideoPtr& b) {
        return a && b && a->m_joinTime < b->m_joinTime;
    });
}

// Creates the user's record, or resets the existing one, to the state of a user present without a
// camera.
void UserVideoManager::onUserJoined(const QString& uid, const QString& ucUid)
{
    QMutexLocker lock(&m_mutex);
    const std::optional<ParticipantFacts> facts = m_backend->participant(uid);
    if (!facts) return;
    // The meeting's arrival event names no user-centre id: the participant's own one finds the
    // calling placeholder of an invited user, which the user then takes over.
    const QString uc = ucUid.isEmpty() ? facts->thirdPartyUid : ucUid;
    // May change the record it finds: an invited user's placeholder gets the meeting id here. With
    // the placeholder "u7" and a user who joins as "r1" with the user-centre id "u7", the record
    // comes back as "r1".
    UserVideoPtr record = getByUserId(uid, uc);
    const bool created = !record;
    if (created) {
        log(5, QStringLiteral("[onUserJoined] pElement == nullptr."));
        record = makeRecord();
    }
    record->m_uid = uid;
    // Marks the record as free, so the first camera announced through onVideoAdded fills it
    // instead of adding a second record.
    record->m_did = QStringLiteral("0");
    record->m_ucUid = uc;
    record->m_bHasVideo = false;
    record->m_bOnStage = facts->onStage;
    // The microphone as the meeting knows it now: its last change may have come before the record.
    record->m_bAudioMuted = facts->audioMuted;
    record->m_joinTime = m_backend->userJoinTime(facts->host, facts->self, facts->joinTime);
    record->m_bIsSelf = facts->self;
    record->m_bInvited = false;
    // Ends the invitation state; an open invitation starts at 0.
    record->m_inviteStatus = -1;
    if (created) {
        m_videos.append(record);
        sort();
    }
}

// Finds a user by meeting id, or by user-centre id while the invitation is pending. It can write
// to the record, so it is more than a lookup.
UserVideoPtr UserVideoManager::getByUserId(const QString& uid, const QString& ucUid)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[getByUserId]in, rtc uid:%1, uc uid:%2.").arg(uid, ucUid));
    for (const UserVideoPtr& v : m_videos) {
        if (!v) continue;
        log(2, QStringLiteral("[getByUserId]in list, rtc uid:%1, uc uid:%2.").arg(v->m_uid, v->m_ucUid));
        if (sameId(v->m_uid, uid)) return v;
        // Equal arguments mean the caller knows just the user-centre id. The stored user-centre
        // ids are then searched as well, which also finds a user who has already joined under a
        // meeting id.
        if (!uid.isEmpty() && uid == ucUid) {
            if (sameId(v->m_ucUid, ucUid)) {
                log(2, QStringLiteral("[getByUserId]find view, user already join the meeting."));
                return v;
            }
        } else if (sameId(v->m_uid, ucUid)) {
            // The placeholder was stored with the user-centre id in both fields; from here on it
            // answers to the meeting id.
            log(2, QStringLiteral("[getByUserId]find view, is in waiting join."));
            v->m_uid = uid;
            v->m_ucUid = ucUid;
            return v;
        }
    }
    return {};
}

// A user with several cameras has several records; the first in join order is returned, or null if
// there is none.
UserVideoPtr UserVideoManager::getByUserId(const QString& uid)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[getByUserId]in, rtc uid:%1.").arg(uid));
    for (const UserVideoPtr& v : m_videos)
        if (v && sameId(v->m_uid, uid)) return v;
    return {};
}

// Removes the records of every camera of this user and leaves the share record alone. The result
// counts the remaining records, not users.
int UserVideoManager::onUserOffline(const QString& uid)
{
    QMutexLocker lock(&m_mutex);
    m_videos.removeIf([&](const UserVideoPtr& v) {
        if (!v || !sameId(v->m_uid, uid)) return false;
        log(3, QStringLiteral("[onUserOffline]userid:%1,erase.").arg(v->m_uid));
        return true;
    });
    return m_videos.size();
}

// Adds a placeholder for somebody who is being called. It is on stage at once, although the
// meeting knows no such participant yet.
void UserVideoManager::onUserInvited(const QString& ucUid, const QString& name, const QString& avatar)
{
    QMutexLocker lock(&m_mutex);
    log(3, QStringLiteral("[onUserInvited]in, name:%1, avatar:%2.").arg(name, avatar));
    // Passing the id twice also finds a user who has joined, so an invitation to someone present
    // adds no second record.
    if (getByUserId(ucUid, ucUid)) {
        log(5, QStringLiteral("[onUserInvited] user exist."));
        return;
    }
    UserVideoPtr record = makeRecord();
    record->m_uid = ucUid;
    record->m_ucUid = ucUid;
    record->m_name = name;
    record->m_avatar = avatar;
    record->m_bOnStage = true;
    record->m_bInvited = true;
    record->m_inviteStatus = 0;
    // Adds a full day in milliseconds and the time of day to the local user's join time, which
    // puts placeholders behind participants who joined and later calls of the same day behind
    // earlier ones. A self join time of 1000 at two seconds past midnight gives 1000 + 2000 +
    // 86400000 = 86403000.
    const QTime now = QTime::currentTime();
    record->m_joinTime =
        m_backend->selfJoinTime() + (now.isValid() ? now.msecsSinceStartOfDay() : 0) + 86400000;
    log(3, QStringLiteral("[onUserInvited]add element, ucUid:%1, name:%2.").arg(ucUid, name));
    m_videos.append(record);
    sort();
}

// An id without a record is ignored.
void UserVideoManager::onUserInvitedStatusChanged(const QString& ucUid, int status)
{
    QMutexLocker lock(&m_mutex);
    if (UserVideoPtr v = getByUserId(ucUid, ucUid)) v->m_inviteStatus = status;
}

// Tries the user's existing records before it adds one: the same device is switched on again, and
// a record without a camera takes the new device. For a user at "0", "cam1" fills that record and
// "cam2" then gets its own.
void UserVideoManager::onVideoAdded(const QString& uid, const QString& did)
{
    QMutexLocker lock(&m_mutex);
    for (const UserVideoPtr& v : m_videos) {
        if (!v || !sameId(v->m_uid, uid)) continue;
        if (sameId(v->m_did, did)) {
            v->m_bVideoOff = false;
            v->m_bHasVideo = true;
            return;
        }
        // Both conditions are needed, so that a record already showing a camera is not
        // overwritten.
        if (isNoCameraId(v->m_did) && !v->m_bHasVideo) {
            v->m_did = did;
            v->m_bVideoOff = false;
            v->m_bHasVideo = true;
            return;
        }
    }
    // Nothing is added for a user the meeting cannot name, since join time and stage state come
    // from there.
    const std::optional<ParticipantFacts> facts = m_backend->participant(uid);
    if (!facts) return;
    UserVideoPtr record = makeRecord();
    record->m_uid = uid;
    record->m_did = did;
    record->m_bVideoOff = false;
    record->m_bHasVideo = true;
    record->m_bIsSelf = facts->self;
    record->m_bOnStage = facts->onStage;
    record->m_bAudioMuted = facts->audioMuted;
    record->m_joinTime = m_backend->userJoinTime(facts->host, facts->self, facts->joinTime);
    log(3, QStringLiteral("[onVideoAdded]add element, userid:%1, deviceid:%2.").arg(uid, did));
    m_videos.append(record);
    sort();
}

// Keeps at least one record per present user. With two cameras the first removal erases a record;
// the second finds a count of 1 and turns the record back into one without a camera.
void UserVideoManager::onVideoRemoved(const QString& uid, const QString& did, bool)
{
    QMutexLocker lock(&m_mutex);
    const int count = getVideoCount(uid);
    log(3, QStringLiteral("[onVideoRemoved]userid:%1 video count:%2.").arg(uid).arg(count));
    for (int i = 0; i < m_videos.size();) {
        const UserVideoPtr& v = m_videos[i];
        if (v && sameId(v->m_uid, uid) && sameId(v->m_did, did)) {
            if (count < 2) {
                v->m_bVideoOff = true;
                v->m_bHasVideo = false;
                v->m_did = QStringLiteral("0");
                return;
            }
            log(3, QStringLiteral("[onVideoRemoved]userid:%1,devid:%2,erase.").arg(uid, did));
            // The next record moves into position i, so i is not advanced. The reference v points
            // into the list and must not be used after this.
            m_videos.removeAt(i);
            continue;
        }
        ++i;
    }
}

// Counts records, so a user without a camera still counts as 1.
int UserVideoManager::getVideoCount(const QString& uid)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[getVideoCount]in, rtc uid:%1.").arg(uid));
    return int(std::count_if(m_videos.begin(), m_videos.end(),
                             [&](const UserVideoPtr& v) { return v && sameId(v->m_uid, uid); }));
}

// The microphone belongs to the person and not to a camera, so each record of the user is updated.
void UserVideoManager::onUserAudioStatusChanged(const QString& uid, bool muted)
{
    QMutexLocker lock(&m_mutex);
    log(3, QStringLiteral("[onUserAudioStatusChanged]:uid=%1,muted=%2.").arg(uid, b(muted)));
    for (const UserVideoPtr& v : m_videos) {
        if (!v || !sameId(v->m_uid, uid)) continue;
        log(3, QStringLiteral("[onUserAudioStatusChanged]:find uid=%1,muted=%2.").arg(uid, b(muted)));
        v->m_bAudioMuted = muted;
    }
}

void UserVideoManager::onUserVideoStatusChanged(const QString& uid, const QString& did, bool muted)
{
    QMutexLocker lock(&m_mutex);
    log(3, QStringLiteral("[onUserVideoStatusChanged]:uid=%1,devid=%2,mute=%3.").arg(uid, did, b(muted)));
    for (const UserVideoPtr& v : m_videos) {
        if (!v) continue;
        log(3, QStringLiteral("[onUserVideoStatusChanged]:savedUid=%1,savedDid=%2.").arg(v->m_uid, v->m_did));
        if (!sameId(v->m_uid, uid) || !sameId(v->m_did, did)) continue;
        log(3, QStringLiteral("[onUserVideoStatusChanged]:find,uid=%1,devid=%2,mute=%3.").arg(uid, did, b(muted)));
        // Goes through the record's method instead of setting the flag, because a camera that
        // comes on also has to start the subscription timer.
        v->updateVideoStatus(muted);
    }
}

void UserVideoManager::onUserStageStatusChanged(const QString& uid, bool onStage)
{
    QMutexLocker lock(&m_mutex);
    log(3, QStringLiteral("[onUserStageStatusChanged]:uid=%1,onStage=%2.").arg(uid, b(onStage)));
    for (const UserVideoPtr& v : m_videos) {
        if (!v || !sameId(v->m_uid, uid)) continue;
        log(3, QStringLiteral("[onUserStageStatusChanged]:find,uid=%1,onStage=%2.").arg(uid, b(onStage)));
        // Leaving the stage also takes the record out of the layer; coming back on stage does not
        // restore that.
        if (!onStage) v->m_bInLayer = false;
        v->m_bOnStage = onStage;
    }
}

// The share is kept outside the list, so it takes no part in sorting, counting or paging. Status 4
// starts it, 5 ends it, 7 pauses and 8 resumes it.
void UserVideoManager::onShareStatusChanged(int status, const QString& uid, const QString& did)
{
    QMutexLocker lock(&m_mutex);
    if (status == 4) {
        UserVideoPtr record = makeRecord();
        record->m_uid = uid;
        record->m_did = did;
        record->m_bIsShare = true;
        record->m_bVideoOff = false;
        // A new share stays out of the gallery until showShareVideoInGallery(true).
        record->m_bOnStage = false;
        record->m_joinTime = -1;
        m_shareVideo = record;
        return;
    }
    if (m_videos.isEmpty()) return;
    if (status == 5)
        m_shareVideo.reset();
    else if ((status == 7 || status == 8) && m_shareVideo && m_shareVideo->m_bIsShare)
        m_shareVideo->m_bVideoOff = status == 7;
}

int UserVideoManager::getCount()
{
    QMutexLocker lock(&m_mutex);
    return m_videos.size();
}

// The role can affect the join time the meeting reports, so it is asked for again and the list is
// sorted anew.
void UserVideoManager::onHostChangeNotification(const QString& uid)
{
    QMutexLocker lock(&m_mutex);
    for (const UserVideoPtr& v : m_videos)
        if (v && sameId(v->m_uid, uid)) v->m_joinTime = m_backend->participantJoinTime(uid);
    sort();
}

// Both ids must match, so one camera of a user can be hidden while another stays visible.
void UserVideoManager::setVideoVisible(const QString& uid, const QString& did, quint64 windowId, bool visible)
{
    QMutexLocker lock(&m_mutex);
    for (const UserVideoPtr& v : m_videos)
        if (v && sameId(v->m_uid, uid) && sameId(v->m_did, did)) v->setVisible(windowId, visible);
}

bool UserVideoManager::hasShareVideoView()
{
    QMutexLocker lock(&m_mutex);
    return m_shareVideo && m_shareVideo->m_bIsShare;
}

// A share may exist without being shown in the gallery; this asks for the second,
// hasShareVideoView for the first.
bool UserVideoManager::isShareVideoViewShowing()
{
    QMutexLocker lock(&m_mutex);
    return m_shareVideo && m_shareVideo->m_bOnStage;
}

void UserVideoManager::showShareVideoInGallery(bool show)
{
    QMutexLocker lock(&m_mutex);
    if (m_shareVideo) m_shareVideo->m_bOnStage = show;
}

UserVideoPtr UserVideoManager::shareVideo()
{
    QMutexLocker lock(&m_mutex);
    return m_shareVideo;
}

UserVideoPtr UserVideoManager::getSelf()
{
    QMutexLocker lock(&m_mutex);
    for (const UserVideoPtr& v : m_videos)
        if (v && v->m_bIsSelf) return v;
    return {};
}

// A position outside the list yields null instead of an error, which callers have to check.
UserVideoPtr UserVideoManager::getByIndex(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_videos.size()) return {};
    return m_videos[index];
}

// Takes no lock, so callers must hold the mutex. The share record is not searched.
UserVideoPtr UserVideoManager::findDevice(const QString& uid, const QString& did)
{
    for (const UserVideoPtr& v : m_videos)
        if (v && sameId(v->m_uid, uid) && sameId(v->m_did, did)) return v;
    return {};
}

UserVideoPtr UserVideoManager::getByDeviceId(const QString& uid, const QString& did)
{
    QMutexLocker lock(&m_mutex);
    return findDevice(uid, did);
}

// Counts records, so a user on stage with two cameras counts twice and the share not at all.
int UserVideoManager::getOnStageCount()
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_videos.begin(), m_videos.end(),
                             [](const UserVideoPtr& v) { return v && v->m_bOnStage; }));
}

// Looks at the records before index and leaves out index itself: for 3 it checks positions 0, 1
// and 2. Records off stage do not count, so a page without visible tiles is not offered.
bool UserVideoManager::canPageUp(int index)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[canPageUp]in, index:%1.").arg(index));
    if (index < 1) return false;
    for (int i = 0; i < index && i < m_videos.size(); ++i)
        if (m_videos[i] && m_videos[i]->m_bOnStage) return true;
    return false;
}

// Includes the record at index, unlike canPageUp: with five records and index 3 it checks
// positions 3 and 4.
bool UserVideoManager::canPageDown(int index)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[canPageDown]in, index:%1.").arg(index));
    if (index < 0 || index >= m_videos.size()) return false;
    for (int i = index; i < m_videos.size(); ++i)
        if (m_videos[i] && m_videos[i]->m_bOnStage) return true;
    return false;
}

// Does nothing when no record has this pair of ids, so the record has to exist with its device id
// before a view is attached.
void UserVideoManager::attachRenderView(const QString& uid, const QString& did, quint64 windowId)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[attachRenderView]in, rtc uid:%1, devId:%2, view:%3.").arg(uid, did).arg(windowId));
    if (UserVideoPtr v = findDevice(uid, did)) v->attachView(windowId);
}

void UserVideoManager::detachRenderView(const QString& uid, const QString& did, quint64 windowId)
{
    QMutexLocker lock(&m_mutex);
    log(2, QStringLiteral("[detachRenderView]in, rtc uid:%1, devId:%2, view:%3.").arg(uid, did).arg(windowId));
    if (UserVideoPtr v = findDevice(uid, did)) v->detachView(windowId);
}

// Drops the manager's references but keeps the backend, so the manager can be filled again. A
// record still held elsewhere lives until that holder lets go.
void UserVideoManager::uninit()
{
    QMutexLocker lock(&m_mutex);
    m_videos.clear();
    m_shareVideo.reset();
}

// Asks the backend at each call instead of caching, so the answer reflects the meeting's present
// state; nullopt covers a missing backend, an empty id and an unknown user.
std::optional<ParticipantFacts> UserVideo::participant() const
{
    if (!m_backend || m_uid.isEmpty()) return std::nullopt;
    return m_backend->participant(m_uid);
}
