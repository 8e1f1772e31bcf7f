/*
 * Carries the core's log lines to a delegate that the host can replace, by default one writing to
 * syslog. The first shareInstance call installs the sink in BrushLog; the sink then filters by
 * level and calls the current delegate on the thread that logged. A mutex covers both delegate
 * pointers, while the levels are atomics.
 */
#include "sdk/BrushV2Log.h"

#include <syslog.h>

#include <cstdio>
#include <vector>

void BrushV2IOSLogger::print(int level, const char* tag, const char* fmt, va_list args)
{
    // The minimum itself passes: at 1, level 0 is dropped and level 1 is printed.
    if (level < m_minLevel.load()) return;
    // A copy keeps the delegate alive for this call even if the host swaps it meanwhile.
    std::shared_ptr<BrushV2LogDelegate> delegate = BrushV2Log::shareInstance()->delegate();
    // The mutex is already released here, so a delegate may call setDelegate from its print. A
    // null delegate silences the output.
    if (delegate) delegate->print(level, tag, fmt, args);
}

const char* BrushV2LogDefaultDelegate::leaveToStr(int level)
{
    switch (level) {
    case 0: return "[debug]";
    case 1: return "[warn ]";
    case 2: return "[error]";
    default: return "[unknow]";
    }
}

std::string BrushV2LogDefaultDelegate::formatLine(int level, const char* tag, const char* fmt, va_list args)
{
    std::string message;
    if (fmt) {
        va_list copy;
        // vsnprintf uses up the list it reads, so the measuring and the writing pass each get
        // their own copy.
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, fmt, copy);
        va_end(copy);
        if (n > 0) {
            // One byte more for the terminator: "abc" gives n = 3, a buffer of 4 and a message of
            // 3 characters.
            std::vector<char> buffer(static_cast<size_t>(n) + 1);
            va_copy(copy, args);
            std::vsnprintf(buffer.data(), buffer.size(), fmt, copy);
            va_end(copy);
            message.assign(buffer.data(), static_cast<size_t>(n));
        }
    }
    return std::string("BrushView ") + leaveToStr(level) + " " + (tag ? tag : "") + " -> " + message;
}

void BrushV2LogDefaultDelegate::print(int level, const char* tag, const char* fmt, va_list args)
{
    const std::string line = formatLine(level, tag, fmt, args);
    const int priority = level == 0 ? LOG_DEBUG : level == 1 ? LOG_WARNING : level == 2 ? LOG_ERR : LOG_NOTICE;
    // Passed as an argument, so that a percent sign in the finished line is not read as a format.
    syslog(priority, "%s", line.c_str());
}

BrushV2Log::BrushV2Log()
{
    m_default = std::make_shared<BrushV2LogDefaultDelegate>();
    m_delegate = m_default;
}

BrushV2Log* BrushV2Log::shareInstance()
{
    static BrushV2Log* instance = [] {
        auto* log = new BrushV2Log();
        // Never destroyed: threads may log until the process ends.
        static auto* sink = new BrushV2IOSLogger();
        Brush2::BrushLog::setLogOut(sink);
        Brush2::BrushLog::setLogLevel(1);
        return log;
    }();
    return instance;
}

void BrushV2Log::setLevel(int level)
{
    Brush2::BrushLog::setLogLevel(level);
    // Only backs level(); the sink compares against its own minimum.
    m_level.store(level);
}

void BrushV2Log::setDelegate(std::shared_ptr<BrushV2LogDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<BrushV2LogDelegate> BrushV2Log::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void BrushV2Log::setDefalutDelegate(std::shared_ptr<BrushV2LogDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    // Lines keep going to m_delegate, which this leaves as it is.
    m_default = std::move(delegate);
}

std::shared_ptr<BrushV2LogDelegate> BrushV2Log::defalutDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_default;
}
