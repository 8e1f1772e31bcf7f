#pragma once

#include <string>

namespace zuv::rtc::conference {

// The SDP with the values of "a=ice-pwd:" and "a=fingerprint:" lines replaced, for logs.
std::string RedactSdp(const std::string& sdp);
// A session description starts with its version line; anything else cannot be applied.
bool LooksLikeSdp(const std::string& sdp);

}  // namespace zuv::rtc::conference
