/*
 * Keeps the participants other than the host as a sorted list of shared records and tells
 * listeners about changes. Notify calls that change a record write it first, through withRecord,
 * and emit afterwards, so a listener that reads the record finds the new value; others only pass
 * their arguments on as a signal. Readers get list copies or pages cut from the sorted list, but
 * the records in them stay shared and go on changing. Calls to the conference layer go through the
 * functions in m_source, so another source can be put in their place.
 */
#include "RosterRegistry.h"

#include <ConferenceManager.h>
#include <ConferenceText.h>

#include <QMetaType>
#include <QMutexLocker>
#include <algorithm>

// Each function fetches the manager when it is called, not when the source is built, so building a
// source does not touch the manager.
RosterSource RosterSource::conference()
{
    RosterSource s;
    s.isHost = [](const QString& uid) { return ConferenceManager::getInstance()->isHost(toWide(uid)); };
    s.participants = [] {
        ConferenceManager* manager = ConferenceManager::getInstance();
        std::vector<ZUVSDK::IParticipantInfo*> list;
        manager->getParticipantsList(list, 0, manager->getParticipantsCount());
        return list;
    };
    s.participantById = [](const QString& uid) {
        return ConferenceManager::getInstance()->getParticipantById(toWide(uid));
    };
    s.log = [](int level, const QString& text) { ConferenceManager::getInstance()->outputLog(level, text); };
    return s;
}

RosterRegistry::RosterRegistry(RosterSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    // A queued connection copies its arguments by metatype, so the record type is registered
    // before any signal can carry it to another thread.
    qRegisterMetaType<QSharedPointer<StudentInfo>>("QSharedPointer<StudentInfo>");
    qRegisterMetaType<QList<QSharedPointer<StudentInfo>>>("QVector<QSharedPointer<StudentInfo>>");
}

RosterRegistry* RosterRegistry::instance()
{
    static RosterRegistry registry;
    // A service that is already installed is left in place; the registry fills the slot only while
    // it is empty.
    if (!RosterService::getInstance()) RosterService::setInstance(&registry);
    return &registry;
}

// p must not be null. The arguments are positional and many neighbours share a type, so two
// swapped ones would still compile; keep them in the constructor's order. Audio is inverted here,
// from muted to on.
QSharedPointer<StudentInfo> RosterRegistry::recordFrom(ZUVSDK::IParticipantInfo* p)
{
    return QSharedPointer<StudentInfo>::create(
        fromWide(p->getMeetingUid()), fromWide(p->getUserId()), fromWide(p->getParticipantId()),
        fromWide(p->getThirdPartyUid()), fromWide(p->getUserName()), p->isOnStage(), p->isAuthorized(),
        p->isWhiteMute(), p->isBlackMute(), !p->isAudioMuted(), p->isVideoOn(), p->isHandUp(), p->getReward(),
        p->getOsType(), static_cast<quint64>(p->getJoinTime()), p->isHost(), p->isMyself(), p->isSipUser());
}

// The first key that differs decides. A raised hand that joined at 200 comes before a lowered one
// on stage that joined at 100, since hands are compared before stage. Records equal in every key
// return false both ways, as std::sort requires.
bool RosterRegistry::comesBefore(const QSharedPointer<StudentInfo>& a, const QSharedPointer<StudentInfo>& b)
{
    if (a->myself != b->myself) return a->myself;
    if (a->handUp != b->handUp) return a->handUp;
    if (a->onStage != b->onStage) return a->onStage;
    // Compared as signed numbers, so a value with the top bit set counts as negative and sorts
    // first.
    return static_cast<qint64>(a->joinTime) < static_cast<qint64>(b->joinTime);
}

// The caller holds m_mutex, because the comparison reads record fields as well as moving entries.
// std::sort is not stable: records with equal keys may change places.
void RosterRegistry::sortLocked()
{
    std::sort(m_students.begin(), m_students.end(), comesBefore);
}

void RosterRegistry::addStudent(ZUVSDK::IParticipantInfo* p)
{
    // The host is kept out of the list here, as in reset and notifyUserJoined.
    if (!p || p->isHost()) return;
    // Built before the lock is taken, so the participant's getters run without holding up readers.
    QSharedPointer<StudentInfo> record = recordFrom(p);
    {
        QMutexLocker lock(&m_mutex);
        m_students.append(record);
        if (m_students.size() >= 2) sortLocked();
    }
    emit sig_userJoin(record);
}

