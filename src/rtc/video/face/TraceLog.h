#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace zuv::rtc::face {

// Recursive lock of the face library log.
class CCriticalSection {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};
using CCriticalSectionLock = std::lock_guard<CCriticalSection>;

// The face library's diagnostic log: one line per record, into a file named after the day.
// Each file is capped, and only the last seven days' files are kept. Any thread.
class TraceLog {
public:
    static constexpr std::size_t kPrefixSize = 100;
    static constexpr long kDefaultFileLimit = 16L * 1024 * 1024;
    static constexpr int kKeptFiles = 7;

    struct LocalTime {
        std::tm tm{};
        int millisecond = 0;
    };
    using Clock = std::function<LocalTime()>;

    static TraceLog* GetInstance();

    bool OpenLog(const char* path, int level, bool toStdout);
    void EnabledFile(bool on);
    void EnabledStdout(bool on);
    void SetLogLevel(int level);
    void EnabledTotalLog(bool on);
    void TotalLog(const char*, const char*, ...) {}
    void CloseLog();

    void TraceLogging(const char* sourceFile, int line, int level, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void TraceLogging_withoutnewline(const char* sourceFile, int line, int level, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    static const char* GetFileName(const char* path);
    static const char* GetLogleveInfo(int level);
    void CheckReopenFile(const std::tm& now);

    // For tests: the time source and the per-file size cap.
    void setClock(Clock clock);
    void setFileSizeLimit(long bytes);

private:
    TraceLog() = default;
    void write(const char* sourceFile, int line, int level, bool newline, const char* format, va_list args);
    void pruneOldFiles();
    LocalTime now() const;

    CCriticalSection m_fileLock;
    std::FILE* m_logFile = nullptr;
    std::atomic<int> m_logLevel{0};
    std::atomic<bool> m_toStdout{false};
    std::atomic<bool> m_toFile{false};
    std::string m_logPath;  // under m_fileLock
    std::tm m_openedAt{};
    bool m_totalLogEnabled = false;
    long m_fileLimit = kDefaultFileLimit;
    bool m_limitReached = false;
    Clock m_clock;
};

}  // namespace zuv::rtc::face

// One record of the face library log from this source line.
#define ZUV_FACE_LOG(level, ...) \
    ::zuv::rtc::face::TraceLog::GetInstance()->TraceLogging(__FILE__, __LINE__, level, __VA_ARGS__)
