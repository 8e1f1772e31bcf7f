// Runs the real ZUVMeeting under the test X server: start-up, log folder, bus, second launch,
// quit on SIGTERM.

#include "TestService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

QString program() { return QStringLiteral(ZUV_BINARY_DIR "/bin/ZUVMeeting"); }

struct Launch {
    QString data;
    QString runtime;
    QProcessEnvironment env;

    explicit Launch(const char* name)
    {
        const QString root = QString::fromStdString(zuv::test::scratchDir(name));
        data = root + "/data";
        runtime = root + "/run";
        QDir().mkpath(data);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_RUNTIME_DIR", runtime);
    }
    void start(QProcess& p, const QStringList& args = {})
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program(), args);
        ASSERT_TRUE(p.waitForStarted(30000));
    }
    QString log() const
    {
        QString text;
        QDirIterator it(data + "/ZUVMeeting/log/main", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
    bool waitForLog(const QString& needle, int ms = 60000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (log().contains(needle)) return true;
            QThread::msleep(100);
        }
        return false;
    }
};

}  // namespace

TEST(ZUVMeetingApp, StartsLogsTheBusAndQuitsOnSigterm)
{
    Launch launch("app_start");
    QProcess app;
    launch.start(app);
    ASSERT_TRUE(launch.waitForLog("name:APPSTARTED")) << launch.log().toStdString();
    const QStringList folders = QDir(launch.data + "/ZUVMeeting/log/main").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.first().size(), QString("yyyy-MM-dd-HH-mm-ss").size());
    EXPECT_TRUE(launch.log().contains("begin to delete old log:"));

    // A second launch hands its URL over and ends at once.
    QProcess second;
    launch.start(second, {"zuvmeeting://open?action=join&conference_id=123456&token=link-secret-77"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(launch.waitForLog("name:OPENFROMWEB")) << launch.log().toStdString();
    EXPECT_TRUE(launch.log().contains("zuvmeeting://open?action=join&conference_id=123456"));
    // A link whose query holds an encoded space reaches the running instance too.
    QProcess third;
    launch.start(third, {"zuvmeeting://open?action=join&conference_id=654321&topic=Weekly%20sync"});
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_TRUE(launch.waitForLog("conference_id=654321")) << launch.log().toStdString();
    // A link too long to hand over is not cut into a link to another meeting (here, one whose
    // meeting number would end a few digits short): the next one still arrives, and no piece of the
    // long one came before it.
    QProcess fourth;
    launch.start(fourth, {"zuvmeeting://open?action=join&pad=" + QString(8136, 'x') + "&conference_id=987654321"});
    ASSERT_TRUE(fourth.waitForFinished(30000));
    QProcess fifth;
    launch.start(fifth, {"zuvmeeting://open?action=join&conference_id=777777"});
    ASSERT_TRUE(fifth.waitForFinished(30000));
    EXPECT_TRUE(launch.waitForLog("conference_id=777777")) << launch.log().toStdString();
    EXPECT_FALSE(launch.log().contains("conference_id=987654")) << "a cut link was opened";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QString log = launch.log();
    EXPECT_EQ(log.count("name:FORCEQUIT"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("force quit:0"));
    // Nothing secret goes into the log.
    EXPECT_FALSE(log.contains("mac_key"));
    EXPECT_FALSE(log.contains("link-secret-77")) << "a link's other query items reached the log";
}

TEST(ZUVMeetingApp, StaleSocketOfACrashedRunDoesNotBlockTheNextStart)
{
    Launch launch("app_stale");
    QProcess app;
    launch.start(app);
    ASSERT_TRUE(launch.waitForLog("name:APPSTARTED"));
    ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(30000));

    QProcess again;
    launch.start(again);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && launch.log().count("name:APPSTARTED") < 2) QThread::msleep(100);
    EXPECT_EQ(launch.log().count("name:APPSTARTED"), 2);
    ::kill(static_cast<pid_t>(again.processId()), SIGINT);
    ASSERT_TRUE(again.waitForFinished(30000));
    EXPECT_EQ(again.exitCode(), 0);
}

// One program per data folder: a second launch on the same data with another runtime folder hands
// its link over; a launch on other data runs beside it, whatever runtime folder the two share.
TEST(ZUVMeetingApp, OneProgramPerDataFolderWhateverItsRuntimeFolder)
{
    Launch first("app_guard_first");
    QProcess app;
    first.start(app);
    ASSERT_TRUE(first.waitForLog("name:APPSTARTED")) << first.log().toStdString();

    Launch elsewhere("app_guard_runtime");  // its runtime folder, the first one's data
    elsewhere.env.insert("XDG_DATA_HOME", first.data);
    QProcess second;
    elsewhere.start(second, {"zuvmeeting://open?action=join&conference_id=654321"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.waitForLog("conference_id=654321")) << first.log().toStdString();
    EXPECT_EQ(first.log().count("name:APPSTARTED"), 1);

    Launch other("app_guard_other");  // other data, the first one's runtime folder
    other.env.insert("XDG_RUNTIME_DIR", first.runtime);
    QProcess third;
    other.start(third);
    EXPECT_TRUE(other.waitForLog("name:APPSTARTED")) << other.log().toStdString();
    for (QProcess* p : {&app, &third}) {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        EXPECT_TRUE(p->waitForFinished(30000));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
