#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace zuv::webrtc {

enum class LogSeverity { Verbose = 0, Info = 1, Warning = 2, Error = 3 };

// Where the layer's log lines go. Default: standard error, warnings and errors only
// (ZUV_WEBRTC_LOG=verbose|info widens it). Lines never carry SDP or ICE passwords.
void setLogSink(std::function<void(LogSeverity, const std::string&)> sink);
void setMinLogSeverity(LogSeverity severity);
bool logEnabled(LogSeverity severity);
void writeLog(LogSeverity severity, const std::string& line);

}  // namespace zuv::webrtc

#define ZUV_RTC_LOG(sev, expr)                                                     \
    do {                                                                           \
        if (::zuv::webrtc::logEnabled(::zuv::webrtc::LogSeverity::sev)) {          \
            std::ostringstream zuv_rtc_log_stream;                                 \
            zuv_rtc_log_stream << expr;                                            \
            ::zuv::webrtc::writeLog(::zuv::webrtc::LogSeverity::sev, zuv_rtc_log_stream.str()); \
        }                                                                          \
    } while (0)
