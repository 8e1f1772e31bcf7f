/*
 * Filters log lines by an atomic minimum severity and writes them one at a time to the installed
 * sink, or to standard error without one. The filter sits in logEnabled, which callers ask first;
 * writeLog does not check it.
 */
#include "WebRtcLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zuv::webrtc {

namespace {

LogSeverity initialSeverity()
{
    // The match is exact, so "INFO" gives Warning just as an unset variable does.
    const char* env = std::getenv("ZUV_WEBRTC_LOG");
    if (!env) return LogSeverity::Warning;
    if (std::strcmp(env, "verbose") == 0) return LogSeverity::Verbose;
    if (std::strcmp(env, "info") == 0) return LogSeverity::Info;
    if (std::strcmp(env, "error") == 0) return LogSeverity::Error;
    return LogSeverity::Warning;
}

// The environment is read once, at static initialisation; afterwards only setMinLogSeverity
// changes the level.
std::atomic<int> g_minSeverity{static_cast<int>(initialSeverity())};
struct Sink {
    std::mutex mutex;
    std::function<void(LogSeverity, const std::string&)> write;
};

// Never freed: media and conversion threads still ending at exit log through it, and its end
// would free what they call under them.
Sink& sink()
{
    static Sink* const kept = new Sink;
    return *kept;
}

const char* tag(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::Verbose: return "V";
    case LogSeverity::Info: return "I";
    case LogSeverity::Warning: return "W";
    case LogSeverity::Error: return "E";
    }
    return "?";
}

}  // namespace

void setLogSink(std::function<void(LogSeverity, const std::string&)> write)
{
    std::lock_guard lock(sink().mutex);
    sink().write = std::move(write);
}

void setMinLogSeverity(LogSeverity severity) { g_minSeverity = static_cast<int>(severity); }

bool logEnabled(LogSeverity severity) { return static_cast<int>(severity) >= g_minSeverity.load(); }

void writeLog(LogSeverity severity, const std::string& line)
{
    // Held while the sink runs, so a sink must not log or call setLogSink itself.
    std::lock_guard lock(sink().mutex);
    if (sink().write) {
        sink().write(severity, line);
        return;
    }
    std::fprintf(stderr, "[webrtc %s] %s\n", tag(severity), line.c_str());
}

}  // namespace zuv::webrtc
