/*
 * Writes messages to a rolling file through an asynchronous spdlog logger and removes old launch
 * folders on a thread of its own. Callers prefix their thread number and queue the line; the
 * pool's single worker does the file work. One mutex guards the logger, the pool and the clean-up
 * thread, but is held only to copy or move them, except in init. Without a logger, before init or
 * after shutdown, messages go to stderr.
 */
#include "MacLogger.h"

#include "BundleInfo.h"
#include "LineNumberLogFormatter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The kernel's thread number, as system tools show it, rather than the opaque pthread handle.
unsigned long threadNumber() { return static_cast<unsigned long>(::syscall(SYS_gettid)); }

}  // namespace

MacLogger* MacLogger::shareInstance()
{
    static MacLogger instance;
    return &instance;
}

// A std::thread destroyed while still joinable ends the process, so the clean-up thread must be
// joined here.
MacLogger::~MacLogger() { shutdown(); }

// A second call does nothing while a logger exists. The default of 10 files becomes 9 rotated
// copies plus the current file; a maxFiles of 0 or 1 keeps no copies.
void MacLogger::init(const QString& dir, size_t maxFileSize, size_t maxFiles)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (fileLogger) {
        return;
    }
    QDir().mkpath(dir);
    try {
        // A pool of its own: other spdlog users in the process keep theirs.
        pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
        // spdlog counts the rotated copies beside the current file.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (dir + QLatin1Char('/') + QLatin1String(kLogFileName)).toStdString(), maxFileSize, maxFiles > 1 ? maxFiles - 1 : 0);
        // With the block policy a caller waits when the 8192-entry queue is full, so no message is
        // dropped.
        fileLogger = std::make_shared<spdlog::async_logger>("zuv_app", sink, pool,
                                                            spdlog::async_overflow_policy::block);
        fileLogger->set_formatter(std::make_unique<LineNumberLogFormatter>("MacLogger", 38, "-[MacLogger logInfo:]"));
        fileLogger->set_level(spdlog::level::info);
        fileLogger->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        std::fprintf(stderr, "log: cannot open %s: %s\n", qPrintable(dir), e.what());
        // A null logger sends later messages to stderr and lets a further init try again.
        fileLogger.reset();
        return;
    }
    // A finished thread stays joinable until joined, so the clean-up starts once between
    // shutdowns. Its first logInfo waits for the mutex held here.
    if (!cleaner.joinable()) {
        cleaner = std::thread([this] { p_cleanOldLog(); });
    }
}

void MacLogger::logInfo(const std::string& text)
{
    std::shared_ptr<spdlog::logger> logger;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The copy keeps the logger alive if shutdown runs meanwhile, and the possibly blocking
        // write happens outside the lock.
        logger = fileLogger;
    }
    std::string line;
    line.reserve(text.size() + 16);
    line.append(1, '[').append(std::to_string(threadNumber())).append(1, ']').append(text);
    if (!logger) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    // Passed as a lone argument, the text is not read as a format string, so braces in it are
    // harmless.
    logger->info(line);
}

void MacLogger::flush()
{
    std::shared_ptr<spdlog::logger> logger;
    {
        std::lock_guard<std::mutex> lock(mutex);
        logger = fileLogger;
    }
    if (logger) {
        logger->flush();
    }
}

// The members are moved out under the lock and joined outside it: the clean-up thread takes the
// same mutex in logInfo, and joining under it would deadlock. A repeated call finds them empty and
// does nothing.
void MacLogger::shutdown()
{
    std::thread worker;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::details::thread_pool> workers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        worker = std::move(cleaner);
        logger = std::move(fileLogger);
        workers = std::move(pool);
    }
    if (worker.joinable()) {
        worker.join();
    }
    if (logger) {
        logger->flush();
        logger.reset();
    }
    // Last, because the pool works off its queue before its thread ends.
    workers.reset();
}

// Sweeps the bundle's log folder, whatever folder init was given.
void MacLogger::p_cleanOldLog()
{
    const QString root = BundleInfo::logFolder();
    logInfo(std::string("begin to delete old log:").append(root.toStdString()));
    for (const QString& path : cleanOldLog(root, QDateTime::currentDateTime())) {
        std::fprintf(stderr, "delete folder %s, result:1\n", qPrintable(path));
    }
}

QStringList MacLogger::cleanOldLog(const QString& root, const QDateTime& now)
{
    QStringList removed;
    QDir rootDir(root);
    if (!rootDir.exists()) {
        return removed;
    }
    const auto groups = rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& group : groups) {
        // Hidden and System also list dot files, sockets and dangling links, which would otherwise
        // pile up.
        const auto items = QDir(group.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                          QDir::Hidden | QDir::System);
        for (const QFileInfo& item : items) {
            // The launch time in the folder name is what counts; Linux may keep no birth time.
            QDateTime stamp = QDateTime::fromString(item.fileName(), QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
            if (!stamp.isValid()) {
                stamp = item.lastModified();
            }
            // An item exactly 2592000 seconds old stays and one of 2592001 goes; a stamp in the
            // future gives a negative age and stays.
            if (stamp.isValid() && stamp.secsTo(now) <= kMaxAgeSeconds) {
                continue;
            }
            // A link goes alone: emptying a folder through it would delete what lies outside the log.
            const bool ok = item.isDir() && !item.isSymLink() ? QDir(item.absoluteFilePath()).removeRecursively()
                                                              : QFile::remove(item.absoluteFilePath());
            if (ok) {
                removed << item.absoluteFilePath();
            } else {
                std::fprintf(stderr, "delete folder %s, result:0\n", qPrintable(item.absoluteFilePath()));
            }
        }
    }
    return removed;
}
