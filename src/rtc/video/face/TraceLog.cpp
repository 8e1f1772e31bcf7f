/*
 * Formats printf-style records and sends them to a dated file, to stdout or to both. Both public
 * logging calls end in write, which drops records below the level, lets CheckReopenFile change
 * files when the day changes, and then appends under m_fileLock. OpenLog only stores the settings;
 * the file itself is opened by the first record that needs it.
 */
#include "TraceLog.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zuv::rtc::face {

// The language runs the initialiser once even if several threads arrive together. As the object is
// never destroyed, static destructors can still log through it.
TraceLog* TraceLog::GetInstance()
{
    static TraceLog* instance = new TraceLog;  // lives until the process ends
    return instance;
}

// The result is true in every case and says nothing about the file, which is opened later. A null
// path closes the current file and leaves the path empty, and CheckReopenFile then opens none. The
// same path again leaves the open file alone.
bool TraceLog::OpenLog(const char* path, int level, bool toStdout)
{
    CCriticalSectionLock lock(m_fileLock);
    m_logLevel = level;
    m_toStdout = toStdout;
    // Kept whole: a path cut to a fixed buffer would name another file, in another folder.
    std::string previous = std::move(m_logPath);
    m_logPath.clear();
    if (path) {
        m_logPath = path;
        m_toFile = true;
    }
    // Another path must not keep writing into the old file.
    if (previous != m_logPath) {
        if (m_logFile) std::fclose(m_logFile);
        m_logFile = nullptr;
        // A zeroed date has day 0, which no calendar day matches, so the next record opens the new
        // file.
        m_openedAt = {};
    }
    return true;
}

void TraceLog::EnabledFile(bool on)
{
    CCriticalSectionLock lock(m_fileLock);
    m_toFile = on;
}
void TraceLog::EnabledStdout(bool on) { m_toStdout = on; }
void TraceLog::SetLogLevel(int level) { m_logLevel = level; }
void TraceLog::EnabledTotalLog(bool on) { m_totalLogEnabled = on; }

void TraceLog::CloseLog()
{
    CCriticalSectionLock lock(m_fileLock);
    if (m_logFile) std::fclose(m_logFile);
    m_logFile = nullptr;
}

void TraceLog::setClock(Clock clock)
{
    CCriticalSectionLock lock(m_fileLock);
    m_clock = std::move(clock);
}

void TraceLog::setFileSizeLimit(long bytes)
{
    CCriticalSectionLock lock(m_fileLock);
    m_fileLimit = bytes;
}

TraceLog::LocalTime TraceLog::now() const
{
    if (m_clock) return m_clock();
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    LocalTime local;
    localtime_r(&secs, &local.tm);
    // Taken from the same instant as the seconds; a second clock reading could fall in the next
    // second and pair the wrong milliseconds with it.
    local.millisecond = int(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000);
    return local;
}

// "/a/b.cpp" gives "b.cpp" and "/a/" gives "/". A path without a slash gives null, and write then
// leaves the file name and line out of the prefix.
const char* TraceLog::GetFileName(const char* path)
{
    if (!path) return nullptr;
    const char* slash = std::strrchr(path, '/');
    if (!slash) return nullptr;
    return slash[1] ? slash + 1 : slash;
}

const char* TraceLog::GetLogleveInfo(int level)
{
    static const char* const tags[] = {"DBG", "INF", "NTC", "WAR", "ERR", "CRT", "ALT", "ERG"};
    return level >= 0 && level < 8 ? tags[level] : "UKN";
}

// Takes m_fileLock itself. Does nothing while the path is empty or the day of the month is that of
// the last opening.
void TraceLog::CheckReopenFile(const std::tm& now)
{
    CCriticalSectionLock lock(m_fileLock);
    if (m_logPath.empty() || now.tm_mday == m_openedAt.tm_mday) return;
    // Set before fopen, so a failed opening is not repeated for every record that follows.
    m_openedAt = now;
    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    const std::string name = m_logPath + "-" + date;
    if (m_logFile) std::fclose(m_logFile);
    m_logFile = std::fopen(name.c_str(), "a+");
    if (m_logFile) std::fseek(m_logFile, 0, SEEK_END);  // so ftell tells the size for the cap
    m_limitReached = false;
    if (m_logFile) pruneOldFiles();
}

// Keeps the newest files of this log; the dated names sort by day.
void TraceLog::pruneOldFiles()
{
    namespace fs = std::filesystem;
    fs::path base(m_logPath);
    // Collects file system errors: a folder that cannot be opened yields no entries, and a file
    // that cannot be removed is passed over, both without an exception.
    std::error_code ec;
    const std::string prefix = base.filename().string() + "-";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(base.parent_path().empty() ? "." : base.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The 10 is the length of the date that CheckReopenFile appends: four digits, two, two and
        // two hyphens. Change both together.
        if (name.size() == prefix.size() + 10 && name.compare(0, prefix.size(), prefix) == 0)
            files.push_back(entry.path());
    }
    if (files.size() <= std::size_t(kKeptFiles)) return;
    std::sort(files.begin(), files.end());
    // With 9 files and 7 kept, i takes the values 0 and 1, so the two oldest go.
    for (std::size_t i = 0; i + kKeptFiles < files.size(); ++i) fs::remove(files[i], ec);
}

void TraceLog::write(const char* sourceFile, int line, int level, bool newline, const char* format, va_list args)
{
    if (!sourceFile || !format || level < m_logLevel) return;
    const LocalTime t = now();
    char prefix[newline ? kPrefixSize : 128];
    const char* name = newline ? GetFileName(sourceFile) : nullptr;
    if (name)
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d:%03d [%s] [%s:%d] ", t.tm.tm_hour, t.tm.tm_min,
                      t.tm.tm_sec, t.millisecond, GetLogleveInfo(level), name, line);
    else
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d:%03d [%s] ", t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec,
                      t.millisecond, GetLogleveInfo(level));
    va_list copy;
    // The measuring call uses up its argument list, so it gets a copy and args stays fresh for the
    // real formatting.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(length > 0 ? std::size_t(length) : 0, '\0');
    // The extra 1 is for the terminating zero, which lands on the string's own terminator. A
    // negative length, meaning a format error, leaves the message empty.
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    const char* end = newline ? "\n" : "";

    if (m_toFile) {
        CheckReopenFile(t.tm);
        CCriticalSectionLock lock(m_fileLock);
        if (m_logFile && !m_limitReached) {
            const long record = long(std::strlen(prefix) + message.size() + std::strlen(end));
            // A record that ends exactly at the limit is still written. With a limit of 1000 and
            // 950 bytes used, a record of 60 is replaced by the notice, and later ones are dropped
            // until CheckReopenFile opens another file.
            if (std::ftell(m_logFile) + record > m_fileLimit) {
                std::fprintf(m_logFile, "%slog limit reached\n", prefix);
                m_limitReached = true;
            } else {
                std::fprintf(m_logFile, "%s%s%s", prefix, message.c_str(), end);
            }
            std::fflush(m_logFile);
        }
    }
    if (m_toStdout) std::printf("%s%s%s", prefix, message.c_str(), end);
}

void TraceLog::TraceLogging(const char* sourceFile, int line, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write(sourceFile, line, level, true, format, args);
    va_end(args);
}

void TraceLog::TraceLogging_withoutnewline(const char* sourceFile, int line, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Passing false also drops the source name and line; time and level are still written in
    // front.
    write(sourceFile, line, level, false, format, args);
    va_end(args);
}

}  // namespace zuv::rtc::face
