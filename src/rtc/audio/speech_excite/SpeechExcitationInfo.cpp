/*
 * Resolves the ssrc in a speaker event to a participant id and passes the event on to a single
 * observer. The event methods share one pattern: look up the id under mutex_, then call the
 * observer with the mutex released, so that the observer may call back into this object. An ssrc
 * that is not in the table is dropped unless it is 0. SetSpeecherInfo has to fill the table before
 * remote events can get through; Reset empties it and also detaches the observer.
 */
#include "SpeechExcitationInfo.h"

#include <chrono>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

namespace {
std::atomic<SpeechExcitationInfo*> g_instance{nullptr};
std::mutex g_instanceMutex;
}  // namespace

// The first check takes no lock, which keeps the usual path cheap. The second, under
// g_instanceMutex, stops two threads that both saw null from creating two objects.
SpeechExcitationInfo* SpeechExcitationInfo::GetInstance()
{
    if (auto* i = g_instance.load()) return i;
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance.load()) g_instance = new SpeechExcitationInfo;
    return g_instance.load();
}

// Swaps the pointer to null before deleting, so a second call deletes null, which does nothing,
// and a later GetInstance builds a fresh object. Pointers handed out earlier dangle afterwards.
void SpeechExcitationInfo::DestroyInstance()
{
    ZUV_RTC_LOG(Info, "DestroyInstance:  in.");
    std::lock_guard lock(g_instanceMutex);
    delete g_instance.exchange(nullptr);
}

SpeechExcitationInfo::SpeechExcitationInfo()
{
    ZUV_RTC_LOG(Info, "SpeechExcitationInfo:  in.");
    last_volume_log_ms_ = nowMs();
}

SpeechExcitationInfo::~SpeechExcitationInfo()
{
    ZUV_RTC_LOG(Info, "~SpeechExcitationInfo:  in.");
}

// Takes mutex_, which is not recursive, so it must not be called with the mutex held. The clock is
// copied out and run unlocked. System time is rounded to the nearest millisecond: 1499 us gives 1,
// 1500 us gives 2.
std::int64_t SpeechExcitationInfo::nowMs() const
{
    std::function<std::int64_t()> clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    if (clock) return clock();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return (us + 500) / 1000;
}

void SpeechExcitationInfo::SetClockForTesting(std::function<std::int64_t()> clock)
{
    {
        std::lock_guard lock(mutex_);
        clock_ = std::move(clock);
    }
    // Restarts the volume log interval on the new clock, whose values may lie far from the old
    // one's. The lock must be released by now because nowMs() takes it.
    last_volume_log_ms_ = nowMs();
}

std::uint32_t SpeechExcitationInfo::current_ssrc() const
{
    std::lock_guard lock(mutex_);
    return current_ssrc_;
}

void SpeechExcitationInfo::Reset()
{
    ZUV_RTC_LOG(Info, "Reset:  in.");
    observer_ = nullptr;
    std::lock_guard lock(mutex_);
    speechers_.clear();
    // 0 would not do here, because it is a valid ssrc that the table may also name.
    current_ssrc_ = kNoSpeaker;
}

// The map is keyed by ssrc, so one participant may hold several. With 5 mapped to "a", a call for
// 5 and "b" changes nothing until RemoveSpeecher("a", 5) has run.
void SpeechExcitationInfo::SetSpeecherInfo(std::uint32_t ssrc, const std::string& participantId)
{
    ZUV_RTC_LOG(Info, "SetSpeecherInfo: Paticipant_id:" << participantId << ", ssrc:" << ssrc);
    std::lock_guard lock(mutex_);
    for (const auto& [s, id] : speechers_) {
        if (id != participantId) continue;
        if (s == ssrc) return;
        break;
    }
    speechers_.emplace(ssrc, participantId);  // an existing entry keeps its owner
}

void SpeechExcitationInfo::RemoveSpeecher(const std::string& participantId, std::uint32_t ssrc)
{
    ZUV_RTC_LOG(Info, "RemoveSpeecher: Paticipant_id:" << participantId << " ssrc:" << ssrc);
    std::lock_guard lock(mutex_);
    const auto it = speechers_.find(ssrc);
    // Both values must match, so a late removal for a former owner cannot drop an ssrc that now
    // belongs to someone else.
    if (it != speechers_.end() && it->second == participantId) speechers_.erase(it);
}

// Returns a copy, so the id stays valid after the caller releases the mutex.
std::string SpeechExcitationInfo::lookup(std::uint32_t ssrc, bool* found) const
{
    const auto it = speechers_.find(ssrc);
    *found = it != speechers_.end();
    return *found ? it->second : std::string();
}