// Replaces every record with a new one and emits no signal, so a view has to be refreshed by other
// means. Pointers handed out earlier stay valid, but later notifications update the new records,
// not those.
void RosterRegistry::reset()
{
    m_source.log(3, QStringLiteral("[%1]:in").arg(QStringLiteral("reset")));
    // Fetched before locking, so the mutex is not held while the source collects its list.
    const std::vector<ZUVSDK::IParticipantInfo*> list = m_source.participants();
    QMutexLocker lock(&m_mutex);
    m_students.clear();
    for (ZUVSDK::IParticipantInfo* p : list) {
        if (!p) break;
        if (p->isHost()) continue;
        m_students.append(recordFrom(p));
    }
    sortLocked();
}

// Rebuilds the list because the host is filtered out when records are added: after a change of
// host, a different participant has to be left out.
void RosterRegistry::notifyChostChanged()
{
    reset();
}

void RosterRegistry::clear()
{
    QMutexLocker lock(&m_mutex);
    m_students.clear();
}

int RosterRegistry::count()
{
    QMutexLocker lock(&m_mutex);
    return m_students.size();
}

int RosterRegistry::handupCount()
{
    QMutexLocker lock(&m_mutex);
    // Counted under the lock, since handUp may be written on another thread at the same time.
    return std::count_if(m_students.begin(), m_students.end(), [](const auto& s) { return s->handUp; });
}

QList<QSharedPointer<StudentInfo>> RosterRegistry::getAllStudents()
{
    QMutexLocker lock(&m_mutex);
    // The returned list is a copy and keeps its order and length; the records are shared, so their
    // fields are read through stateOf.
    return m_students;
}

StudentState RosterRegistry::stateOf(const QSharedPointer<StudentInfo>& record)
{
    StudentState st;
    // A null record gives the default state: empty strings, false flags and zeros.
    if (!record) return st;
    QMutexLocker lock(&m_mutex);
    st.userId = record->userId;
    st.userName = record->userName;
    st.onStage = record->onStage;
    st.authorized = record->authorized;
    st.whiteMute = record->whiteMute;
    st.blackMute = record->blackMute;
    st.audioOn = record->audioOn;
    st.videoOn = record->videoOn;
    st.handUp = record->handUp;
    st.sipUser = record->sipUser;
    st.reward = record->reward;
    st.osType = record->osType;
    return st;
}

// A linear search on userId that returns null when nothing matches. The log line is written after
// the lock is released.
QSharedPointer<StudentInfo> RosterRegistry::getStudentByRtcUid(const QString& uid)
{
    QSharedPointer<StudentInfo> found;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& s : m_students)
            if (s->userId == uid) {
                found = s;
                break;
            }
    }
    if (found)
        m_source.log(3, QStringLiteral("[%1]: student found for meetinguid:%2.")
                            .arg(QStringLiteral("getStudentByRtcUid"), uid));
    return found;
}

// Called with the lock held and total equal to the list's size. For 23 records, page 2 and ten a
// page, start is 20; 30 is not below 23, so count is 23 - 20 = 3. The second half of the result is
// the total, not the number of rows.
StudentPage RosterRegistry::cut(const QList<QSharedPointer<StudentInfo>>& list, unsigned p,
                                unsigned countPerPage, unsigned total) const
{
    const unsigned start = p * countPerPage;
    const unsigned count = (p + 1) * countPerPage < total ? countPerPage : total - std::min(start, total);
    // A start at or past the end leaves the rows empty and still reports the total.
    StudentPage page{{}, static_cast<int>(total)};
    if (start < static_cast<unsigned>(list.size())) page.first = list.mid(start, count);
    return page;
}

StudentPage RosterRegistry::getStudents(unsigned page, unsigned countPerPage)
{
    // No caller asks for zero rows a page; one is the nearest sensible page size.
    countPerPage = std::max(countPerPage, 1u);
    m_source.log(2, QStringLiteral("[%1],in page:%2 countPerPage:%3")
                        .arg(QStringLiteral("getStudents"))
                        .arg(page)
                        .arg(countPerPage));
    QMutexLocker lock(&m_mutex);
    const unsigned total = m_students.size();
    // Rounds up: 23 records at ten a page give 2 + 1 = 3 pages.
    const unsigned totalPage = total / countPerPage + (total % countPerPage ? 1 : 0);
    // A page past the end becomes the last one, so page 7 of three turns into index 2. This keeps
    // a view on real rows after people leave. An empty roster keeps the page as given, because 0 -
    // 1 would wrap.
    const unsigned p = (page < totalPage || totalPage == 0) ? page : totalPage - 1;
    StudentPage result = cut(m_students, p, countPerPage, total);
    m_source.log(2, QStringLiteral("[%1],startindex:%2, count:%3, total:%4 totalPage:%5")
                        .arg(QStringLiteral("getStudents"))
                        .arg(p * countPerPage)
                        .arg(result.first.size())
                        .arg(total)
                        .arg(totalPage));
    return result;
}

