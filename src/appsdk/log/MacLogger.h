#pragma once

// The application's file logger: one folder per launch, asynchronous writes, rolling files of
// 61644800 bytes, at most 10 files, and a background clean-up of launch folders older than 30
// days. logInfo may be called from any thread.

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace spdlog {
class logger;
namespace details {
class thread_pool;
}
}

class MacLogger
{
public:
    static MacLogger* shareInstance();

    static constexpr size_t kMaxFileSize = 61644800;
    static constexpr size_t kMaxFiles = 10;
    static constexpr qint64 kMaxAgeSeconds = 2592000;
    static constexpr const char* kLogFileName = "ZUVMeeting.log";

    // Starts logging into dir (created when missing) and schedules the clean-up.
    void init(const QString& dir, size_t maxFileSize = kMaxFileSize, size_t maxFiles = kMaxFiles);
    void logInfo(const std::string& text);
    // Waits until every handed-over message is in the file.
    void flush();
    // Stops the logger (tests; the process otherwise keeps it until exit).
    void shutdown();

    // Removes launch folders and files below the folders of root ("main", "webrtc", ...) that
    // are older than 30 days at now: by the time stamp of the folder name, else by the
    // modification time. The folders directly in root stay. Returns the removed paths.
    static QStringList cleanOldLog(const QString& root, const QDateTime& now);

    ~MacLogger();

private:
    MacLogger() = default;
    void p_cleanOldLog();

    std::mutex mutex;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::thread cleaner;
};
