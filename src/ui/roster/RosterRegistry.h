#pragma once

#include <RosterService.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <functional>
#include <vector>

// What the registry asks of the SDK layer; by default the conference manager answers.
struct RosterSource {
    std::function<bool(const QString& rtcUid)> isHost;
    std::function<std::vector<ZUVSDK::IParticipantInfo*>()> participants;
    std::function<ZUVSDK::IParticipantInfo*(const QString& rtcUid)> participantById;
    std::function<void(int level, const QString& text)> log;

    static RosterSource conference();
};

using StudentPage = QPair<QList<QSharedPointer<StudentInfo>>, int>;

// A record's fields as one consistent copy, for readers on the main thread.
struct StudentState {
    QString userId;
    QString userName;
    bool onStage = false;
    bool authorized = false;
    bool whiteMute = false;
    bool blackMute = false;
    bool audioOn = false;
    bool videoOn = false;
    bool handUp = false;
    bool sipUser = false;
    int reward = 0;
    int osType = 0;
};

// The roster of the meeting in progress. Notify operations run on the caller's thread; signals are
// emitted there after the lock is released. One recursive mutex guards both lists and the field
// writes of shared records.
class RosterRegistry : public QObject, public RosterService {
    Q_OBJECT
public:
    explicit RosterRegistry(RosterSource source = RosterSource::conference(), QObject* parent = nullptr);

    // The process-wide registry, installed as RosterService on first use.
    static RosterRegistry* instance();

    static QSharedPointer<StudentInfo> recordFrom(ZUVSDK::IParticipantInfo* p);

    void addStudent(ZUVSDK::IParticipantInfo* p);
    void reset() override;
    void clear();
    int count();
    int handupCount();
    QList<QSharedPointer<StudentInfo>> getAllStudents() override;
    QSharedPointer<StudentInfo> getStudentByRtcUid(const QString& uid);
    // Reads the record under the registry's lock, which also guards its writes.
    StudentState stateOf(const QSharedPointer<StudentInfo>& record);
    StudentPage getStudents(unsigned page, unsigned countPerPage);
    StudentPage searchStudents(const QString& key, unsigned page, unsigned countPerPage);
    QList<QSharedPointer<StudentInfo>> searchStudents(const QString& key);
    void resetAllFreeLayoutVideos();

    void notifyUserJoined(QSharedPointer<StudentInfo> s) override;
    void notifyUserOffline(const QString& uid, QSharedPointer<StudentInfo> s) override;
    void notifyUserRoleChanged(const QString& uid, bool isHost) override;
    void notifyNameChanged(const QString& uid, const QString& name) override;
    void notifyUserRaiseHandStatusChanged(const QString& uid, bool lowered, bool flag) override;
    void notifyOnStageStatusChanged(const QString& uid, bool onStage) override;
    void notifyAuthorizedChanged(const QString& uid, bool authorized) override;
    void notifyChatMutedStatusChanged(const QString& uid, bool whiteMute, bool blackMute) override;
    void notifyRewardChanged(const QString& uid, int reward) override;
    void notifyUserAudioStatusChanged(const QString& uid, bool muted, bool byHost, bool flag) override;
    void notifyUserVideoStatusChanged(const QString& uid, const QString& deviceId, bool off,
                                      bool byHost) override;
    void notifyNetworkQualityChanged(const QString& uid, int quality) override;
    void notifyPhoneCallStatusChanged(const QString& uid, bool inCall) override;
    void notifyClientTypeChanged(const QString& uid, bool notPc) override;
    void notifyListParticipantData(const QString& request, const QString& data) override;
    void notifyConferenceAudioMuteUpdate(bool allMuted, bool allowUnmuteBySelf) override;
    void notifyChatroomMuteStatusChanged(ZUVSDK::tagChatStatus* status) override;
    void notifyUserVideoRemoved(const QString& uid, const QString& streamId, int value) override;
    void notifyNetworkError();
    void notifyChostChanged();

    // Display order: the local user, raised hands, on stage, then the earlier join.
    static bool comesBefore(const QSharedPointer<StudentInfo>& a, const QSharedPointer<StudentInfo>& b);

signals:
    void sig_userJoin(QSharedPointer<StudentInfo> record);
    void sig_userLeave(const QString& uid, QSharedPointer<StudentInfo> record);
    void sig_userRoleChanged(const QString& uid);
    void sig_hostMuteAllAudio(bool muted, bool allowUnmuteBySelf);
    void sig_onStageStatusChanged(const QString& uid, bool onStage);
    void sig_authorizedChanged(const QString& uid, bool authorized);
    void sig_userAudioStatusChanged(const QString& uid, bool muted, bool byHost, bool flag);
    void sig_userVideoStatusChanged(const QString& uid, const QString& deviceId, bool off, bool byHost);
    void sig_userRaiseHandStatusChanged(const QString& uid, bool lowered, bool flag);
    void sig_networkError();
    void sig_chatMutedStatusChanged(const QString& uid);
    void sig_rewardChanged(const QString& uid, int reward);
    void sig_resetAllFreeLayoutVideos();
    void sig_chatroomMuteStatusChanged(bool muted);
    void sig_nameChanged(const QString& uid, const QString& name);
    void sig_phoneCall(const QString& uid, bool inCall);
    void sig_networkQuality(const QString& uid, int quality);
    void sig_clientType(const QString& uid, int notPc);
    void sig_userVideoRemoved(const QString& uid, const QString& streamId, int value);
    void sig_listParticipant(const QString& request, const QString& data);

private:
    void sortLocked();
    bool matches(const QSharedPointer<StudentInfo>& s, const QString& key) const;
    StudentPage cut(const QList<QSharedPointer<StudentInfo>>& list, unsigned p, unsigned countPerPage,
                    unsigned total) const;
    // Runs fn on the record of uid under the lock; no record, no call.
    void withRecord(const QString& uid, const std::function<void(StudentInfo&)>& fn);

    RosterSource m_source;
    QRecursiveMutex m_mutex;
    QList<QSharedPointer<StudentInfo>> m_students;
    QList<QSharedPointer<StudentInfo>> m_searchResult;
};