// Runs under the lock, so isHost must not wait for a thread that needs the registry. An empty key
// matches every name, as contains does.
bool RosterRegistry::matches(const QSharedPointer<StudentInfo>& s, const QString& key) const
{
    return !m_source.isHost(s->userId) && s->userName.contains(key, Qt::CaseInsensitive);
}

StudentPage RosterRegistry::searchStudents(const QString& key, unsigned page, unsigned countPerPage)
{
    countPerPage = std::max(countPerPage, 1u);
    QMutexLocker lock(&m_mutex);
    // Rebuilt from the roster on each call, so the matches keep roster order and the total counts
    // matches, not participants.
    m_searchResult.clear();
    for (const auto& s : m_students)
        if (matches(s, key)) m_searchResult.append(s);
    const unsigned total = m_searchResult.size();
    const unsigned totalPage = total / countPerPage + (total % countPerPage ? 1 : 0);
    const unsigned p = std::min(page, totalPage);
    StudentPage result = cut(m_searchResult, p, countPerPage, total);
    m_source.log(2, QStringLiteral("[%1],startindex:%2, count:%3, total:%4 totalPage:%5")
                        .arg(QStringLiteral("searchStudents"))
                        .arg(p * countPerPage)
                        .arg(result.first.size())
                        .arg(total)
                        .arg(totalPage));
    return result;
}

QList<QSharedPointer<StudentInfo>> RosterRegistry::searchStudents(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    // A local list, so this overload leaves the paged search's m_searchResult alone.
    QList<QSharedPointer<StudentInfo>> found;
    for (const auto& s : m_students)
        if (matches(s, key)) found.append(s);
    return found;
}

void RosterRegistry::resetAllFreeLayoutVideos()
{
    emit sig_resetAllFreeLayoutVideos();
}

void RosterRegistry::withRecord(const QString& uid, const std::function<void(StudentInfo&)>& fn)
{
    // The lookup releases the lock before it is taken again below. If the record leaves the list
    // in between, the shared pointer keeps it alive and fn changes only that detached record.
    QSharedPointer<StudentInfo> s = getStudentByRtcUid(uid);
    if (!s) return;
    QMutexLocker lock(&m_mutex);
    // fn runs with the mutex held, so it should only set fields; the callers emit after this
    // returns.
    fn(*s);
}

void RosterRegistry::notifyUserJoined(QSharedPointer<StudentInfo> s)
{
    if (!s) return;
    m_source.log(3, QStringLiteral("[%1]: add:%2").arg(QStringLiteral("notifyUserJoined"), s->userId));
    if (!getStudentByRtcUid(s->userId) && !s->host) {
        QMutexLocker lock(&m_mutex);
        // Looked up again under the lock: two joins of one id may race between lookup and append.
        const bool listed = std::any_of(m_students.begin(), m_students.end(),
                                        [&](const auto& r) { return r->userId == s->userId; });
        if (!listed) {
            m_students.append(s);
            sortLocked();
        }
    }
    // Emitted for a host and for an id already listed too, though neither is added; a listener
    // must not take it as proof that the list grew.
    emit sig_userJoin(s);
}

void RosterRegistry::notifyUserOffline(const QString& uid, QSharedPointer<StudentInfo> s)
{
    m_source.log(3, QStringLiteral("[%1]: remove:%2").arg(QStringLiteral("notifyUserOffline"), uid));
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_students.begin(); it != m_students.end(); ++it)
            if ((*it)->userId == uid) {
                m_students.erase(it);
                m_source.log(
                    3, QStringLiteral("[%1]: found and remove").arg(QStringLiteral("notifyUserOffline")));
                // Leaving the loop at once is required: erase has invalidated the iterator.
                break;
            }
    }
    // Emitted whether or not a record was removed. s is passed through as given and is not the
    // record looked up here.
    emit sig_userLeave(uid, s);
}

void RosterRegistry::notifyUserRoleChanged(const QString& uid, bool isHost)
{
    if (uid.isEmpty()) return;
    // May be null, in which case only the host flag is written. The record stays in the list
    // either way; reset is what filters by host again.
    ZUVSDK::IParticipantInfo* p = m_source.participantById(uid);
    withRecord(uid, [&](StudentInfo& s) {
        s.host = isHost;
        if (p) {
            s.onStage = p->isOnStage();
            s.videoOn = p->isVideoOn();
            s.audioOn = !p->isAudioMuted();
        }
    });
    emit sig_userRoleChanged(uid);
}

void RosterRegistry::notifyNameChanged(const QString& uid, const QString& name)
{
    withRecord(uid, [&](StudentInfo& s) { s.userName = name; });
    emit sig_nameChanged(uid, name);
}

void RosterRegistry::notifyUserRaiseHandStatusChanged(const QString& uid, bool lowered, bool flag)
{
    withRecord(uid, [&](StudentInfo& s) { s.handUp = !lowered; });
    {
        QMutexLocker lock(&m_mutex);
        // handUp is a sort key, so the order is restored before the signal. The flag and the sort
        // take the lock separately, and a reader in between may still see the old order.
        sortLocked();
    }
    emit sig_userRaiseHandStatusChanged(uid, lowered, flag);
}

