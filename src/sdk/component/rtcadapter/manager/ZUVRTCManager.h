#pragma once

// What every RTC component shares: the serial queue "engine.working" on which engine operations run,
// the screen, application-window and whiteboard capturers with their video sources, and the RTC log
// (one folder per join under <app data>/log/webrtc/<start time>, files of 524288000 bytes, 10 kept).

#include <QString>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatch/SerialQueue.h"

namespace spdlog {
class logger;
}

namespace zuv::rtc {
class RTCScreenVideoCapturer;
class RTCWindowVideoCapturer;
class RTCVideoSource;
}  // namespace zuv::rtc

namespace zuv::rtc::adapter {

// Level flags of the RTC log: error, warning, info, and the RTC channel.
enum RtcLogFlag : unsigned { kLogError = 1, kLogWarning = 2, kLogInfo = 4, kLogRtcChannel = 64 };
constexpr unsigned kRtcLogMask = kLogError | kLogWarning | kLogInfo | kLogRtcChannel;  // 71

class ZUVRTCManager {
public:
    static ZUVRTCManager* shareInstance();

    zuv::platform::SerialQueue& engineWorkingQueue() { return m_queue; }
    // True inside a task of "engine.working".
    static bool onEngineWorkingQueue();

    const std::shared_ptr<RTCScreenVideoCapturer>& screenCapture() const { return m_screenCapture; }
    const std::shared_ptr<RTCVideoSource>& screenSource() const { return m_screenSource; }
    const std::shared_ptr<RTCWindowVideoCapturer>& appCapture() const { return m_appCapture; }
    const std::shared_ptr<RTCVideoSource>& appSource() const { return m_appSource; }
    const std::shared_ptr<RTCWindowVideoCapturer>& whiteboardCapture() const { return m_whiteboardCapture; }
    const std::shared_ptr<RTCVideoSource>& whiteboardSource() const { return m_whiteboardSource; }

    // Starts a new RTC log in "<base>/webrtc/<yyyy-MM-dd-HH-mm-ss>" and takes the media layer's lines.
    void initLogger();
    void removeLogger();
    void newLogger();
    // The folder of the current log; empty before the first initLogger.
    QString logFolder() const;
    // Base folder of the logs: <app data>/log unless set (tests).
    void setLogBaseFolder(const QString& folder);

    // Writes the text alone as one line when flags share a bit with the RTC log's mask.
    void writeLog(unsigned flags, const std::string& text);
    void flushLog();

private:
    ZUVRTCManager();

    zuv::platform::SerialQueue m_queue{"engine.working"};
    std::shared_ptr<RTCVideoSource> m_screenSource, m_appSource, m_whiteboardSource;
    std::shared_ptr<RTCScreenVideoCapturer> m_screenCapture;
    std::shared_ptr<RTCWindowVideoCapturer> m_appCapture, m_whiteboardCapture;

    mutable std::mutex m_logMutex;
    std::shared_ptr<spdlog::logger> m_fileLogger;
    QString m_logFolder;
    QString m_baseFolder;
};

// One info line of the RTC channel.
void rtcLog(const std::string& text);

}  // namespace zuv::rtc::adapter
