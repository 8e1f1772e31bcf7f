#pragma once

// The speaker table: ssrcs of audio streams to the participants sending them, and the one path
// by which speaker detection reports to the application. Ssrc 0 is the local microphone,
// reported as "local_user" unless the table names its owner.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace zuv::rtc {

class SpeechExcitationObserver {
public:
    virtual ~SpeechExcitationObserver() = default;
    virtual void OnSpeecherChanged(std::string participantId) = 0;
    virtual void OnEnableSpeecherAlert(std::string participantId, std::uint16_t volume) = 0;
    virtual void OnUpdateSpeecher(std::string participantId, std::uint16_t volume) = 0;
    virtual void OnDisableSpeecherAlert(std::string participantId) = 0;
};

class SpeechExcitationInfo {
public:
    static constexpr std::uint32_t kNoSpeaker = 99999999;
    static constexpr const char* kLocalUser = "local_user";

    static SpeechExcitationInfo* GetInstance();
    static void DestroyInstance();

    void set_observer(SpeechExcitationObserver* observer) { observer_ = observer; }
    void Reset();
    void SetSpeecherInfo(std::uint32_t ssrc, const std::string& participantId);
    void RemoveSpeecher(const std::string& participantId, std::uint32_t ssrc);
    bool OnSpeecherChanged(std::uint32_t ssrc);
    bool EnableSpeecher(std::uint32_t ssrc, std::uint16_t volume);
    void UpdateVolume(std::uint32_t ssrc, std::uint16_t volume);
    bool DisableSpeecher(std::uint32_t ssrc);

    std::uint32_t current_ssrc() const;
    // Milliseconds of a real-time clock; tests put their own.
    void SetClockForTesting(std::function<std::int64_t()> clock);

private:
    SpeechExcitationInfo();
    ~SpeechExcitationInfo();
    std::string lookup(std::uint32_t ssrc, bool* found) const;  // mutex held
    std::int64_t nowMs() const;

    std::atomic<SpeechExcitationObserver*> observer_{nullptr};
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::string> speechers_;
    std::function<std::int64_t()> clock_;
    std::atomic<std::int64_t> last_volume_log_ms_{0};
    std::uint32_t current_ssrc_ = kNoSpeaker;
};

}  // namespace zuv::rtc
