#pragma once

#include <string>

namespace zuv::rtc::base {

// The SDP with the values of "a=ice-pwd:" and "a=fingerprint:" lines replaced, for logs.
std::string RedactSdp(const std::string& sdp);
// The SDP with every line that repeats an earlier line of its own section (the session part or
// one media section) left out: the media engine writes a section's mid and ssrc lines once per
// codec, and a strict server refuses a section with two mids.
std::string WithoutRepeatedLines(const std::string& sdp);
// A session description starts with its version line; anything else cannot be applied.
bool LooksLikeSdp(const std::string& sdp);

}  // namespace zuv::rtc::base
