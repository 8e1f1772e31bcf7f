// The engine manager: one engine at a time, the display kept awake over the session bus while an
// engine is held, and a removed display ending the engine's screen share.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "FakeEngine.h"
#include "platform/power/DisplayPower.h"
#include "platform/system/NotificationCenter.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using zuv::platform::DisplayPower;
using zuv::platform::NotificationCenter;
using zuv::rtc::adapter::ZUVRTCManager;

namespace {

// Hears a signal on the application's thread: once it has, every signal its sender sent before has
// been handed to the other receivers on that thread too.
class SignalHeard : public QObject {
    Q_OBJECT
public slots:
    void heard() { ++count; }

public:
    std::atomic<int> count{0};
};

// The screen saver service of a desktop, on a connection of its own served by its own thread.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason)
    {
        std::lock_guard l(mutex);
        lastApplication = application;
        lastReason = reason;
        active.push_back(++next);
        return next;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie)
    {
        std::lock_guard l(mutex);
        std::erase(active, cookie);
        released.push_back(cookie);
    }

public:
    std::vector<uint> activeCookies()
    {
        std::lock_guard l(mutex);
        return active;
    }
    std::vector<uint> releasedCookies()
    {
        std::lock_guard l(mutex);
        return released;
    }

    std::mutex mutex;
    QString lastApplication, lastReason;
    std::vector<uint> active, released;
    uint next = 40;
};

class EngineWithEnd : public FakeEngine {
public:
    using FakeEngine::FakeEngine;
    void endEngine() override { note("endEngine"); }
};

class EndingEngineClass : public ZuvRtcEngineClass {
public:
    std::shared_ptr<ZuvRtcEngine> makeEngine(bool singlePc) override
    {
        last = std::make_shared<EngineWithEnd>(singlePc);
        return last;
    }
    void resetRecording() override {}
    void switchSpeaker(const std::string&) override {}
    int currentPlayoutIndex() override { return 0; }
    int currentMicIndex() override { return 0; }
    std::string pickMicrophone(zuv::rtc::engine::ZuvRtcEngine& engine, const std::string& id) override
    {
        engine.setMicDiviceId(id);
        return id;
    }
    std::shared_ptr<EngineWithEnd> last;
};

void drainWorkingQueue()
{
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
}

template <typename Pred>
bool waitFor(Pred pred, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return pred();
}

class EngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = ZUVRTCEngineManager::shareInstance();
        engines = std::make_shared<EndingEngineClass>();
        manager->setEngineClass(engines);
    }
    void TearDown() override
    {
        manager->releaseEngine();
        manager->setIsSinglePc(false);
    }

    ZUVRTCEngineManager* manager = nullptr;
    std::shared_ptr<EndingEngineClass> engines;
};

TEST_F(EngineManagerTest, NewEngineWhileOneIsHeldEndsTheOldOneFirst)
{
    manager->newEngine();
    auto first = engines->last;
    manager->setIsSinglePc(true);
    manager->newEngine();
    auto second = engines->last;
    ASSERT_NE(first, second);
    EXPECT_EQ(first->calls(), std::vector<std::string>{"endEngine"});
    EXPECT_EQ(manager->currentEngine(), second);
    EXPECT_TRUE(second->isSinglePC());

    // The replaced engine's own late release must not drop its successor.
    manager->releaseEngine(first.get());
    EXPECT_EQ(manager->currentEngine(), second);
    manager->releaseEngine(second.get());
    EXPECT_EQ(manager->currentEngine(), nullptr);
}

// The main canvas lives with the meeting window, not with an engine: each engine made after it was
// stored (the next meeting's too) draws into it, and none once it went.
TEST_F(EngineManagerTest, EveryEngineMadeAfterTheMainCanvasWasStoredGetsIt)
{
    struct Canvas : zuv::rtc::engine::IMainVideoCanvas {
        void setScale(double) override {}
    } canvas;
    manager->setMainCanvas(&canvas);
    for (int meeting = 0; meeting < 2; ++meeting) {
        manager->newEngine();
        EXPECT_EQ(engines->last->mainCanvas(), &canvas) << "meeting " << meeting;
        manager->releaseEngine(engines->last.get());
    }
    manager->setMainCanvas(nullptr);
    manager->newEngine();
    EXPECT_EQ(engines->last->mainCanvas(), nullptr);
}

