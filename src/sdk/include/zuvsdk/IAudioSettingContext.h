#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

// A microphone entry of the device list; texts belong to the record.
class IMicInfo {
public:
    virtual const wchar_t* getDeviceId() = 0;
    virtual const wchar_t* getDeviceName() = 0;
    virtual const wchar_t* getDeviceInfo() = 0;
    virtual bool isSelected() = 0;
    virtual ~IMicInfo() = default;
};

// A speaker entry of the device list; same layout as the microphone record.
class ISpeakerInfo {
public:
    virtual const wchar_t* getDeviceId() = 0;
    virtual const wchar_t* getDeviceName() = 0;
    virtual const wchar_t* getDeviceInfo() = 0;
    virtual bool isSelected() = 0;
    virtual ~ISpeakerInfo() = default;
};

class IAudioSettingContextEvent {
public:
    virtual void onMicSpkVolumnChanged(unsigned int micLevel, unsigned int speakerLevel) = 0;
    virtual void onComputerMicDeviceChanged(int count) = 0;
    virtual void onComputerSpeakerDeviceChanged(int count) = 0;
    virtual void onDefaultMicphoneDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName) = 0;
    virtual void onDefaultSpeakerDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName) = 0;

protected:
    ~IAudioSettingContextEvent() = default;
};

class IAudioSettingContext {
public:
    virtual IList<IMicInfo*>* getMicList() = 0;
    virtual SDKError selectMic(const wchar_t* deviceId, const wchar_t* deviceName) = 0;
    virtual IList<ISpeakerInfo*>* getSpeakerList() = 0;
    virtual SDKError selectSpeaker(const wchar_t* deviceId, const wchar_t* deviceName) = 0;
    virtual SDKError enableAutoJoinAudio(bool enable) = 0;
    virtual bool isAutoJoinAudioEnabled() = 0;
    virtual SDKError setMicVol(float& value) = 0;
    virtual SDKError getMicVol(float& value) = 0;
    virtual SDKError getMicMaxVol(float& value) = 0;
    virtual SDKError getMicMute(bool* muted) = 0;
    virtual SDKError setSpeakerVol(float& value) = 0;
    virtual SDKError getSpeakerVol(float& value) = 0;
    virtual SDKError getSpeakerMaxVol(float& value) = 0;
    virtual SDKError getSpeakerMute(bool* muted) = 0;
    virtual SDKError testMicStartRecording(const wchar_t* micId, const wchar_t* outputId) = 0;
    virtual SDKError testMicPlayRecording() = 0;
    virtual SDKError testMicStopTesting() = 0;
    virtual SDKError testSpeakerStartPlaying(const wchar_t* speakerId) = 0;
    virtual SDKError testSpeakerStopPlaying() = 0;
    virtual SDKError setAudioDeviceEvent(IAudioSettingContextEvent* listener) = 0;
    virtual SDKError getPlaybackCurVolumeLevel(int& level) = 0;
    virtual SDKError getRecordingCurVolumeLevel(int& level) = 0;
    virtual SDKError enableAutoAdjustMic(bool enable) = 0;
    virtual bool isAutoAdjustMicEnabled() = 0;
    virtual SDKError enableHoldSpaceKeyToSpeak(bool enable) = 0;
    virtual bool isHoldSpaceKeyToSpeakEnabled() = 0;
    virtual SDKError enableAudioHowlingNotify(bool enable) = 0;
    virtual bool isBackgroundNoiseSuppressEnabled() = 0;
    virtual SuppressBackgroundNoiseLevel getSuppressBackgroundNoiseLevel() = 0;
    virtual SDKError setSuppressBackgroundNoiseLevel(SuppressBackgroundNoiseLevel level) = 0;
    virtual SDKError enableJoinWithComputerAudio(bool enable) = 0;
    virtual bool isJoinWithComputerAudioEnabled() = 0;
    virtual SDKError enableAutoMuteSelfWhenJoin(bool enable) = 0;
    virtual bool isAutoMuteSelfWhenJoinEnabled() = 0;
    virtual ~IAudioSettingContext() = default;
};

}  // namespace ZUVSDK
