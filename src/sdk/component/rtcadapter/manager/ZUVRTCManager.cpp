/*
 * Holds the objects the RTC side shares in one process and runs its log file. shareInstance()
 * builds the one manager, whose constructor pairs each video source with a capturer. initLogger()
 * opens a rotating file and points three sources at it: the media layer, the RTC layer and the
 * application's mirror. Their lines meet in writeLog(), which rtcLog() uses too. m_logMutex guards
 * the logger pointer and both folder strings.
 */
#include "ZUVRTCManager.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <QDateTime>
#include <QDir>

#include "appsdk/util/BundleInfo.h"
#include "appsdk/util/LogMirror.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/common/RtcLog.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtc/video/RTCWindowVideoCapturer.h"

namespace zuv::rtc::adapter {

namespace {
// 500 MiB (500 * 1024 * 1024) per file. spdlog counts kMaxFiles as the rotated files beside the
// open one, so a folder can hold 11 files, about 5.8 GB.
constexpr std::size_t kMaxFileSize = 524288000;
constexpr std::size_t kMaxFiles = 10;
}  // namespace

ZUVRTCManager* ZUVRTCManager::shareInstance()
{
    static ZUVRTCManager* manager = new ZUVRTCManager;  // lives to the end of the process
    return manager;
}

// Runs inside the static initialisation of shareInstance(), so nothing here may call
// shareInstance() or rtcLog(): that would enter the same initialisation again.
ZUVRTCManager::ZUVRTCManager()
{
    // Idle capturers; the engine starts and stops them.
    m_appSource = RTCVideoSource::create(true);
    m_appCapture = std::make_shared<RTCWindowVideoCapturer>(m_appSource);
    m_screenSource = RTCVideoSource::create(true);
    m_screenCapture = std::make_shared<RTCScreenVideoCapturer>(m_screenSource);
    m_whiteboardSource = RTCVideoSource::create(true);
    m_whiteboardCapture = std::make_shared<RTCWindowVideoCapturer>(m_whiteboardSource);
}

bool ZUVRTCManager::onEngineWorkingQueue()
{
    auto* queue = zuv::platform::SerialQueue::current();
    // The null check covers a thread that runs no serial queue. The match is by name, so a second
    // queue called "engine.working" would pass as well.
    return queue && queue->name() == "engine.working";
}

void ZUVRTCManager::setLogBaseFolder(const QString& folder)
{
    std::lock_guard lock(m_logMutex);
    m_baseFolder = folder;
}

void ZUVRTCManager::initLogger()
{
    QString base;
    {
        std::lock_guard lock(m_logMutex);
        base = m_baseFolder.isEmpty() ? BundleInfo::logFolder() : m_baseFolder;
    }
    QString folder =
        QStringLiteral("%1/webrtc/%2")
            .arg(base, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")));
    QDir().mkpath(folder);
    std::shared_ptr<spdlog::logger> logger;
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            QDir(folder).filePath(QStringLiteral("webrtc.log")).toStdString(), kMaxFileSize, kMaxFiles);
        logger = std::make_shared<spdlog::logger>("webrtc", sink);
        logger->set_pattern("%v");  // the text alone
        logger->set_level(spdlog::level::trace);
        // writeLog() logs at info level, so each line it writes is flushed at once.
        logger->flush_on(spdlog::level::info);
    } catch (const std::exception&) {
        logger.reset();  // an unwritable folder leaves the RTC log off
    }
    {
        // The logger is stored before the sinks go in, so the first line they deliver finds it.
        // After a failed open the pointer is null and writeLog() drops what arrives.
        std::lock_guard lock(m_logMutex);
        m_fileLogger = logger;
        m_logFolder = folder;
    }
    // The media layer's lines, bare; verbose ones are dropped.
    zuv::webrtc::setLogSink([](zuv::webrtc::LogSeverity severity, const std::string& line) {
        if (severity == zuv::webrtc::LogSeverity::Verbose) return;
        ZUVRTCManager::shareInstance()->writeLog(kRtcLogMask, line);
    });
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
    // The audio stages (the echo canceller) write through the RTC layer's own log: the same file.
    zuv::rtc::SetLogSink([](zuv::rtc::LogSeverity severity, const std::string& line) {
        if (severity == zuv::rtc::LogSeverity::Verbose) return;
        ZUVRTCManager::shareInstance()->writeLog(kRtcLogMask, line);
    });
    // The application's error, warning and info lines are written here as well.
    LogMirror::setSink([](unsigned flags, const std::string& line) {
        ZUVRTCManager::shareInstance()->writeLog(flags, line);
    });
}

void ZUVRTCManager::removeLogger()
{
    std::shared_ptr<spdlog::logger> old;
    {
        std::lock_guard lock(m_logMutex);
        if (!m_fileLogger) return;
        // The swap under the lock lets one caller win; a later one finds null and returns. The
        // sinks call writeLog(), which takes this mutex, so they are cleared after its release.
        old.swap(m_fileLogger);
    }
    LogMirror::setSink(nullptr);
    zuv::webrtc::setLogSink(nullptr);
    zuv::rtc::SetLogSink(nullptr);
    old->flush();
}

void ZUVRTCManager::newLogger()
{
    removeLogger();
    initLogger();
}

QString ZUVRTCManager::logFolder() const
{
    std::lock_guard lock(m_logMutex);
    return m_logFolder;
}

void ZUVRTCManager::writeLog(unsigned flags, const std::string& text)
{
    if (!(flags & kRtcLogMask)) return;
    std::shared_ptr<spdlog::logger> logger;
    {
        std::lock_guard lock(m_logMutex);
        // The copy keeps the logger alive if removeLogger() swaps it out meanwhile, and the file
        // write happens outside the lock.
        logger = m_fileLogger;
    }
    if (logger) logger->info(text);
}

void ZUVRTCManager::flushLog()
{
    std::lock_guard lock(m_logMutex);
    if (m_fileLogger) m_fileLogger->flush();
}

void rtcLog(const std::string& text)
{
    ZUVRTCManager::shareInstance()->writeLog(kLogInfo | kLogRtcChannel, text);
}

}  // namespace zuv::rtc::adapter
