/*
 * Exercises the small system helpers against real files, threads and processes: finding helper
 * programs, posting notifications, running programs, choosing a CA file and keeping settings. The
 * tests share no fixture, and files they create go to temporary folders. Two of them change state
 * of the whole process, the application folder override and ZUV_CA_FILE, and put it back at their
 * end.
 */
#include "system/HelperPrograms.h"
#include "system/NotificationCenter.h"
#include "system/Process.h"
#include "system/TrustStore.h"
#include "system/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace zuv::platform;

namespace {

// The permissions are set outright, so the flag alone decides whether the owner may run the file.
// A failed ASSERT in here returns from this function only; the calling test goes on.
void writeProgram(const QString& path, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                     | (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
}

}  // namespace

// The install layout: <prefix>/bin/ZUVMeeting, helpers in <prefix>/MeetingPlugIns/ or beside the program.
TEST(HelperPrograms, FoundInThePlugInFolderThenBesideTheProgram)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    QDir().mkpath(bin);
    // installedPath says where the helper belongs even when nothing is there: for <prefix>/bin
    // that is <prefix>/MeetingPlugIns/trailpost. find returns a path only for a program that
    // exists and can run.
    EXPECT_EQ(HelperPrograms::installedPath("trailpost", bin), prefix.filePath("MeetingPlugIns/trailpost"));
    EXPECT_EQ(HelperPrograms::find("trailpost", bin), "") << "nothing installed";

    writeProgram(prefix.filePath("bin/zuvtranscode"), true);
    EXPECT_EQ(HelperPrograms::find("zuvtranscode", bin), prefix.filePath("bin/zuvtranscode"));
    // The program now exists in both places, which shows that the plug-in folder is preferred.
    writeProgram(prefix.filePath("MeetingPlugIns/zuvtranscode"), true);
    EXPECT_EQ(HelperPrograms::find("zuvtranscode", bin), prefix.filePath("MeetingPlugIns/zuvtranscode"));

    writeProgram(prefix.filePath("MeetingPlugIns/trailpost"), false);
    EXPECT_EQ(HelperPrograms::find("trailpost", bin), "") << "a file that cannot run is no helper";
    QDir().mkpath(prefix.filePath("MeetingPlugIns/folder"));
    EXPECT_EQ(HelperPrograms::find("folder", bin), "");
    // Only a bare file name is looked up. Joined to the plug-in folder, "../bin/zuvtranscode"
    // would lead to the runnable file written above, so it is the name that gets refused here.
    for (const char* name : {"", ".", "..", "../bin/zuvtranscode", "/bin/sh"})
        EXPECT_EQ(HelperPrograms::find(name, bin), "") << name;

