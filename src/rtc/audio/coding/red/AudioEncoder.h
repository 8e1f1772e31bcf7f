#pragma once

// The send side's audio encoder interface is the WebRTC layer's: its audio sender codes
// through it, and the redundant encoder wraps its Opus encoder.

#include "platform/webrtc/AudioEncoder.h"

namespace zuv::rtc::audio {

using zuv::webrtc::AudioEncoder;
using zuv::webrtc::BitrateAllocationUpdate;
using zuv::webrtc::EncodedInfo;

}  // namespace zuv::rtc::audio
