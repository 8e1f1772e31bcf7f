#include "TranscodeLog.h"

#include "ZUVApp.h"
#include "platform/webrtc/WebRtcLog.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <spdlog/async.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdarg>
#include <thread>
#include <vector>

MacTranscodeHelper* MacTranscodeHelper::getInstance()
{
    static MacTranscodeHelper instance;
    return &instance;
}

void MacTranscodeHelper::initLog(const std::string& folder)
{
    QString root = QString::fromStdString(folder);
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ZUVMeeting");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    const QString dir = root + QStringLiteral("/Transcode/") + stamp;
    if (!QDir().mkpath(dir)) return;  // no file log; the conversion goes on
    m_folder = dir.toStdString();
    try {
        spdlog::init_thread_pool(8192, 1);
        // Ten files in the folder: the current one and nine rolled ones.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(m_folder + "/zuvtranscode.log", 61644800, 9);
        auto logger = std::make_shared<spdlog::async_logger>("transcode", sink, spdlog::thread_pool(),
                                                             spdlog::async_overflow_policy::block);
        logger->set_pattern("%Y/%m/%d %H:%M:%S:%e %v");
        logger->flush_on(spdlog::level::info);
        // The queue's thread stays: the conversion thread may still log, and a logger without it
        // throws. Its queue is let drain (a conversion logging on may keep it from emptying: a
        // bound); the last line goes straight to the sink: a line the queue's thread had just taken may
        // land after it, none is lost.
        m_writeOut = [pool = std::weak_ptr(spdlog::thread_pool()), sink](const std::string& line) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            if (auto p = pool.lock())
                while (p->queue_size() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            sink->log(spdlog::details::log_msg("transcode", spdlog::level::info, line));
            sink->flush();
        };
        zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
        zuv::webrtc::setLogSink([logger](zuv::webrtc::LogSeverity severity, const std::string& line) {
            if (severity >= zuv::webrtc::LogSeverity::Info && !line.empty()) logger->info(line);
        });
    } catch (const spdlog::spdlog_ex&) {
        m_folder.clear();
        return;
    }
    ZUV_RTC_LOG(Info, "[setupLog:] current version:" << ZUVApp::getInstance()->getAppVersion().toStdString());
}

void MacTranscodeHelper::logInfo(const std::string& text)
{
    if (!text.empty()) ZUV_RTC_LOG(Info, text);
}

void MacTranscodeHelper::writeOutLog(const std::string& lastLine)
{
    if (m_writeOut) m_writeOut(lastLine);
}

void PrintLog(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        std::string text(buf.data(), static_cast<std::size_t>(n));
        MacTranscodeHelper::getInstance()->logInfo(text);
    }
    va_end(args);
}
