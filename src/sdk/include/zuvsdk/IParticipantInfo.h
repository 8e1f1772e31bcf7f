#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>

namespace ZUVSDK {

// One media track of a participant: its stream id and capture device id ("0" for audio).
class ITrackInfo {
public:
    virtual const wchar_t* getTrackId() = 0;
    virtual const wchar_t* getDeviceId() = 0;
    virtual ~ITrackInfo() = default;
};

// Read-only view of one participant (or screen-cast stream). Texts point into the record and stay
// valid as long as the record lives.
class IParticipantInfo {
public:
    virtual const wchar_t* getUserName() = 0;
    virtual const wchar_t* getAvatarUrl() = 0;
    virtual bool isCreator() = 0;
    virtual bool isHost() = 0;
    virtual const wchar_t* getUserId() = 0;
    virtual const wchar_t* getMeetingUid() = 0;
    virtual const wchar_t* getThirdPartyUid() = 0;
    virtual const wchar_t* getParticipantId() = 0;
    virtual bool isVideoOn() = 0;
    virtual bool isVideoPublished() = 0;
    virtual bool isAudioPublished() = 0;
    virtual bool isSharingScreen() = 0;
    virtual bool isAudioMuted() = 0;
    virtual int getAudioState() = 0;
    virtual bool isMyself() = 0;
    virtual bool isHandUp() = 0;
    virtual int getRole() = 0;
    virtual bool isSipUser() = 0;
    virtual bool isSpeaking() = 0;
    virtual IList<ITrackInfo*>* getTrackList(TrackType type) = 0;
    virtual const wchar_t* getScreenVideoTrack() = 0;
    virtual int getUserType() = 0;
    virtual int getReserved() = 0;
    virtual bool isOnStage() = 0;
    virtual bool isAuthorized() = 0;
    virtual int getOsType() = 0;
    virtual int getReward() = 0;
    virtual const wchar_t* getTag() = 0;
    virtual bool isWhiteMute() = 0;
    virtual bool isBlackMute() = 0;
    virtual bool isPhoneCall() = 0;
    virtual int getClientType() = 0;
    virtual int64_t getJoinTime() = 0;
    virtual int getNetworkQuality() = 0;
    virtual ~IParticipantInfo() = default;
};

}  // namespace ZUVSDK
