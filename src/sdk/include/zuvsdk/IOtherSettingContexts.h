#pragma once

// The five small setting contexts. None has a destructor slot: the setting service owns and destroys
// them by their classes.

#include <zuvsdk/ZuvSdkDef.h>

#include <string>

namespace ZUVSDK {

class IAccessibilitySettingContext {
public:
    virtual SDKError enableAlwaysShowMeetingControls(bool enable) = 0;
    virtual bool isAlwaysShowMeetingControlsEnable() = 0;
    virtual SDKError turnOnSpeechExcitation(bool on) = 0;
    virtual bool isSpeechExcitationTurnOn() = 0;
    virtual SDKError enableMultiCameras(bool enable) = 0;
    virtual bool isMultiCamerasEnabled() = 0;
    virtual SDKError enableShowMyMeetingElapseTime(bool enable) = 0;
    virtual bool isShowMyMeetingElapseTimeEnabled() = 0;

protected:
    ~IAccessibilitySettingContext() = default;
};

class IGeneralSettingContext {
public:
    virtual SDKError enableDualScreenMode(bool enable) = 0;
    virtual bool isDualScreenModeEnabled() = 0;
    virtual SDKError turnOffAeroModeInSharing(bool off) = 0;
    virtual bool isAeroModeInSharingTurnOff() = 0;
    virtual SDKError enableAutoFullScreenVideoWhenViewShare(bool enable) = 0;
    virtual bool isAutoFullScreenVideoWhenViewShareEnabled() = 0;
    virtual SDKError enableGreenBorderWhenShare(bool enable) = 0;
    virtual bool isGreenBorderEnabledWhenShare() = 0;
    virtual SDKError enableShareApplication(bool enable) = 0;
    virtual bool isApplicationShareEnabled() = 0;
    virtual SDKError enableDirectXCapture(bool enable) = 0;
    virtual bool isDirectXCaptureEnabled() = 0;
    virtual SDKError enableMouseCaptureWhenShare(bool enable) = 0;
    virtual bool isMouseCaptureEnabledWhenShare() = 0;
    virtual int getScreenCaptureFps() = 0;
    virtual SDKError setScreenCaptureFps(int fps) = 0;
    virtual SDKError enableLayeredWindowsCapture(bool enable) = 0;
    virtual bool isLayeredWindowsCaptureEnabled() = 0;
    virtual SDKError enableLogOutput(bool enable) = 0;
    virtual bool isLogOutputEnabled() = 0;
    virtual SDKError setLiveBackgroundMusic(const wchar_t* path) = 0;
    virtual const wchar_t* getLiveBackgroundMusic() = 0;

protected:
    ~IGeneralSettingContext() = default;
};

class IRecordingSettingContext {
public:
    virtual SDKError setRecordPath(const wchar_t* path) = 0;
    virtual const wchar_t* getRecordPath() = 0;
    virtual SDKError setRecordFlag(bool record) = 0;
    virtual bool getRecordFlag() = 0;
    virtual bool isCloudRecordEnabled() = 0;
    virtual bool isLocalRecordEnabled() = 0;

protected:
    ~IRecordingSettingContext() = default;
};

class IParticipantSettingContext {
public:
    virtual SDKError enableMuteOtherMic(bool enable) = 0;
    virtual bool isMuteOtherMicEnabled() = 0;
    virtual SDKError enablePlayEnterTone(bool enable) = 0;
    virtual bool isPlayEnterToneEnabled() = 0;
    virtual SDKError enablePlayExitTone(bool enable) = 0;
    virtual bool isPlayExitToneEnabled() = 0;

protected:
    ~IParticipantSettingContext() = default;
};

class IChatSettingContext {
public:
    virtual std::wstring getChatDomain() = 0;
    virtual SDKError setChatDomain(const std::wstring& domain) = 0;

protected:
    ~IChatSettingContext() = default;
};

}  // namespace ZUVSDK
