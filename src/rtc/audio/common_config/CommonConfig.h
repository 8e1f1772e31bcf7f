#pragma once

// The process-wide switches of the SDK's additions to the media engine: howling detection and
// its notifications, the AI noise-reduction and voice-activity switches, the camera sharpness
// preference and the audio-processing dump. Setters run on the API's threads, readers on the
// engine's; every setting is atomic. Only the notification state is guarded by a lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace zuv::rtc {

class HowlingObserver {
public:
    virtual ~HowlingObserver() = default;
    virtual void OnHowling() = 0;
};

class CommonConfig {
public:
    static CommonConfig* GetInstance();
    static void DestroyInstance();

    void set_sink_checked(bool v);
    bool sink_checked() const { return sink_checked_; }
    void set_screen_usage_type(unsigned v);
    unsigned screen_usage_type() const { return screen_usage_type_; }
    void set_analog_gain_controller(bool v);
    bool enable_analog_gain_controller() const { return enable_analog_gain_controller_; }
    void SetHowlingDetector(bool v);
    bool howling_detector_enabled() const { return howling_detector_enabled_; }
    void EnableHowlingNotify(bool v);
    bool howling_notify_enabled() const { return howling_notify_enabled_; }
    bool last_howling_state() const { return last_howling_state_; }
    std::int64_t last_howling_notify_ms() const { return last_howling_notify_ms_; }
    std::int64_t howling_notify_interval_ms() const { return howling_notify_interval_ms_; }
    void RegisterHowlingObserver(HowlingObserver* observer);
    // One frame's howling verdict (capture thread).
    void UpdateHowlingState(int state);
    void EnableScreenHwEncode(bool v);
    bool screen_hw_encode_enabled() const { return screen_hw_encode_enabled_; }
    void EnableWasapiRawAudioCapture(bool v);
    bool wasapi_raw_audio_capture_enabled() const { return wasapi_raw_audio_capture_enabled_; }
    void EnableAIVAD(const std::wstring& param);
    void DisableAIVAD();
    bool aivad_enabled() const { return aivad_enabled_; }
    std::wstring aivad_param() const;
    void EnableAINR(const std::wstring& param);
    void DisableAINR();
    bool ainr_enabled() const { return ainr_enabled_; }
    std::wstring ainr_param() const;
    // Refused (dumping stays as it was) for a directory of 1024 characters or more.
    void StartAudioDump(const std::string& dir);
    void StopAudioDump();
    void EnableLocalCameraSharpnessPrefered();
    void DisableLocalCameraSharpnessPrefered();
    bool local_camera_sharpness_prefered() const { return local_camera_sharpness_prefered_; }

    // Milliseconds of a monotonic clock; tests put their own.
    void SetClockForTesting(std::function<std::int64_t()> clock);

private:
    CommonConfig() = default;

    std::atomic<bool> sink_checked_{false};
    std::atomic<bool> enable_analog_gain_controller_{false};
    std::atomic<unsigned> screen_usage_type_{0};
    std::atomic<bool> howling_detector_enabled_{false};
    std::atomic<bool> last_howling_state_{false};
    std::atomic<bool> howling_notify_enabled_{true};
    std::atomic<std::int64_t> last_howling_notify_ms_{0};
    const std::int64_t howling_notify_interval_ms_ = 5000;
    std::atomic<HowlingObserver*> howling_observer_{nullptr};
    std::atomic<bool> screen_hw_encode_enabled_{false};
    std::atomic<bool> wasapi_raw_audio_capture_enabled_{false};
    std::atomic<bool> aivad_enabled_{false};
    std::atomic<bool> ainr_enabled_{false};
    std::atomic<bool> local_camera_sharpness_prefered_{false};
    mutable std::mutex text_mutex_;  // the two texts and the clock
    std::wstring aivad_param_;
    std::wstring ainr_param_;
    std::function<std::int64_t()> clock_;
};

}  // namespace zuv::rtc
