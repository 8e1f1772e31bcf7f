/*
 * Declares the audio settings object, which has two faces: the IAudioSettingContext overrides for
 * users of the SDK, and further public methods for internal code that holds the concrete type. The
 * internal part raises events, looks up devices and restores saved values. State consists of
 * preference flags, the two device lists and the two selected ids, with separate locks for each
 * list and one shared lock for the ids.
 */
#pragma once

#include "rtcadapter/api/DeviceLists.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IAudioSettingContext.h>

#include <mutex>
#include <string>

namespace ZUVSDK {

// The audio part of the setting service. Owned by CSettingServiceImpl; operations run on the caller's
// thread (the UI thread); notifications arrive on the RTC callback queue.
class AudioSettingContext : public IAudioSettingContext {
public:
    AudioSettingContext();
    ~AudioSettingContext() override;

    // The list stays owned by this object, so callers must not delete it.
    IList<IMicInfo*>* getMicList() override;
    SDKError selectMic(const wchar_t* deviceId, const wchar_t* deviceName) override;
    IList<ISpeakerInfo*>* getSpeakerList() override;
    SDKError selectSpeaker(const wchar_t* deviceId, const wchar_t* deviceName) override;
    SDKError enableAutoJoinAudio(bool enable) override;
    bool isAutoJoinAudioEnabled() override;
    SDKError setMicVol(float& value) override;
    SDKError getMicVol(float& value) override;
    SDKError getMicMaxVol(float& value) override;
    SDKError getMicMute(bool* muted) override;
    SDKError setSpeakerVol(float& value) override;
    SDKError getSpeakerVol(float& value) override;
    SDKError getSpeakerMaxVol(float& value) override;
    SDKError getSpeakerMute(bool* muted) override;
    SDKError testMicStartRecording(const wchar_t* micId, const wchar_t* outputId) override;
    SDKError testMicPlayRecording() override;
    SDKError testMicStopTesting() override;
    SDKError testSpeakerStartPlaying(const wchar_t* speakerId) override;
    SDKError testSpeakerStopPlaying() override;
    SDKError setAudioDeviceEvent(IAudioSettingContextEvent* listener) override;
    SDKError getPlaybackCurVolumeLevel(int& level) override;
    SDKError getRecordingCurVolumeLevel(int& level) override;
    SDKError enableAutoAdjustMic(bool enable) override;
    bool isAutoAdjustMicEnabled() override;
    SDKError enableHoldSpaceKeyToSpeak(bool enable) override;
    bool isHoldSpaceKeyToSpeakEnabled() override;
    SDKError enableAudioHowlingNotify(bool enable) override;
    bool isBackgroundNoiseSuppressEnabled() override;
    SuppressBackgroundNoiseLevel getSuppressBackgroundNoiseLevel() override;
    SDKError setSuppressBackgroundNoiseLevel(SuppressBackgroundNoiseLevel level) override;
    SDKError enableJoinWithComputerAudio(bool enable) override;
    bool isJoinWithComputerAudioEnabled() override;
    SDKError enableAutoMuteSelfWhenJoin(bool enable) override;
    bool isAutoMuteSelfWhenJoinEnabled() override;

    // The notify methods are not part of the interface; internal code calls them to reach the
    // listeners registered through setAudioDeviceEvent().
    void notifyMicLevelChanged(unsigned int level);
    void notifyComputerMicDeviceChanged(int count);
    void notifyComputerSpeakerDeviceChanged(int count);
    void notifyMicDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName);
    void notifySpeakerDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName);

    // The four lookups search the lists as last fetched and do not query the devices themselves.
    int getMicDeviceIndex(const wchar_t* deviceId);
    int getSpeakerDeviceIndex(const wchar_t* deviceId);
    std::wstring getMicDeviceName(const wchar_t* deviceId);
    std::wstring getSpeakerDeviceName(const wchar_t* deviceId);

    // Loading from the settings file sets these directly, without acting on the meeting.
    void setAutoAdjustMicFlag(bool enable) { m_autoAdjustMic = enable; }
    // Does not touch the RTC adapter, whereas setSuppressBackgroundNoiseLevel() also passes the
    // level on to it.
    void setSuppressLevelFlag(SuppressBackgroundNoiseLevel level) { m_suppressLevel = level; }
    std::wstring selectedMic() const;
    std::wstring selectedSpeaker() const;
    void setSelectedMic(const std::wstring& id);
    void setSelectedSpeaker(const std::wstring& id);

private:
    bool m_autoJoinAudio = false;
    bool m_joinWithComputerAudio = false;
    bool m_autoMuteSelfWhenJoin = false;
    // Empty until the first getMicList() call, so lookups before that find no device.
    MicList m_micList;
    SpeakerList m_speakerList;
    EventSinkPool<IAudioSettingContextEvent> m_listeners;
    // Has the same default as TenantInfo::if_auto_adjust_mic but is a separate value; nothing in
    // this class keeps the two in step.
    bool m_autoAdjustMic = true;
    bool m_holdSpaceToSpeak = false;
    // Mutable because the const getters lock it too. It is held only for a single string copy and
    // never during a workflow call.
    mutable std::mutex m_selectionLock;  // the selected ids are read by the workflow's start thread
    std::wstring m_selectedMic;
    std::wstring m_selectedSpeaker;
    // Held for the whole refresh, during which m_selectionLock is taken as well, so code holding
    // m_selectionLock must not ask for a list lock. It is not recursive: calling getMicList()
    // again on the same thread from within a refresh would block forever.
    std::mutex m_micListLock;
    std::mutex m_speakerListLock;
    // In use until a saved or chosen level replaces it; the default itself is not sent to the
    // adapter by this class.
    SuppressBackgroundNoiseLevel m_suppressLevel = 3;
};

}  // namespace ZUVSDK
