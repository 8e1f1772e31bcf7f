#include "AdmissionService.h"

#include <ConferenceManager.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QMutexLocker>
#include <vector>

AdmissionSource AdmissionSource::conference()
{
    AdmissionSource s;
    s.linkRequestMax = [] { return ConferenceManager::getInstance()->linkRequestMax(); };
    s.participantMeetingUids = [] {
        ConferenceManager* manager = ConferenceManager::getInstance();
        std::vector<ZUVSDK::IParticipantInfo*> list;
        manager->getParticipantsList(list, 0, manager->getParticipantsCount());
        QStringList uids;
        for (ZUVSDK::IParticipantInfo* p : list)
            if (p && p->getMeetingUid()) uids << QString::fromWCharArray(p->getMeetingUid());
        return uids;
    };
    s.storeLinkSwitch = [](int value) {
        ZUVSDK::IMeetingInfo* info = ConferenceManager::getInstance()->getMeetingInfo();
        if (!info) return false;
        info->setLinkStatus(value);
        return true;
    };
    s.log = [](int level, const QString& text) { ConferenceManager::getInstance()->outputLog(level, text); };
    return s;
}

AdmissionService::AdmissionService(AdmissionSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    qRegisterMetaType<QSharedPointer<ApplyUserInfo>>("QSharedPointer<ApplyUserInfo>");
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AdmissionService::onSigTimeout);
    m_timer.start();
}

AdmissionService* AdmissionService::instance()
{
    static AdmissionService service;
    if (!ApplyJoinService::getInstance()) ApplyJoinService::setInstance(&service);
    return &service;
}

QSharedPointer<ApplyUserInfo> AdmissionService::convertInfoFromJson(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isNull() || !doc.isObject()) {
        m_source.log(5,
                     QStringLiteral("[%1]: json convert error").arg(QStringLiteral("convertInfoFromJson")));
        return {};
    }
    const QJsonObject o = doc.object();
    auto info = QSharedPointer<ApplyUserInfo>::create();
    const QJsonValue uid = o.value(QStringLiteral("uid"));
    if (uid.isString())
        info->uid = uid.toString();
    else
        info->uid = uid.toVariant().toString();
    auto text = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    info->userId = text("user_id");
    info->accountType = text("account_type");
    info->userName = text("user_name");
    info->avatarUrl = text("avatar_url");
    const QJsonValue extend = o.value(QStringLiteral("extend"));
    if (extend.isObject()) {
        info->extend = QString::fromUtf8(QJsonDocument(extend.toObject()).toJson(QJsonDocument::Compact));
        const QJsonValue bid = extend.toObject().value(QStringLiteral("bid"));
        if (bid.isDouble() && bid.toDouble() >= 0)
            info->bid = static_cast<quint64>(bid.toInteger());
        else if (bid.isString())
            info->bid = bid.toString().toULongLong();
    }
    return info;
}

QSharedPointer<ApplyUserInfo> AdmissionService::p_getUserInfoByMeetingUid(const QString& uid)
{
    for (const auto& a : m_appliers)
        if (a->uid == uid) return a;
    return {};
}

void AdmissionService::addApplier(QSharedPointer<ApplyUserInfo> p)
{
    if (!p) return;
    const QString name = QStringLiteral("addApplier");
    // Asked before the lock: the meeting's participant list takes locks of its own.
    const int max = m_source.linkRequestMax();
    const QStringList inMeeting = m_source.participantMeetingUids();
    bool badge = false, reapplied = false, added = false;
    {
        QMutexLocker lock(&m_mutex);
        // A full list refuses at the limit or above: a lowered limit must not let more in.
        if (m_appliers.size() >= max) return;
        if (inMeeting.contains(p->uid)) {
            m_source.log(3, QStringLiteral("[%1]: already in meeting %2.").arg(name, p->uid));
            return;
        }
        if (m_badgeFlag.load()) {
            m_badgeText = QStringLiteral("1");
            badge = true;
        }
        m_source.log(3, QStringLiteral("[%1]: %2.").arg(name, p->uid));
        if (QSharedPointer<ApplyUserInfo> held = p_getUserInfoByMeetingUid(p->uid)) {
            m_source.log(3, QStringLiteral("[%1]: already in:%2.").arg(name, p->uid));
            reapplied = !held->joined.load();
            // The answer names the request it answers: the newer one, the earlier being gone.
            if (reapplied) held->bid = p->bid;
        } else {
            m_source.log(3, QStringLiteral("[%1]: add:%2.").arg(name, p->uid));
            p->countdown = 60;
            m_appliers.append(p);
            added = true;
        }
    }
    if (badge) emit sig_updateBadge(QStringLiteral("1"));
    if (reapplied) emit sig_userReapplied(p);
    if (added) emit sig_addUserItem(p);
}