// Returns true when a known participant was reported to an observer, or when ssrc is 0.
// current_ssrc_ moves only to ssrcs found in the table, so an unlisted 0 leaves it as it was. The
// observer is called even if the speaker is the same as before.
bool SpeechExcitationInfo::OnSpeecherChanged(std::uint32_t ssrc)
{
    bool found = false, changed = false;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        id = lookup(ssrc, &found);
        if (found && ssrc != current_ssrc_) {
            current_ssrc_ = ssrc;
            changed = true;
            ZUV_RTC_LOG(Info, "OnSpeecherChanged: Participant_id:" << id << ", ssrc:" << ssrc);
        }
    }
    // Loaded once, so the null test and the call use the same pointer even if set_observer runs in
    // between.
    SpeechExcitationObserver* observer = observer_;
    if (!id.empty() && observer) {
        observer->OnSpeecherChanged(id);
        return true;
    }
    if (ssrc != 0) {
        // changed needs a table entry, so an unknown ssrc is refused without this log line.
        if (changed) ZUV_RTC_LOG(Info, "OnSpeecherChanged: Can not change to participant id, ssrc:" << ssrc);
        return false;
    }
    ZUV_RTC_LOG(Info, "OnSpeecherChanged: Local, ssrc " << 0);
    if (observer) observer->OnSpeecherChanged(kLocalUser);
    return true;
}

bool SpeechExcitationInfo::EnableSpeecher(std::uint32_t ssrc, std::uint16_t volume)
{
    bool found = false;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        id = lookup(ssrc, &found);
        if (found) ZUV_RTC_LOG(Verbose, "EnableSpeecher: Participant_id:" << id << ", ssrc:" << ssrc);
    }
    SpeechExcitationObserver* observer = observer_;
    if (!id.empty() && observer) {
        observer->OnEnableSpeecherAlert(id, volume);
        return true;
    }
    // A known remote ssrc also ends here when no observer is attached.
    if (ssrc != 0) return false;
    ZUV_RTC_LOG(Verbose, "EnableSpeecher: Enable local, ssrc:" << 0);
    if (observer) observer->OnEnableSpeecherAlert(kLocalUser, volume);
    return true;
}

bool SpeechExcitationInfo::DisableSpeecher(std::uint32_t ssrc)
{
    bool found = false;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        id = lookup(ssrc, &found);
        if (found) ZUV_RTC_LOG(Info, "DisableSpeecher: Participant_id:" << id << ", ssrc:" << ssrc);
    }
    SpeechExcitationObserver* observer = observer_;
    if (!id.empty() && observer) {
        observer->OnDisableSpeecherAlert(id);
        return true;
    }
    if (ssrc != 0) {
        ZUV_RTC_LOG(Verbose, "DisableSpeecher: Can not disable participant id, ssrc:" << ssrc);
        return false;
    }
    ZUV_RTC_LOG(Verbose, "DisableSpeecher: Disable local, ssrc:" << 0);
    if (observer) observer->OnDisableSpeecherAlert(kLocalUser);
    return true;
}

void SpeechExcitationInfo::UpdateVolume(std::uint32_t ssrc, std::uint16_t volume)
{
    const std::int64_t now = nowMs();
    bool mayLog = false;
    // One log interval is shared by all ssrcs: after a line at 10000 ms, a call at 15000 stays
    // quiet and one at 15001 may log. Only the logging is throttled; the observer gets each
    // volume.
    if (now - last_volume_log_ms_ > 5000) {
        last_volume_log_ms_ = now;
        mayLog = true;
    }
    bool found = false;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        id = lookup(ssrc, &found);
        if (found && mayLog)
            ZUV_RTC_LOG(Info,
                        "UpdateVolume: Participant_id:" << id << ", ssrc:" << ssrc << ", volume:" << volume);
    }
    SpeechExcitationObserver* observer = observer_;
    if (!id.empty() && observer) {
        observer->OnUpdateSpeecher(id, volume);
        return;
    }
    if (ssrc == 0) {
        if (mayLog) ZUV_RTC_LOG(Info, "UpdateVolume: Local, volume:" << volume);
        if (observer) observer->OnUpdateSpeecher(kLocalUser, volume);
        return;
    }
    if (mayLog) ZUV_RTC_LOG(Info, "UpdateVolume: Can not find participant id, ssrc:" << ssrc);
}

}  // namespace zuv::rtc
