#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class IMeetingAudioCtrlEvent {
public:
    virtual void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed) = 0;
    virtual void onUserActiveAudioChange(IList<wchar_t*>* speakers) = 0;
    virtual void onAudioVolumeIndication(const wchar_t* userId, unsigned int volume, int reserved) = 0;
    virtual void onHostRequestStartAudio() = 0;
    virtual void onHostMuteAllAudio(bool audioMuted, bool allowUnmuteBySelf) = 0;
    virtual void onAudioEchoNotification() = 0;

protected:
    ~IMeetingAudioCtrlEvent() = default;
};

class IMeetingAudioController {
public:
    virtual SDKError setEvent(IMeetingAudioCtrlEvent* listener) = 0;
    virtual SDKError muteAudio(const wchar_t* userId, bool flag) = 0;
    virtual SDKError unMuteAudio(const wchar_t* userId, bool onHostRequest) = 0;
    virtual bool canUnMuteBySelf() = 0;
    virtual SDKError muteSpeaker(bool mute) = 0;
    virtual SDKError muteAllAudio(bool allowUnmuteBySelf) = 0;
    virtual SDKError unMuteAllAudio(bool requestUnmute) = 0;
    virtual SDKError muteAllWhenJoined(bool mute) = 0;
    virtual SDKError connectComputerAudio() = 0;
    virtual SDKError disconnectComputerAudio(bool flag) = 0;
    virtual ~IMeetingAudioController() = default;
};

}  // namespace ZUVSDK