TEST_F(EngineManagerTest, RemovedDisplayStopsTheShareOfTheCurrentEngineOnly)
{
    // No engine: the removal is only logged.
    DisplayPower::simulateDisplayRemoved("HDMI-1");
    drainWorkingQueue();

    manager->newEngine();
    auto engine = engines->last;
    NotificationCenter::defaultCenter().post("zuv.display.added");
    drainWorkingQueue();
    EXPECT_TRUE(engine->calls().empty());

    DisplayPower::simulateDisplayRemoved("HDMI-1");
    drainWorkingQueue();
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"stopPublishScreen"});
}

TEST_F(EngineManagerTest, DisplayKeptAwakeOverTheSessionBusWhileAnEngineIsHeld)
{
    // Without the service nothing is inhibited, and the engine is made regardless.
    manager->newEngine();
    EXPECT_NE(manager->currentEngine(), nullptr);
    EXPECT_EQ(manager->displaySleepAssertionID(), 0u);
    manager->releaseEngine();

    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the test runs on a session bus of its own";
    QThread serviceThread;
    serviceThread.start();
    ScreenSaverService service;
    service.moveToThread(&serviceThread);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "screensaver-service");
    ASSERT_TRUE(
        bus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(waitFor([] {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered("org.freedesktop.ScreenSaver")
            .value();
    }));

    manager->newEngine();
    const uint cookie = manager->displaySleepAssertionID();
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(service.activeCookies(), std::vector<uint>{cookie});
    EXPECT_EQ(service.lastApplication, "ZUVMeeting");

    // A replacing engine keeps one inhibition, not two.
    manager->newEngine();
    EXPECT_EQ(service.activeCookies().size(), 1u);

    manager->releaseEngine();
    EXPECT_TRUE(service.activeCookies().empty());
    EXPECT_EQ(manager->displaySleepAssertionID(), 0u);

    // The screen saver turning active, as a lock by hand does, is not the screens falling asleep.
    std::atomic<int> slept{0};
    auto token = NotificationCenter::defaultCenter().addObserver(
        zuv::platform::kScreensDidSleepNotification, [&](const QString&, const QVariantMap&) { ++slept; });
    QCoreApplication::processEvents();  // the watcher installs itself on the application's thread
    auto signal = [&](bool active) {
        QDBusMessage m = QDBusMessage::createSignal("/org/freedesktop/ScreenSaver",
                                                    "org.freedesktop.ScreenSaver", "ActiveChanged");
        m << active;
        bus.send(m);
    };
    signal(false);
    signal(true);
    // The service answers an Inhibit over the same connection after its signals.
    manager->newEngine();
    manager->releaseEngine();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(slept.load(), 0);
    NotificationCenter::defaultCenter().removeObserver(token);

    bus.unregisterService("org.freedesktop.ScreenSaver");
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus("screensaver-service");
    serviceThread.quit();
    serviceThread.wait();
}

// Displays that power down are the screens falling asleep, once per sleep; a level that cannot be
// read (no X server, no DPMS, as under the test's X server) changes nothing.
TEST(DisplaySleep, PoweringDownIsOneSleepAndUnknownLevelsChangeNothing)
{
    using Level = zuv::platform::DisplayPowerLevel;
    const std::vector<Level> readings{Level::Unknown, Level::Asleep, Level::On,      Level::Asleep, Level::Asleep,
                                      Level::Unknown, Level::Asleep, Level::On,      Level::Unknown, Level::Asleep};
    std::size_t next = 0;
    zuv::platform::DisplaySleepWatch watch([&] { return readings[next++]; }, 3600 * 1000);
    std::vector<std::size_t> at;  // readings taken when each sleep was told
    auto token = NotificationCenter::defaultCenter().addObserver(
        zuv::platform::kScreensDidSleepNotification, [&](const QString&, const QVariantMap&) { at.push_back(next); });
    while (next < readings.size()) watch.poll();
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(at, (std::vector<std::size_t>{4, 10}));
    EXPECT_NE(zuv::platform::DisplaySleepWatch::x11PowerLevel(), Level::Asleep);
}

