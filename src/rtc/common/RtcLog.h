#pragma once

// Log lines of the media engine. A line names its operation, then ": ", then values.
// Without a sink lines go to stderr; tests install a sink to read them.

#include <functional>
#include <sstream>
#include <string>

namespace zuv::rtc {

enum class LogSeverity { Verbose = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogSeverity, const std::string&)>;

// Replaces the process-wide sink (an empty function restores stderr). Returns the previous one.
LogSink SetLogSink(LogSink sink);
// Lines below this severity are dropped before they are formatted. Default: Info.
void SetMinLogSeverity(LogSeverity severity);
bool LogEnabled(LogSeverity severity);
void WriteLog(LogSeverity severity, const std::string& line);

namespace detail {
class LogLine {
public:
    explicit LogLine(LogSeverity severity) : severity_(severity) {}
    ~LogLine() { WriteLog(severity_, stream_.str()); }
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;
    template <typename T>
    LogLine& operator<<(const T& value)
    {
        stream_ << value;
        return *this;
    }

private:
    LogSeverity severity_;
    std::ostringstream stream_;
};
}  // namespace detail

}  // namespace zuv::rtc

// Formats only when the severity passes, so hot paths pay one comparison for a dropped line.
#define ZUV_ENGINE_LOG(sev)                                      \
    if (!::zuv::rtc::LogEnabled(::zuv::rtc::LogSeverity::sev)) { \
    } else                                                       \
        ::zuv::rtc::detail::LogLine(::zuv::rtc::LogSeverity::sev)