    // The override outlasts this test unless it is cleared. The empty value below brings back the
    // folder of the running program.
    HelperPrograms::setApplicationDirForTests(bin);
    EXPECT_EQ(HelperPrograms::find("zuvtranscode"), prefix.filePath("MeetingPlugIns/zuvtranscode"));
    HelperPrograms::setApplicationDirForTests({});
    EXPECT_EQ(HelperPrograms::installedPath("zuvtranscode"),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../MeetingPlugIns/zuvtranscode"));
}

TEST(NotificationCenter, DeliversOnThePostingThreadToMatchingObservers)
{
    NotificationCenter center;
    std::thread::id seenOn;
    QVariantMap seenInfo;
    int wildcard = 0;
    center.addObserver("JOIN", [&](const QString&, const QVariantMap& info) {
        seenOn = std::this_thread::get_id();
        seenInfo = info;
    });
    // An empty name matches every post, so JOIN and OTHER together bring the count to 2.
    center.addObserver({}, [&](const QString&, const QVariantMap&) { ++wildcard; });
    std::thread::id poster;
    // The observers run inside post on this thread, and the join comes before the checks, so the
    // plain variables need no lock.
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.post("JOIN", {{"id", 42}});
        center.post("OTHER");
    }).join();
    EXPECT_EQ(seenOn, poster);
    EXPECT_EQ(seenInfo.value("id").toInt(), 42);
    EXPECT_EQ(wildcard, 2);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsSkipped)
{
    NotificationCenter center;
    int second = 0;
    NotificationCenter::Token secondToken = 0;
    // The token is captured by reference because it is filled in only by the next line. The test
    // relies on observers being called in the order they were added. On the second post this
    // removes a token that is already gone, which must do no harm.
    center.addObserver("N", [&](const QString&, const QVariantMap&) { center.removeObserver(secondToken); });
    secondToken = center.addObserver("N", [&](const QString&, const QVariantMap&) { ++second; });
    center.post("N");
    center.post("N");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, RemovalWaitsForACallElsewhereAndMayComeFromTheCallItself)
{
    using namespace std::chrono_literals;
    NotificationCenter center;
    // The two promises fix the order: the observer reports that it is running, then stays in its
    // call until the test releases it. Each can be set only once, so a second call of this
    // observer would throw.
    std::promise<void> entered, release;
    int calls = 0;
    const auto token = center.addObserver("N", [&](const QString&, const QVariantMap&) {
        entered.set_value();
        release.get_future().wait();
        ++calls;
    });
    std::thread poster([&] { center.post("N"); });
    entered.get_future().wait();
    // The removal needs a thread of its own. Called here directly, it would wait for the observer,
    // which waits for the release further down, and neither would end.
    auto removed = std::async(std::launch::async, [&] { center.removeObserver(token); });
    EXPECT_EQ(removed.wait_for(50ms), std::future_status::timeout) << "removal returned during the call";
    release.set_value();
    removed.get();
    poster.join();
    center.post("N");
    EXPECT_EQ(calls, 1);

    // The observer's own state outlives its self-removal until its call is over.
    NotificationCenter::Token self = 0;
    std::string seen;
    // The text lives in the callback object itself, so reading it after the removal shows that the
    // object is still alive. 64 characters are more than a string usually stores inline, so the
    // read goes to heap memory that an early destruction would have freed.
    self = center.addObserver("N", [&, text = std::string(64, 'x')](const QString&, const QVariantMap&) {
        center.removeObserver(self);
        seen = text;
    });
    center.post("N");
    EXPECT_EQ(seen, std::string(64, 'x'));
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    // Each argument holds something a shell would act on: a space, a command substitution, a
    // separator and quotes. Had a shell run the second one, the file checked at the end would
    // exist.
    const QStringList args{"a b", "$(touch /tmp/zuv-never)", ";", "--x=\"y\""};
    // printf applies its format again for each argument left, so the output has one line per
    // argument and shows where each begins and ends. The program gets a backslash and an n, and
    // turns them into the line break itself.
    const auto result = Process::run("/usr/bin/printf", QStringList{"%s\\n"} + args);
    ASSERT_TRUE(result.started);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.standardOutput), args.join('\n') + '\n');
    EXPECT_FALSE(QFile::exists("/tmp/zuv-never"));
}

TEST(Process, MissingProgramReportsNotStarted)
{
    EXPECT_FALSE(Process::run("/nonexistent/program", {}).started);
    EXPECT_FALSE(Process::launch("/nonexistent/program", {}));
}

TEST(TrustStore, EnvironmentWinsAndMissingFilesAreIgnored)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem");
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    setenv("ZUV_CA_FILE", ca.toLocal8Bit().constData(), 1);
    EXPECT_EQ(trustedCaFile(), ca.toStdString());
    // The variable is still set but names no file, and the answer is an empty string.
    setenv("ZUV_CA_FILE", dir.filePath("absent.pem").toLocal8Bit().constData(), 1);
    EXPECT_EQ(trustedCaFile(), "");
    unsetenv("ZUV_CA_FILE");
}

TEST(UserDefaults, ValuesSurviveANewStoreOverTheSameFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    {
        // The block ends the first store before the second one opens the same path.
        UserDefaults defaults(path);
        defaults.setValue("Network/CAFile", "/x/ca.pem");
        defaults.sync();
    }
    UserDefaults again(path);
    EXPECT_EQ(again.value("Network/CAFile").toString(), "/x/ca.pem");
    EXPECT_FALSE(again.contains("Missing/Key"));
}
