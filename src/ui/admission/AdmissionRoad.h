#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The meeting as the admission list sees it: the blocking server calls (only ever made on worker
// threads) and the meeting's state. By default the conference manager answers.
struct AdmissionRoad {
    struct MeetingState {
        int maxNum = 0;
        int linkSwitch = 0;
    };
    std::function<std::optional<MeetingState>()> meeting;
    std::function<int()> participantsCount;
    std::function<int()> roomMode;
    std::function<bool(bool accept, const QString& uid, const QString& userId, const QString& accountType,
                       const QString& userName, quint64 bid)>
        replyAppliedLinkUser;
    std::function<bool(bool enable)> enableLiveLink;
    // Expels every participant whose meeting uid is the one given; returns how many there were.
    std::function<int(const QString& meetingUid)> kickoutByMeetingUid;
    std::function<bool(const QString& rtcUid)> isUserOnStage;
    std::function<void(const QString& rtcUid)> bringOnStageWithMicrophone;
    std::function<void(const QString& text)> toast;
    std::function<void(QWidget* parent)> networkErrorBox;
    std::function<void(int level, const QString& text)> log;

    static AdmissionRoad conference();
};
