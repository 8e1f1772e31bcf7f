#pragma once

#include <QSharedPointer>
#include <QString>
#include <atomic>

#include "HubInstance.h"

// One user asking to be admitted or to link.
struct ApplyUserInfo {
    QString uid;
    QString userId;
    QString userName;
    QString avatarUrl;
    QString accountType;
    quint64 bid = 0;
    QString extend;
    // The RTC user id of the participant the applicant became; empty until the join.
    QString rtcUid;
    std::atomic<bool> joined{false};
    std::atomic<bool> agreed{false};
    // Seconds left before an unanswered request expires.
    int countdown = 60;
};

// The admission list and the link requests. Installed by the roster layer; main thread.
class ApplyJoinService {
public:
    virtual ~ApplyJoinService() = default;

    static ApplyJoinService* getInstance() { return HubInstance<ApplyJoinService>::get(); }
    static void setInstance(ApplyJoinService* hub) { HubInstance<ApplyJoinService>::set(hub); }

    virtual void addApplier(QSharedPointer<ApplyUserInfo> applier) = 0;
    virtual void notifyApplierCancled(QSharedPointer<ApplyUserInfo> applier) = 0;
    virtual QSharedPointer<ApplyUserInfo> convertInfoFromJson(const QString& json) = 0;
    virtual void notifyUserJoined(const QString& meetingUid, const QString& userId,
                                  const QString& userName) = 0;
    virtual void notifyUserOffline(const QString& meetingUid) = 0;
    virtual void updateLinkSwitcher(int status) = 0;
};
