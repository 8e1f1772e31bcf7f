#include "AdmissionRoad.h"

#include <ConferenceManager.h>
#include <ToastManager.h>
#include <dialogs/CustomMessageBox.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QCoreApplication>
#include <QPoint>
#include <vector>

AdmissionRoad AdmissionRoad::conference()
{
    AdmissionRoad r;
    auto* manager = ConferenceManager::getInstance();
    r.meeting = [manager]() -> std::optional<MeetingState> {
        ZUVSDK::IMeetingInfo* info = manager->getMeetingInfo();
        if (!info) return std::nullopt;
        return MeetingState{info->getMaxNum(), info->getLinkStatus()};
    };
    r.participantsCount = [manager] { return manager->getParticipantsCount(); };
    r.roomMode = [manager] { return manager->roomMode(); };
    r.replyAppliedLinkUser = [manager](bool accept, const QString& uid, const QString& userId,
                                       const QString& accountType, const QString& userName, quint64 bid) {
        return manager->replyAppliedLinkUser(accept, uid.toStdString(), userId.toStdString(),
                                             accountType.toStdString(), userName.toStdString(), bid);
    };
    r.enableLiveLink = [manager](bool enable) { return manager->enableLiveLink(enable); };
    r.kickoutByMeetingUid = [manager](const QString& meetingUid) {
        std::vector<ZUVSDK::IParticipantInfo*> list;
        manager->getParticipantsList(list, 0, manager->getParticipantsCount());
        int matched = 0;
        for (ZUVSDK::IParticipantInfo* p : list) {
            if (!p || !p->getMeetingUid() || QString::fromWCharArray(p->getMeetingUid()) != meetingUid)
                continue;
            manager->kickoutUser(0, p->getUserId() ? std::wstring(p->getUserId()) : std::wstring());
            ++matched;
        }
        return matched;
    };
    r.isUserOnStage = [manager](const QString& rtcUid) { return manager->isUserOnStage(rtcUid); };
    r.bringOnStageWithMicrophone = [manager](const QString& rtcUid) {
        manager->downstage(rtcUid, true);
        manager->controlUserDevice(rtcUid.toStdWString(), 2, false);
    };
    r.toast = [](const QString& text) {
        if (ToastManager* toasts = ToastManager::getInstance()) toasts->showToast(0, text, QPoint(), 64);
    };
    r.networkErrorBox = [](QWidget* parent) {
        CustomMessageBox(parent, QCoreApplication::translate("QApplication", "Warning"),
                         QCoreApplication::translate("QApplication", "NetworkError"), QMessageBox::Ok,
                         QMessageBox::NoIcon, 400, 200, true);
    };
    r.log = [manager](int level, const QString& text) { manager->outputLog(level, text); };
    return r;
}
