#pragma once

#include <ApplyJoinService.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>

// What the admission registry asks of the meeting; by default the conference manager answers.
struct AdmissionSource {
    std::function<int()> linkRequestMax;
    std::function<QStringList()> participantMeetingUids;
    // Stores the link switch in the current meeting record; false when there is none.
    std::function<bool(int)> storeLinkSwitch;
    std::function<void(int level, const QString& text)> log;

    static AdmissionSource conference();
};

// The host's registry of link requests: pending applicants in arrival order, their expiry, the link
// switch and the badge. Built on the main thread (its expiry timer runs there); the other operations
// may come from any thread. The list lock is never held while a signal is emitted.
class AdmissionService : public QObject, public ApplyJoinService {
    Q_OBJECT
public:
    explicit AdmissionService(AdmissionSource source = AdmissionSource::conference(),
                              QObject* parent = nullptr);

    // The process-wide registry, installed as ApplyJoinService on first use.
    static AdmissionService* instance();

    static constexpr int kTickMs = 5000;

    QSharedPointer<ApplyUserInfo> convertInfoFromJson(const QString& json) override;
    void addApplier(QSharedPointer<ApplyUserInfo> applier) override;
    void notifyApplierCancled(QSharedPointer<ApplyUserInfo> applier) override;
    void removeApplier(QSharedPointer<ApplyUserInfo> applier);
    void notifyApplierAgreed(QSharedPointer<ApplyUserInfo> applier);
    void notifyNetworkError();
    void notifyUserJoined(const QString& meetingUid, const QString& rtcUid, const QString& userName) override;
    void notifyUserOffline(const QString& meetingUid) override;
    void updateLinkSwitcher(int status) override;
    void reset();
    void setShouldUpdateBadge(bool on);
    bool shouldUpdateBadge() const { return m_badgeFlag.load(); }
    QString badgeText();
    QList<QSharedPointer<ApplyUserInfo>> appliers();

public slots:
    void onSigTimeout();

signals:
    void sig_addUserItem(QSharedPointer<ApplyUserInfo> applier);
    void sig_removeUserItem(QSharedPointer<ApplyUserInfo> applier);
    void sig_linkSwitcherUpdated(int status);
    void sig_networkError();
    void sig_userAgreed(QSharedPointer<ApplyUserInfo> applier);
    void sig_appliedUserCleared();
    void sig_userJoined(QSharedPointer<ApplyUserInfo> applier);
    void sig_userReapplied(QSharedPointer<ApplyUserInfo> applier);
    void sig_updateBadge(const QString& text);

private:
    QSharedPointer<ApplyUserInfo> p_getUserInfoByMeetingUid(const QString& uid);
    // Clears the badge when the flag is set and the list is empty; returns whether it did.
    bool clearBadgeIfEmptyLocked();

    AdmissionSource m_source;
    QMutex m_mutex;
    QList<QSharedPointer<ApplyUserInfo>> m_appliers;
    std::atomic<bool> m_badgeFlag{true};
    QString m_badgeText;
    QTimer m_timer;
};