void RosterRegistry::notifyOnStageStatusChanged(const QString& uid, bool onStage)
{
    m_source.log(2, QStringLiteral("[%1],uid:%2, valu:%3.")
                        .arg(QStringLiteral("notifyOnStageStatusChanged"), uid)
                        .arg(onStage ? 1 : 0));
    withRecord(uid, [&](StudentInfo& s) { s.onStage = onStage; });
    emit sig_onStageStatusChanged(uid, onStage);
}

void RosterRegistry::notifyAuthorizedChanged(const QString& uid, bool authorized)
{
    m_source.log(2, QStringLiteral("[%1],uid:%2, valu:%3.")
                        .arg(QStringLiteral("notifyAuthorizedChanged"), uid)
                        .arg(authorized ? 1 : 0));
    withRecord(uid, [&](StudentInfo& s) { s.authorized = authorized; });
    emit sig_authorizedChanged(uid, authorized);
}

void RosterRegistry::notifyChatMutedStatusChanged(const QString& uid, bool whiteMute, bool blackMute)
{
    withRecord(uid, [&](StudentInfo& s) {
        s.whiteMute = whiteMute;
        s.blackMute = blackMute;
    });
    // Carries only the uid, so a listener has to read both flags from the record; they are written
    // before this.
    emit sig_chatMutedStatusChanged(uid);
}

void RosterRegistry::notifyRewardChanged(const QString& uid, int reward)
{
    // reward replaces the stored value; it is not added to it.
    withRecord(uid, [&](StudentInfo& s) { s.reward = reward; });
    emit sig_rewardChanged(uid, reward);
}

void RosterRegistry::notifyUserAudioStatusChanged(const QString& uid, bool muted, bool byHost, bool flag)
{
    m_source.log(2, QStringLiteral("[%1],uid:%2, muted:%3, byHost:%4")
                        .arg(QStringLiteral("notifyUserAudioStatusChanged"), uid)
                        .arg(muted ? 1 : 0)
                        .arg(byHost ? 1 : 0));
    // Stored inverted: muted true makes audioOn false. byHost and flag are not stored, only passed
    // on to listeners.
    withRecord(uid, [&](StudentInfo& s) { s.audioOn = !muted; });
    emit sig_userAudioStatusChanged(uid, muted, byHost, flag);
}

void RosterRegistry::notifyUserVideoStatusChanged(const QString& uid, const QString& deviceId, bool off,
                                                  bool byHost)
{
    m_source.log(2, QStringLiteral("[%1],uid:%2, devId:%3, off:%4, byHost:%5")
                        .arg(QStringLiteral("notifyUserVideoStatusChanged"), uid, deviceId)
                        .arg(off ? 1 : 0)
                        .arg(byHost ? 1 : 0));
    // Inverted like audio. deviceId goes to the log and the signal, not into the record.
    withRecord(uid, [&](StudentInfo& s) { s.videoOn = !off; });
    emit sig_userVideoStatusChanged(uid, deviceId, off, byHost);
}

void RosterRegistry::notifyNetworkQualityChanged(const QString& uid, int quality)
{
    // A plain relay, like several below: no record is read or written, so it also works for a uid
    // that is not listed.
    emit sig_networkQuality(uid, quality);
}

void RosterRegistry::notifyPhoneCallStatusChanged(const QString& uid, bool inCall)
{
    emit sig_phoneCall(uid, inCall);
}

void RosterRegistry::notifyClientTypeChanged(const QString& uid, bool notPc)
{
    // The signal takes an int, so true goes out as 1 and false as 0.
    emit sig_clientType(uid, notPc ? 1 : 0);
}

void RosterRegistry::notifyListParticipantData(const QString& request, const QString& data)
{
    emit sig_listParticipant(request, data);
}

void RosterRegistry::notifyConferenceAudioMuteUpdate(bool allMuted, bool allowUnmuteBySelf)
{
    emit sig_hostMuteAllAudio(allMuted, allowUnmuteBySelf);
}

void RosterRegistry::notifyChatroomMuteStatusChanged(ZUVSDK::tagChatStatus* status)
{
    // A null status counts as not muted. Only the flag is sent on, so listeners never hold the
    // status pointer.
    emit sig_chatroomMuteStatusChanged(status ? status->isAllMuted : false);
}

void RosterRegistry::notifyUserVideoRemoved(const QString& uid, const QString& streamId, int value)
{
    emit sig_userVideoRemoved(uid, streamId, value);
}

void RosterRegistry::notifyNetworkError()
{
    emit sig_networkError();
}
