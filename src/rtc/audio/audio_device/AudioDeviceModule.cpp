/*
 * Builds the PulseAudio device module for the default layer; any other layer, kDummyAudio
 * included, logs an error and gives null, so callers have to check the result.
 */
#include "AudioDeviceModule.h"

#include "AudioDevicePulse.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

std::shared_ptr<AudioDeviceModule> AudioDeviceModule::Create(AudioLayer layer)
{
    if (layer != kPlatformDefaultAudio) {
        ZUV_RTC_LOG(Error,
                    "AudioDeviceModule::Create: Failed to create the platform specific ADM implementation.");
        return nullptr;
    }
    ZUV_RTC_LOG(Info, "AudioDeviceModule::Create: PulseAudio APIs will be utilized.");
    return std::make_shared<AudioDevicePulse>();
}

}  // namespace zuv::rtc::audio
