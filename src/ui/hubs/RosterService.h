/*
 * Defines how participant changes reach the roster: whole records when somebody joins or leaves,
 * single values keyed by user id in between. The class is no QObject and declares no signals, so
 * an implementation has to provide them elsewhere. An override of the video-removed call at the
 * end must allow for threads other than the main one.
 */
#pragma once

#include <zuvsdk/ZuvSdkDef.h>

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "HubInstance.h"
#include "StudentInfo.h"

// The roster registry: one record per participant, and the roster signals. Installed by the roster
// layer; every call arrives on the main thread.
class RosterService {
public:
    // Lets a hub be deleted through this interface; there is no QObject parent to do it.
    virtual ~RosterService() = default;

    static RosterService* getInstance() { return HubInstance<RosterService>::get(); }
    static void setInstance(RosterService* hub) { HubInstance<RosterService>::set(hub); }

    // The returned list shares ownership of its records, so they stay alive while a caller holds
    // it, even if the registry drops them meanwhile.
    virtual QList<QSharedPointer<StudentInfo>> getAllStudents() = 0;
    virtual void notifyUserJoined(QSharedPointer<StudentInfo> record) = 0;
    virtual void notifyUserOffline(const QString& userId, QSharedPointer<StudentInfo> record) = 0;
    virtual void notifyUserRoleChanged(const QString& userId, bool host) = 0;
    virtual void reset() = 0;
    virtual void notifyNameChanged(const QString& userId, const QString& name) = 0;
    // The first flag has the opposite sense of StudentInfo::handUp: a raised hand is lowered =
    // false here and handUp = true in the record.
    virtual void notifyUserRaiseHandStatusChanged(const QString& userId, bool lowered, bool flag) = 0;
    virtual void notifyOnStageStatusChanged(const QString& userId, bool onStage) = 0;
    virtual void notifyAuthorizedChanged(const QString& userId, bool authorized) = 0;
    virtual void notifyChatMutedStatusChanged(const QString& userId, bool whiteMute, bool blackMute) = 0;
    virtual void notifyRewardChanged(const QString& userId, int reward) = 0;
    // Reports muted where the record keeps audioOn, so the value has to be inverted: muted = true
    // means audioOn = false. The video call's off flag relates to videoOn in the same way.
    virtual void notifyUserAudioStatusChanged(const QString& userId, bool muted, bool byHost,
                                              bool failed) = 0;
    virtual void notifyUserVideoStatusChanged(const QString& userId, const QString& deviceId, bool off,
                                              bool byHost) = 0;
    virtual void notifyNetworkQualityChanged(const QString& userId, int quality) = 0;
    virtual void notifyPhoneCallStatusChanged(const QString& userId, bool inCall) = 0;
    virtual void notifyClientTypeChanged(const QString& userId, bool notPc) = 0;
    virtual void notifyListParticipantData(const QString& request, const QString& data) = 0;
    virtual void notifyConferenceAudioMuteUpdate(bool allMuted, bool allowUnmuteBySelf) = 0;
    virtual void notifyChatroomMuteStatusChanged(ZUVSDK::tagChatStatus* status) = 0;
    // A camera stream of the user went; `left`: the videos the user still publishes. Any thread.
    virtual void notifyUserVideoRemoved(const QString& userId, const QString& streamId, int left)
    {
        (void)userId, (void)streamId, (void)left;
    }
};
