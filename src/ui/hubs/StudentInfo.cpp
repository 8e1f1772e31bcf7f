/*
 * Builds participant records, either with the full meeting state or with just a third-party
 * identity, name and avatar.
 */
#include "StudentInfo.h"

// The flags are positional and of one type, so swapped arguments compile unnoticed. The avatar
// address and participant JSON stay empty and inviteStatus stays -1.
StudentInfo::StudentInfo(QString meetingUid_, QString userId_, QString participantId_, QString thirdPartyUid_,
                         QString userName_, bool onStage_, bool authorized_, bool whiteMute_, bool blackMute_,
                         bool audioOn_, bool videoOn_, bool handUp_, int reward_, int osType_,
                         quint64 joinTime_, bool host_, bool myself_, bool sipUser_)
    : meetingUid(std::move(meetingUid_)),
      userId(std::move(userId_)),
      participantId(std::move(participantId_)),
      thirdPartyUid(std::move(thirdPartyUid_)),
      userName(std::move(userName_)),
      onStage(onStage_),
      authorized(authorized_),
      whiteMute(whiteMute_),
      blackMute(blackMute_),
      audioOn(audioOn_),
      videoOn(videoOn_),
      handUp(handUp_),
      reward(reward_),
      osType(osType_),
      joinTime(joinTime_),
      host(host_),
      myself(myself_),
      sipUser(sipUser_)
{
}

// Leaves meetingUid and userId empty, so such a record cannot be found by either; the remaining
// fields keep their in-class defaults.
StudentInfo::StudentInfo(QString thirdPartyUid_, QString userName_, QString avatarUrl_)
    : thirdPartyUid(std::move(thirdPartyUid_)),
      userName(std::move(userName_)),
      avatarUrl(std::move(avatarUrl_))
{
}