// The machine going to sleep, as logind announces it, is the screens falling asleep, each time;
// waking tells nothing; following twice does not tell a sleep twice.
TEST(DisplaySleep, TheMachineGoingToSleepIsTheScreensFallingAsleep)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the test runs on a session bus of its own";
    QDBusConnection login = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "login-service");
    ASSERT_TRUE(login.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(DisplayPower::followSystemSleep(true));
    ASSERT_TRUE(DisplayPower::followSystemSleep(true));
    SignalHeard done;
    ASSERT_TRUE(QDBusConnection::sessionBus().connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                                      "org.freedesktop.login1.Manager", "Done", &done,
                                                      SLOT(heard())));
    std::atomic<int> slept{0};
    auto token = NotificationCenter::defaultCenter().addObserver(
        zuv::platform::kScreensDidSleepNotification, [&](const QString&, const QVariantMap&) { ++slept; });
    auto send = [&](const QString& name, QVariantList args) {
        QDBusMessage m = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", name);
        m.setArguments(args);
        login.send(m);
    };
    // The machine sleeps, wakes, sleeps and wakes again.
    for (bool sleeping : {true, false, true, false}) send("PrepareForSleep", {sleeping});
    send("Done", {});
    EXPECT_TRUE(waitFor([&] { return done.count > 0; }, 10000));
    EXPECT_EQ(slept.load(), 2);
    NotificationCenter::defaultCenter().removeObserver(token);
    login.unregisterService("org.freedesktop.login1");
    QDBusConnection::disconnectFromBus("login-service");
}

// The engine manager's display watch follows the machine's sleep on the system bus (here a bus of
// the test's own): logind's announcement is the screens falling asleep, which ends the meeting
// (the engine's own test follows it from there).
TEST_F(EngineManagerTest, TheDisplayWatchFollowsTheMachinesSleepOnTheSystemBus)
{
    QDBusConnection system = QDBusConnection::systemBus();
    ASSERT_TRUE(system.isConnected()) << "the test runs on a system bus of its own";
    const auto busId = [](QDBusConnection bus) {
        return QDBusReply<QString>(bus.call(QDBusMessage::createMethodCall(
                                       "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId")))
            .value();
    };
    ASSERT_NE(busId(system), busId(QDBusConnection::sessionBus())) << "two buses, not one";
    QDBusConnection login = QDBusConnection::connectToBus(QDBusConnection::SystemBus, "login-system");
    ASSERT_TRUE(login.registerService("org.freedesktop.login1"));
    manager->newEngine();
    QCoreApplication::processEvents();  // the watch installs itself on the application's thread
    SignalHeard done;
    ASSERT_TRUE(system.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               "Done", &done, SLOT(heard())));
    // A call answered: the bus has taken the watch's and the marker's subscriptions before it.
    ASSERT_TRUE(system.interface()->isServiceRegistered("org.freedesktop.login1").value());
    std::atomic<int> slept{0};
    auto token = NotificationCenter::defaultCenter().addObserver(
        zuv::platform::kScreensDidSleepNotification, [&](const QString&, const QVariantMap&) { ++slept; });
    for (const char* name : {"PrepareForSleep", "Done"}) {
        QDBusMessage m = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", name);
        if (std::string(name) == "PrepareForSleep") m << true;
        login.send(m);
    }
    EXPECT_TRUE(waitFor([&] { return done.count > 0; }, 10000));
    EXPECT_EQ(slept.load(), 1);
    NotificationCenter::defaultCenter().removeObserver(token);
    login.unregisterService("org.freedesktop.login1");
    QDBusConnection::disconnectFromBus("login-system");
}

}  // namespace

// Runs this test again on a bus of its own; false when that could not start.
bool rerunOnOwnBus(char** argv, int argc)
{
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror("dbus-run-session");
    return false;
}

int main(int argc, char** argv)
{
    // The screen saver this test plays lives on a session bus of its own: on the shared one,
    // another process's Inhibit was counted as ours, and its "screens asleep" reached every
    // engine of the other tests.
    if (!qEnvironmentVariableIsSet("ZUV_OWN_SESSION_BUS")) {
        qputenv("ZUV_OWN_SESSION_BUS", "1");
        return rerunOnOwnBus(argv, argc) ? 0 : 1;
    }
    // That bus then becomes the system bus, and one more is the session's: logind is played on
    // the system bus the display watch follows.
    if (!qEnvironmentVariableIsSet("ZUV_OWN_SYSTEM_BUS")) {
        qputenv("ZUV_OWN_SYSTEM_BUS", "1");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        return rerunOnOwnBus(argv, argc) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "EngineManagerTest.moc"
