#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/webrtc/WebRtcLog.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using zuv::rtc::adapter::ZUVRTCManager;

namespace {

QString readLog()
{
    ZUVRTCManager::shareInstance()->flushLog();
    QFile f(ZUVRTCManager::shareInstance()->logFolder() + "/webrtc.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(RtcManager, LogFolderPerJoinUnderWebrtc)
{
    auto* m = ZUVRTCManager::shareInstance();
    m->removeLogger();  // before any logger: nothing to do
    EXPECT_TRUE(m->logFolder().isEmpty());
    QString base = QDir::homePath() + "/logs";
    m->setLogBaseFolder(base);
    m->newLogger();
    QString folder = m->logFolder();
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(base) +
                                   R"(/webrtc/\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d$)")
                    .match(folder)
                    .hasMatch())
        << folder.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(RtcManager, LinesReachTheRtcLogByTheirFlags)
{
    auto* m = ZUVRTCManager::shareInstance();
    m->setLogBaseFolder(QDir::homePath() + "/logs2");
    m->newLogger();
    m->writeLog(32, "main only");
    m->writeLog(1, "an error");
    m->writeLog(64, "rtc line");
    zuv::webrtc::writeLog(zuv::webrtc::LogSeverity::Verbose, "chatty");
    zuv::webrtc::writeLog(zuv::webrtc::LogSeverity::Warning, "media warning");
    EXPECT_EQ(readLog(), "an error\nrtc line\nmedia warning\n");
}

TEST(RtcManager, WorkingQueueKnowsItself)
{
    auto* m = ZUVRTCManager::shareInstance();
    EXPECT_EQ(m->engineWorkingQueue().name(), "engine.working");
    EXPECT_FALSE(ZUVRTCManager::onEngineWorkingQueue());
    bool inside = false;
    m->engineWorkingQueue().postSync([&] { inside = ZUVRTCManager::onEngineWorkingQueue(); });
    EXPECT_TRUE(inside);
    EXPECT_TRUE(m->screenSource() && m->appSource() && m->whiteboardSource());
    EXPECT_TRUE(m->screenCapture() && m->appCapture() && m->whiteboardCapture());
}

}  // namespace
