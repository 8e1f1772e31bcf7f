/*
 * One object, made on first use, holds switches that the engine polls; most setters just log and
 * store. Howling verdicts pass through UpdateHowlingState, which weighs both howling switches, the
 * previous verdict and the time of the last notice before it calls the observer. The dump state is
 * not kept here but in ApmDataDumper, so it outlasts DestroyInstance.
 */
#include "CommonConfig.h"

#include <chrono>

#include "ApmDataDumper.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

namespace {
std::atomic<CommonConfig*> g_instance{nullptr};
std::mutex g_instanceMutex;
}  // namespace

CommonConfig* CommonConfig::GetInstance()
{
    if (CommonConfig* c = g_instance.load()) return c;
    std::lock_guard lock(g_instanceMutex);
    // Checked again under the lock, since another thread may have created the object after the
    // first look.
    if (!g_instance.load()) g_instance = new CommonConfig;
    return g_instance.load();
}

// Does no harm when there is no instance. Pointers obtained earlier are dead afterwards, and the
// next GetInstance builds a new object with default settings.
void CommonConfig::DestroyInstance()
{
    ZUV_RTC_LOG(Info, "DestroyInstance:  in.");
    std::lock_guard lock(g_instanceMutex);
    delete g_instance.exchange(nullptr);
}

void CommonConfig::set_sink_checked(bool v)
{
    ZUV_RTC_LOG(Info, "set_sink_checked: sink_checked is set to " << v);
    sink_checked_ = v;
}

void CommonConfig::set_screen_usage_type(unsigned v)
{
    ZUV_RTC_LOG(Info, "set_screen_usage_type: screen_usage_type is set to " << v);
    screen_usage_type_ = v;
}

void CommonConfig::set_analog_gain_controller(bool v)
{
    ZUV_RTC_LOG(Info, "set_analog_gain_controller: enable_analog_gain_controller_ is set to " << v);
    enable_analog_gain_controller_ = v;
}

void CommonConfig::SetHowlingDetector(bool v)
{
    ZUV_RTC_LOG(Info, "SetHowlingDetector: SetHowlingDetector:" << v);
    howling_detector_enabled_ = v;
    // Forgets the last verdict, so a howl already going on counts as a new onset once detection is
    // on.
    if (v) last_howling_state_ = false;
}

void CommonConfig::EnableHowlingNotify(bool v)
{
    ZUV_RTC_LOG(Info, "EnableHowlingNotify: EnableHowlingNotify:" << v);
    howling_notify_enabled_ = v;
    if (v) last_howling_state_ = false;
}

// The observer is not owned, and null removes it. UpdateHowlingState calls it without a lock, so
// it must outlive a call already under way.
void CommonConfig::RegisterHowlingObserver(HowlingObserver* observer)
{
    howling_observer_ = observer;
    ZUV_RTC_LOG(Info, "RegisterHowlingObserver: " << (observer ? "Register howling observer"
                                                               : "Remove howling observer"));
}

void CommonConfig::UpdateHowlingState(int state)
{
    std::int64_t now;
    {
        // The lock covers the clock, which may be replaced meanwhile. It is released before the
        // observer runs, so OnHowling may use methods that take it; the clock function itself must
        // not.
        std::lock_guard lock(text_mutex_);
        now = clock_ ? clock_()
                     : std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    }
    // Only the step from quiet to howling notifies, and only more than 5000 ms after the last
    // notice. After one at 10000, an onset at 15000 is still silent and one at 15001 is reported.
    // A howl that starts at 12000 and lasts is not reported later, as it brings no new onset.
    if (state != 0 && !last_howling_state_ && howling_notify_enabled_ &&
        now - last_howling_notify_ms_ > howling_notify_interval_ms_ && howling_detector_enabled_) {
        last_howling_notify_ms_ = now;
        if (HowlingObserver* observer = howling_observer_.load()) observer->OnHowling();
        ZUV_RTC_LOG(Info, "UpdateHowlingState: Notify howling event");
    }
    // Recorded even while the switches are off, which is why turning them on clears it.
    last_howling_state_ = state != 0;
}

void CommonConfig::EnableScreenHwEncode(bool v)
{
    ZUV_RTC_LOG(Info, "EnableScreenHwEncode: EnableScreenHwEncode:" << v);
    screen_hw_encode_enabled_ = v;
}

void CommonConfig::EnableWasapiRawAudioCapture(bool v)
{
    ZUV_RTC_LOG(Info, "EnableWasapiRawAudioCapture: EnableWasapiRawAudioCapture:" << v);
    wasapi_raw_audio_capture_enabled_ = v;
}

void CommonConfig::EnableAIVAD(const std::wstring& param)
{
    ZUV_RTC_LOG(Info, "EnableAIVAD: EnableAIVAD");
    {
        std::lock_guard lock(text_mutex_);
        aivad_param_ = param;
    }
    // Set after the text, so a reader that sees the switch on finds the new parameter in place.
    aivad_enabled_ = true;
}

// The parameter text stays readable; only the switch changes.
void CommonConfig::DisableAIVAD()
{
    ZUV_RTC_LOG(Info, "DisableAIVAD: DisableAIVAD");
    aivad_enabled_ = false;
}

std::wstring CommonConfig::aivad_param() const
{
    std::lock_guard lock(text_mutex_);
    return aivad_param_;
}

void CommonConfig::EnableAINR(const std::wstring& param)
{
    ZUV_RTC_LOG(Info, "EnableAINR: EnableAINR");
    {
        std::lock_guard lock(text_mutex_);
        ainr_param_ = param;
    }
    // Raised last, for the same reason as in EnableAIVAD.
    ainr_enabled_ = true;
}

void CommonConfig::DisableAINR()
{
    ZUV_RTC_LOG(Info, "DisableAINR: DisableAINR");
    ainr_enabled_ = false;
}

std::wstring CommonConfig::ainr_param() const
{
    std::lock_guard lock(text_mutex_);
    return ainr_param_;
}

void CommonConfig::StartAudioDump(const std::string& dir)
{
    ZUV_RTC_LOG(Info, "StartAudioDump: StartAudioDump, dir: " << dir);
    // The directory goes first, so dumping never turns on with a refused one; a dump already
    // running goes on with its old directory.
    if (!audio::ApmDataDumper::SetOutputDirectory(dir)) return;
    audio::ApmDataDumper::SetActivated(true);
}

void CommonConfig::StopAudioDump()
{
    ZUV_RTC_LOG(Info, "StopAudioDump: StopAudioDump");
    audio::ApmDataDumper::SetActivated(false);
}

void CommonConfig::EnableLocalCameraSharpnessPrefered()
{
    ZUV_RTC_LOG(Info, "EnableLocalCameraSharpnessPrefered: ");
    local_camera_sharpness_prefered_ = true;
}

void CommonConfig::DisableLocalCameraSharpnessPrefered()
{
    ZUV_RTC_LOG(Info, "DisableLocalCameraSharpnessPrefered: ");
    local_camera_sharpness_prefered_ = false;
}

// An empty function brings back the steady clock.
void CommonConfig::SetClockForTesting(std::function<std::int64_t()> clock)
{
    std::lock_guard lock(text_mutex_);
    clock_ = std::move(clock);
}

}  // namespace zuv::rtc
