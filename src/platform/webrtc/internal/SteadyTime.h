#pragma once

#include <chrono>
#include <cstdint>

namespace zuv::webrtc::internal {

// Microseconds on the steady clock: the time base of capture and receive time stamps.
inline std::int64_t steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace zuv::webrtc::internal