bool AdmissionService::clearBadgeIfEmptyLocked()
{
    if (!m_badgeFlag.load() || !m_appliers.isEmpty()) return false;
    m_badgeText.clear();
    return true;
}

void AdmissionService::removeApplier(QSharedPointer<ApplyUserInfo> p)
{
    if (!p) return;
    m_source.log(3, QStringLiteral("[%1]: %2.").arg(QStringLiteral("removeApplier"), p->uid));
    bool clearBadge = false;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_appliers.begin(); it != m_appliers.end(); ++it)
            if ((*it)->uid == p->uid) {
                m_appliers.erase(it);
                m_source.log(3,
                             QStringLiteral("[%1]: found and remove").arg(QStringLiteral("removeApplier")));
                break;
            }
        clearBadge = clearBadgeIfEmptyLocked();
    }
    emit sig_removeUserItem(p);
    if (clearBadge) emit sig_updateBadge(QString());
}

void AdmissionService::notifyApplierCancled(QSharedPointer<ApplyUserInfo> p)
{
    if (!p) return;
    QSharedPointer<ApplyUserInfo> held;
    {
        QMutexLocker lock(&m_mutex);
        held = p_getUserInfoByMeetingUid(p->uid);
    }
    if (held && !held->joined.load()) removeApplier(p);
}

void AdmissionService::notifyApplierAgreed(QSharedPointer<ApplyUserInfo> p)
{
    emit sig_userAgreed(p);
}

void AdmissionService::notifyNetworkError()
{
    emit sig_networkError();
}

void AdmissionService::notifyUserJoined(const QString& meetingUid, const QString& rtcUid,
                                        const QString& userName)
{
    QSharedPointer<ApplyUserInfo> held;
    {
        QMutexLocker lock(&m_mutex);
        held = p_getUserInfoByMeetingUid(meetingUid);
        if (held) {
            held->rtcUid = rtcUid;
            held->userName = userName;
            held->joined = true;
        }
    }
    if (!held) {
        m_source.log(5, QStringLiteral("[%1]:not found in appliers").arg(QStringLiteral("notifyUserJoined")));
        return;
    }
    emit sig_userJoined(held);
}

void AdmissionService::notifyUserOffline(const QString& meetingUid)
{
    QSharedPointer<ApplyUserInfo> held;
    {
        QMutexLocker lock(&m_mutex);
        held = p_getUserInfoByMeetingUid(meetingUid);
    }
    if (held) removeApplier(held);
}

void AdmissionService::updateLinkSwitcher(int status)
{
    const QString name = QStringLiteral("updateLinkSwitcher");
    m_source.log(2, QStringLiteral("[%1]: %2.").arg(name).arg(status));
    if (!m_source.storeLinkSwitch(status)) {
        m_source.log(5, QStringLiteral("[%1]:no meeting info found").arg(name));
        return;
    }
    emit sig_linkSwitcherUpdated(status);
    if (status != 0) return;
    QList<QSharedPointer<ApplyUserInfo>> removed;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_appliers.begin(); it != m_appliers.end();) {
            if ((*it)->joined.load()) {
                ++it;
                continue;
            }
            m_source.log(3, QStringLiteral("[%1]: remove:%2.").arg(name, (*it)->userId));
            removed.append(*it);
            it = m_appliers.erase(it);
        }
    }
    for (const auto& a : removed) emit sig_removeUserItem(a);
}

void AdmissionService::onSigTimeout()
{
    QList<QSharedPointer<ApplyUserInfo>> expired;
    bool clearBadge = false;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_appliers.begin(); it != m_appliers.end();) {
            const int before = (*it)->countdown;
            (*it)->countdown -= 5;
            if (before <= 5 && !(*it)->joined.load() && !(*it)->agreed.load()) {
                m_source.log(3, QStringLiteral("[%1]: timeout and remove:[%2]")
                                    .arg(QStringLiteral("onSigTimeout"), (*it)->uid));
                expired.append(*it);
                it = m_appliers.erase(it);
            } else {
                ++it;
            }
        }
        clearBadge = clearBadgeIfEmptyLocked();
    }
    for (const auto& a : expired) emit sig_removeUserItem(a);
    if (clearBadge) emit sig_updateBadge(QString());
}

void AdmissionService::reset()
{
    {
        QMutexLocker lock(&m_mutex);
        m_appliers.clear();
    }
    emit sig_appliedUserCleared();
}

void AdmissionService::setShouldUpdateBadge(bool on)
{
    m_badgeFlag = on;
    if (on) return;
    {
        QMutexLocker lock(&m_mutex);
        m_badgeText.clear();
    }
    emit sig_updateBadge(QString());
}

QString AdmissionService::badgeText()
{
    QMutexLocker lock(&m_mutex);
    return m_badgeText;
}

QList<QSharedPointer<ApplyUserInfo>> AdmissionService::appliers()
{
    QMutexLocker lock(&m_mutex);
    return m_appliers;
}
