/*
 * Filters log lines by severity and hands each one to the installed sink, or to stderr when there
 * is none. The severity and a flag mirroring the sink's presence are atomics, so the check made
 * before formatting takes no lock; the mutex guards the sink itself.
 */
#include "RtcLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace zuv::rtc {
namespace {
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Never freed: audio threads still ending at exit log through it.
LogSink& Sink()
{
    static LogSink* const sink = new LogSink;
    return *sink;
}
std::atomic<int> g_min_severity{static_cast<int>(LogSeverity::Info)};
std::atomic<bool> g_has_sink{false};
const char* SeverityName(LogSeverity severity)
{
    switch (severity) {
        case LogSeverity::Verbose:
            return "V";
        case LogSeverity::Info:
            return "I";
        case LogSeverity::Warning:
            return "W";
        case LogSeverity::Error:
            return "E";
    }
    return "?";
}
}  // namespace

LogSink SetLogSink(LogSink sink)
{
    std::lock_guard lock(SinkMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    // Updated under the lock, so the flag follows the order in which sinks are installed.
    g_has_sink.store(static_cast<bool>(Sink()));
    return previous;
}

void SetMinLogSeverity(LogSeverity severity)
{
    g_min_severity.store(static_cast<int>(severity));
}

bool LogEnabled(LogSeverity severity)
{
    if (static_cast<int>(severity) >= g_min_severity.load(std::memory_order_relaxed)) return true;
    return g_has_sink.load(std::memory_order_relaxed);  // a test sink sees every line
}

void WriteLog(LogSeverity severity, const std::string& line)
{
    // The lock is held while the sink runs, which serialises lines; a sink must not log or replace
    // itself, as this mutex is not recursive.
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(severity, line);
        return;
    }
    std::fprintf(stderr, "(zuvrtc) %s %s\n", SeverityName(severity), line.c_str());
}

}  // namespace zuv::rtc
