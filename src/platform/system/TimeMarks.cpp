/*
 * Appends timestamped lines to a file; a mutex keeps lines from different threads apart.
 */
#include "platform/system/TimeMarks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zuv::platform {

namespace {

// Wall-clock time, so marks from separate processes can be set side by side, though a clock change
// shifts them.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* marksFile()
{
    // Read once, on first use; later changes to the variable have no effect. An empty value counts
    // as unset.
    static const char* path = [] {
        const char* p = std::getenv("ZUV_TIME_MARKS");
        return p && *p ? p : nullptr;
    }();
    return path;
}

void append(const char* path, const std::string& line)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    // Closing after each line hands it to the system, so it outlives an abrupt exit of the
    // process. When the file cannot be opened the line is dropped.
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
}

}  // namespace

bool timeMarksOn() { return marksFile() != nullptr; }

void timeMark(std::string_view name, std::string_view detail)
{
    const char* path = marksFile();
    if (!path) return;
    std::string line = std::to_string(nowMs());
    line += ' ';
    line += name;
    if (!detail.empty()) {
        line += ' ';
        for (char c : detail) line += (c == '\n' || c == '\r') ? ' ' : c;  // one mark, one line
    }
    line += '\n';
    append(path, line);
}

void appendStageLine(const char* path, std::string_view name)
{
    std::string line(name);
    line += ' ' + std::to_string(nowMs()) + '\n';
    append(path, line);
}

}  // namespace zuv::platform
