/*
 * Keeps the accessibility, general, recording, participant and chat choices in memory behind the
 * public interfaces. Setters store the value and report success without acting on a meeting.
 * CSettingServiceImpl fills the contexts in loadConfig and reads most getters back in saveConfig,
 * so a field's initial value is what applies until a load or a caller replaces it.
 */
#pragma once

// The five small setting contexts. Plain values set and read on the caller's thread.

#include <zuvsdk/IOtherSettingContexts.h>

#include <string>

namespace ZUVSDK {

// Speech excitation, multiple cameras and elapsed time travel through the settings file, and a
// missing key leaves the initial value below. The switch for the meeting controls is neither
// loaded nor saved, so it starts as false each time.
class CAccessibilitySettingContext : public IAccessibilitySettingContext {
public:
    virtual ~CAccessibilitySettingContext() = default;
    SDKError enableAlwaysShowMeetingControls(bool enable) override { m_alwaysShowControls = enable; return SDKERR_SUCCESS; }
    bool isAlwaysShowMeetingControlsEnable() override { return m_alwaysShowControls; }
    SDKError turnOnSpeechExcitation(bool on) override { m_speechExcitation = on; return SDKERR_SUCCESS; }
    bool isSpeechExcitationTurnOn() override { return m_speechExcitation; }
    SDKError enableMultiCameras(bool enable) override { m_multiCameras = enable; return SDKERR_SUCCESS; }
    bool isMultiCamerasEnabled() override { return m_multiCameras; }
    SDKError enableShowMyMeetingElapseTime(bool enable) override { m_showElapseTime = enable; return SDKERR_SUCCESS; }
    bool isShowMyMeetingElapseTimeEnabled() override { return m_showElapseTime; }

private:
    bool m_alwaysShowControls = false;
    bool m_speechExcitation = true;
    bool m_showElapseTime = true;
    bool m_multiCameras = false;
};

// Several initial values matter after loading too: options that loadConfig guards with has() keep
// them when the key is missing.
class CGeneralSettingContext : public IGeneralSettingContext {
public:
    virtual ~CGeneralSettingContext() = default;
    SDKError enableDualScreenMode(bool enable) override { m_dualScreen = enable; return SDKERR_SUCCESS; }
    bool isDualScreenModeEnabled() override { return m_dualScreen; }
    SDKError turnOffAeroModeInSharing(bool off) override { m_aeroOff = off; return SDKERR_SUCCESS; }
    bool isAeroModeInSharingTurnOff() override { return m_aeroOff; }
    SDKError enableAutoFullScreenVideoWhenViewShare(bool enable) override { m_autoFullScreen = enable; return SDKERR_SUCCESS; }
    // Stored but never in force.
    bool isAutoFullScreenVideoWhenViewShareEnabled() override { return false; }
    SDKError enableGreenBorderWhenShare(bool enable) override { m_greenBorder = enable; return SDKERR_SUCCESS; }
    bool isGreenBorderEnabledWhenShare() override { return m_greenBorder; }
    SDKError enableShareApplication(bool enable) override { m_shareApplication = enable; return SDKERR_SUCCESS; }
    bool isApplicationShareEnabled() override { return m_shareApplication; }
    SDKError enableDirectXCapture(bool enable) override { m_directX = enable; return SDKERR_SUCCESS; }
    bool isDirectXCaptureEnabled() override { return m_directX; }
    SDKError enableMouseCaptureWhenShare(bool enable) override { m_mouseCapture = enable; return SDKERR_SUCCESS; }
    bool isMouseCaptureEnabledWhenShare() override { return m_mouseCapture; }
    int getScreenCaptureFps() override;
    SDKError setScreenCaptureFps(int fps) override;
    SDKError enableLayeredWindowsCapture(bool enable) override { m_layeredWindows = enable; return SDKERR_SUCCESS; }
    bool isLayeredWindowsCaptureEnabled() override { return m_layeredWindows; }
    SDKError enableLogOutput(bool enable) override { m_logOutput = enable; return SDKERR_SUCCESS; }
    bool isLogOutputEnabled() override { return m_logOutput; }
    // Null is turned into an empty text first, because assigning a null pointer to a std::wstring
    // is undefined. The text is copied, so the caller may free its buffer afterwards.
    SDKError setLiveBackgroundMusic(const wchar_t* path) override { m_liveMusic = path ? path : L""; return SDKERR_SUCCESS; }
    // The pointer refers to the member's own buffer and holds only until the next
    // setLiveBackgroundMusic or the end of the context; copy the text to keep it longer.
    const wchar_t* getLiveBackgroundMusic() override { return m_liveMusic.c_str(); }

private:
    // Set from DualMonitors on loading and forced to false by the service's onInit for app mode 2.
    bool m_dualScreen = false;
    bool m_aeroOff = false;
    bool m_autoFullScreen = false;
    // Matches the fallback in loadConfig, which passes true when the key is missing; change both
    // together.
    bool m_greenBorder = true;
    bool m_shareApplication = true;
    bool m_directX = true;
    bool m_mouseCapture = true;
    bool m_layeredWindows = true;
    // Stays at 10 when the file has no ScreenCaptureFps.
    int m_screenCaptureFps = 10;
    bool m_logOutput = true;
    std::wstring m_liveMusic;
};

// The two recording switches come from the tenant configuration, not from the user.
class RecordingSettingContext : public IRecordingSettingContext {
public:
    virtual ~RecordingSettingContext() = default;
    // The copy is required: loadConfig passes the buffer of a temporary that is gone after the
    // call. Null is stored as an empty path.
    SDKError setRecordPath(const wchar_t* path) override { m_recordPath = path ? path : L""; return SDKERR_SUCCESS; }
    // Valid until the next setRecordPath, as the pointer leads into the member itself.
    const wchar_t* getRecordPath() override { return m_recordPath.c_str(); }
    SDKError setRecordFlag(bool record) override { m_recordFlag = record; return SDKERR_SUCCESS; }
    bool getRecordFlag() override { return m_recordFlag; }
    bool isCloudRecordEnabled() override;
    bool isLocalRecordEnabled() override;

private:
    std::wstring m_recordPath;
    // Lives in memory only; the settings file has no key for it.
    bool m_recordFlag = true;
};

// loadConfig sets all three options on each load, so a missing key ends as false whatever was set
// before.
class ParticipantSettingContext : public IParticipantSettingContext {
public:
    virtual ~ParticipantSettingContext() = default;
    SDKError enableMuteOtherMic(bool enable) override { m_muteOtherMic = enable; return SDKERR_SUCCESS; }
    bool isMuteOtherMicEnabled() override { return m_muteOtherMic; }
    SDKError enablePlayEnterTone(bool enable) override { m_enterTone = enable; return SDKERR_SUCCESS; }
    bool isPlayEnterToneEnabled() override { return m_enterTone; }
    SDKError enablePlayExitTone(bool enable) override { m_exitTone = enable; return SDKERR_SUCCESS; }
    bool isPlayExitToneEnabled() override { return m_exitTone; }

private:
    bool m_muteOtherMic = false;
    bool m_enterTone = false;
    bool m_exitTone = false;
};

class ChatSettingContext : public IChatSettingContext {
public:
    virtual ~ChatSettingContext() = default;
    // Returns a copy, so the caller's text survives a later setChatDomain, unlike the pointer
    // getters above.
    std::wstring getChatDomain() override { return m_domain; }
    SDKError setChatDomain(const std::wstring& domain) override { m_domain = domain; return SDKERR_SUCCESS; }

private:
    std::wstring m_domain;
};

}  // namespace ZUVSDK
