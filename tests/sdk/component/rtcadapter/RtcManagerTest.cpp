/*
 * Checks the RTC manager's log files, its working queue and share sources, and the privacy
 * prompts. The manager is one shared instance, so state passes from test to test: the logging
 * tests each choose their own base folder, and the first one needs a process where no logger has
 * been made yet. The privacy tests swap in a scripted platform and compare the lines it recorded.
 * Answers there come from other threads, so those tests pump Qt events while they poll, with a
 * time limit.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <thread>

#include "MacLogger.h"
#include "ZUVApp.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/common/RtcLog.h"
#include "rtc/video/RTCVideoSource.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"

using zuv::rtc::adapter::ZUVRTCManager;

namespace {

// Flushes first, since lines still buffered would be missing from the file. A log that cannot be
// opened reads as an empty string, which fails the comparisons below.
QString readLog()
{
    ZUVRTCManager::shareInstance()->flushLog();
    QFile f(ZUVRTCManager::shareInstance()->logFolder() + "/webrtc.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Has to run before the other logging tests, because it expects an empty folder from a manager
// that has had no logger.
TEST(RtcManager, LogFolderPerJoinUnderWebrtc)
{
    auto* m = ZUVRTCManager::shareInstance();
    m->removeLogger();  // before any logger: nothing to do
    EXPECT_TRUE(m->logFolder().isEmpty());
    // The home path may hold characters special to a regular expression, such as dots, hence the
    // escape below. A matching folder ends like /webrtc/2024-05-01-13-45-10.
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
    // Of the three flags used here, 32 keeps a line out of the RTC log while 1 and 64 let it in.
    // Verbose lines from both other loggers are missing from the expected text too, and the rest
    // keep their order.
    m->writeLog(32, "main only");
    m->writeLog(1, "an error");
    m->writeLog(64, "rtc line");
    zuv::webrtc::writeLog(zuv::webrtc::LogSeverity::Verbose, "chatty");
    zuv::webrtc::writeLog(zuv::webrtc::LogSeverity::Warning, "media warning");
    ZUV_ENGINE_LOG(Verbose) << "canceller detail";
    ZUV_ENGINE_LOG(Info) << "canceller note";
    EXPECT_EQ(readLog(), "an error\nrtc line\nmedia warning\ncanceller note\n");
    m->removeLogger();
    ZUV_ENGINE_LOG(Warning) << "after the log";  // back on standard error, nothing dangles
}

// The application's error, warning and info lines are written to the RTC log as well; the RTC log's
// own lines stay out of the application's.
TEST(RtcManager, ApplicationLinesReachTheRtcLogAndNotTheOtherWay)
{
    const QString appFolder = QDir::homePath() + "/applog";
    MacLogger::shareInstance()->init(appFolder);
    auto* m = ZUVRTCManager::shareInstance();
    m->setLogBaseFolder(QDir::homePath() + "/logs3");
    m->newLogger();
    qInstallMessageHandler(&ZUVApp::MessageOutput);
    qDebug("app debug");
    // __LINE__ has to share a line with the message, because the log prefix carries the line
    // number of the qWarning call. Splitting the statement would put the expected number off by
    // one.
    const int warned = __LINE__; qWarning("app warning");
    const int noted = __LINE__; qInfo("app note");
    m->writeLog(64, "rtc line");
    zuv::webrtc::writeLog(zuv::webrtc::LogSeverity::Warning, "media warning");
    EXPECT_EQ(readLog(), QString("[RtcManagerTest.cpp:%1]app warning\n[RtcManagerTest.cpp:%2]app note\nrtc line\n"
                                 "media warning\n")
                             .arg(warned)
                             .arg(noted));
    // From here only the application's log is open, so the next warning shows that it works
    // without the RTC log.
    m->removeLogger();
    qWarning("after the RTC log");
    // Puts Qt's default handler back before the application's log closes, so later messages are
    // not sent to a closed log.
    qInstallMessageHandler(nullptr);
    MacLogger::shareInstance()->shutdown();
    QFile app(appFolder + "/" + MacLogger::kLogFileName);
    ASSERT_TRUE(app.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(app.readAll());
    // Exactly one copy: a line forwarded to the RTC log must not come back into this file.
    EXPECT_EQ(text.count("app warning"), 1);
    EXPECT_TRUE(text.contains("after the RTC log"));
    EXPECT_FALSE(text.contains("rtc line"));
    EXPECT_FALSE(text.contains("media warning"));
}

TEST(RtcManager, WorkingQueueKnowsItself)
{
    auto* m = ZUVRTCManager::shareInstance();
    EXPECT_EQ(m->engineWorkingQueue().name(), "engine.working");
    EXPECT_FALSE(ZUVRTCManager::onEngineWorkingQueue());
    bool inside = false;
    // inside is a plain bool captured by reference, so the check below relies on postSync()
    // returning after the lambda has run.
    m->engineWorkingQueue().postSync([&] { inside = ZUVRTCManager::onEngineWorkingQueue(); });
    EXPECT_TRUE(inside);
    EXPECT_TRUE(m->screenSource() && m->appSource() && m->whiteboardSource());
    EXPECT_TRUE(m->screenCapture() && m->appCapture() && m->whiteboardCapture());
    // Shares are coded as screen content: their senders read it from the source.
    for (const auto* source : {&m->screenSource(), &m->appSource(), &m->whiteboardSource()})
        EXPECT_TRUE((*source)->nativeVideoSource()->isScreencast());
}

}  // namespace

namespace {

using zuv::rtc::adapter::PrivacyPlatform;
using zuv::rtc::adapter::ZUVRTCPrivacyManager;

// A desktop that has the permissions, and says no where the test wants.
struct ScriptedPrivacy : PrivacyPlatform {
    bool model = true;
    // One answer for camera and microphone alike.
    bool grant = true;
    std::vector<WindowInfo> windows;
    std::mutex mutex;
    std::vector<std::string> seen;
    // Not covered by the mutex. Each is written before its note(), so a test that has seen the
    // line through lines() also sees the time.
    std::chrono::steady_clock::time_point alertClosed, settingsOpened;
    void note(std::string s)
    {
        std::lock_guard l(mutex);
        seen.push_back(std::move(s));
    }
    bool hasScreenRecordingPermissionModel() override { return model; }
    // The comma operator records the query and then returns a copy of the windows.
    std::vector<WindowInfo> onScreenWindows() override { return note("list"), windows; }
    void requestAccess(Media, std::function<void(bool)> answer) override
    {
        // Answers from a fresh thread, so a completion seen on the working queue must have been
        // moved there by the manager. The thread holds a bare this, so the object has to outlive
        // it.
        std::thread([this, answer] { answer(grant); }).detach();
    }
    void showAlert(const std::string& title, const std::string&) override
    {
        alertClosed = std::chrono::steady_clock::now();  // before the note, which publishes it
        note("alert " + title);
    }
    void openSettings(const std::string& anchor) override
    {
        settingsOpened = std::chrono::steady_clock::now();
        note("settings " + anchor);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard l(mutex);
        return seen;
    }
};

TEST(Privacy, ScreenRecordingNeedsEveryWindowReadable)
{
    auto p = std::make_shared<ScriptedPrivacy>();
    ZUVRTCPrivacyManager::setPlatform(p);
    p->model = false;  // no such permission on this system: granted, nothing listed
    EXPECT_TRUE(ZUVRTCPrivacyManager::hasScreenRecordingPrivacy());
    EXPECT_TRUE(p->lines().empty());

    p->model = true;
    p->windows = {{"Editor", 0, 1, "ed"},
                  {"", 1, 2, "sharer"}};  // a nameless window that shares counts as readable
    EXPECT_TRUE(ZUVRTCPrivacyManager::hasScreenRecordingPrivacy());
    EXPECT_EQ(p->lines(), std::vector<std::string>{"list"});

    // Differs from the nameless window above in its second field, 0 instead of 1, and that turns
    // the answer to false. The record keeps growing, so "list" appears once for each of the two
    // checks.
    p->windows.push_back({"", 0, 42, "other"});
    EXPECT_FALSE(ZUVRTCPrivacyManager::hasScreenRecordingPrivacy());
    EXPECT_EQ(p->lines(), (std::vector<std::string>{"list", "list", "alert RequestScreenRecordingTitle",
                                                    "settings Privacy_ScreenCapture"}));
    // The platform is set through a static call, so this script would otherwise carry over into
    // later tests.
    ZUVRTCPrivacyManager::setPlatform(nullptr);
}

TEST(Privacy, DeviceAnswersArriveOnTheWorkingQueueAfterTheAlert)
{
    auto p = std::make_shared<ScriptedPrivacy>();
    ZUVRTCPrivacyManager::setPlatform(p);
    struct Answer {
        // -1 means no answer yet, 0 denied and 1 granted. Atomic, as the completion runs on
        // another thread while the test polls.
        std::atomic<int> value{-1};
        std::atomic<bool> onQueue{false};
    };
    auto ask = [](bool camera, Answer& a) {
        auto done = [&a](bool granted) {
            // Stored before value, because value ends the wait; in the other order the test could
            // read onQueue too early.
            a.onQueue = ZUVRTCManager::onEngineWorkingQueue();
            a.value = granted;
        };
        camera ? ZUVRTCPrivacyManager::hasCameraPrivacy(done)
               : ZUVRTCPrivacyManager::hasMicrophonePrivacy(done);
        QElapsedTimer t;
        t.start();
        while (a.value < 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    Answer granted;
    ask(false, granted);
    EXPECT_EQ(granted.value, 1);
    EXPECT_TRUE(granted.onQueue);
    EXPECT_TRUE(p->lines().empty());

    p->grant = false;
    Answer denied;
    ask(true, denied);
    EXPECT_EQ(denied.value, 0);
    EXPECT_TRUE(denied.onQueue);
    // Only the alert is there when the denial arrives; the settings page opens later, so the loop
    // below waits for the second line.
    EXPECT_EQ(p->lines(), std::vector<std::string>{"alert RequestCameraTitle"});
    QElapsedTimer t;
    t.start();
    while (p->lines().size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(p->lines(), (std::vector<std::string>{"alert RequestCameraTitle", "settings Privacy_Camera"}));
    EXPECT_GE(p->settingsOpened - p->alertClosed, std::chrono::milliseconds(950));

    // grant is still false, so this takes the denial path again. Its alert is the third line,
    // index 2; if it never came, at() would throw and fail the test.
    ZUVRTCPrivacyManager::hasMicrophonePrivacy(nullptr);  // no completion: the alert still shows
    t.restart();
    while (p->lines().size() < 3 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(p->lines().at(2), "alert RequestMicrophoneTitle");
    ZUVRTCPrivacyManager::setPlatform(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, as they process Qt events while waiting.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
