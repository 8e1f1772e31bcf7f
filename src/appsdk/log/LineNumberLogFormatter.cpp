/*
 * Formats log messages as "[time][thread](file:line): function: message". File, line and function
 * are fixed at construction, so format() prints the same place for each message it handles; time,
 * thread and text come from the message.
 */
#include "LineNumberLogFormatter.h"

#include <cstdio>
#include <ctime>

LineNumberLogFormatter::LineNumberLogFormatter(std::string fileName, unsigned long line, std::string function)
    : fileName(std::move(fileName)), line(line), function(std::move(function))
{
}

std::string LineNumberLogFormatter::formatLine(std::chrono::system_clock::time_point time, size_t threadId,
                                               const std::string& fileName, unsigned long line,
                                               const std::string& function, const std::string& message)
{
    using namespace std::chrono;
    const time_t seconds = system_clock::to_time_t(time);
    // Keeps the part below one second: 1700000000123 ms since the epoch gives 123.
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    struct tm local;
    // localtime_r fills the caller's struct, so concurrent calls share no buffer as they would
    // with localtime.
    localtime_r(&seconds, &local);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d-%02d-%02d:%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    char thread[24];
    // Hexadecimal without prefix: thread 255 appears as "ff".
    std::snprintf(thread, sizeof thread, "%zx", threadId);
    std::string out;
    out.reserve(message.size() + 96);
    out += '[';
    out += stamp;
    out += "][";
    out += thread;
    out += "](";
    out += fileName;
    out += ':';
    out += std::to_string(line);
    out += "): ";
    out += function;
    out += ": ";
    out += message;
    return out;
}

void LineNumberLogFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest)
{
    // The payload is a view that need not end in a null character, so it is copied by its size.
    const std::string text = formatLine(msg.time, msg.thread_id, fileName, line, function,
                                        std::string(msg.payload.data(), msg.payload.size()));
    dest.append(text.data(), text.data() + text.size());
    // formatLine adds no line end, so it is added here.
    dest.push_back('\n');
}

// spdlog calls this when it needs a further formatter of its own; the copy carries the same place.
std::unique_ptr<spdlog::formatter> LineNumberLogFormatter::clone() const
{
    return std::make_unique<LineNumberLogFormatter>(fileName, line, function);
}
