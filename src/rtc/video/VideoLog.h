#pragma once

#include "platform/webrtc/WebRtcLog.h"

#include <string_view>

namespace zuv::rtc::detail {
constexpr std::string_view baseName(std::string_view path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace zuv::rtc::detail

// RTC log line at info level with the "(file:line method): " prefix of the video classes.
#define ZUV_VIDEO_LOG(expr)                                                                          \
    ZUV_RTC_LOG(Info, "(" << ::zuv::rtc::detail::baseName(__FILE__) << ":" << __LINE__ << " " << __func__ \
                          << "): " << expr)
