#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rtc/sdk/base/Exception.h"

namespace zuv::rtc::api {

// The one domain of every error the object-level RTC interface makes.
inline constexpr const char* kZRTCErrorDomain = "com.zuvmeeting.zrtc";

// Codes the interface raises itself; native failures keep their own `ExceptionType` code.
enum ZRTCErrorCode : std::int64_t {
    kZRTCErrorLocalStream = 1104,
    kZRTCErrorGeneric = 3000,
};

struct ZRTCError {
    std::string domain = kZRTCErrorDomain;
    std::int64_t code = kZRTCErrorGeneric;
    std::string message;  // the localized description
};

// A native failure as an error: its type and message are kept.
ZRTCError ZRTCErrorFromException(const base::Exception& exception);

using ZRTCSuccess = std::function<void()>;
using ZRTCFailure = std::function<void(const ZRTCError&)>;
template <typename T>
using ZRTCResult = std::function<void(T)>;

}  // namespace zuv::rtc::api
