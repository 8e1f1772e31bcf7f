// The transcoder on an X server of the test's own that dies during a conversion.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>

#include "PrivateXServer.h"
#include "TranscodeFolder.h"

namespace {

QString B64(const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); }

bool anyPart(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".part") return true;
    return false;
}

// Qt ends the program with exit() when its X server goes; the conversion thread still runs then.
TEST(TranscodeLostX, AConversionCutByTheXServersEndLeavesTheRecordingForTheNextStart)
{
    Folder f;
    f.record(60);
    zuv::test::PrivateXServer x({});
    ASSERT_FALSE(x.display().empty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(x.display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZUV_BINARY_DIR "/MeetingPlugIns/zuvtranscode"),
            {B64("cut"), B64(f.path), "1", B64(f.path + "logs")});
    ASSERT_TRUE(p.waitForStarted());
    // Its end is seen only inside a wait, so the watch for the output waits on the process too.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !anyPart(f.root) && std::chrono::steady_clock::now() < until;)
        if (p.waitForFinished(20)) break;
    ASSERT_EQ(p.state(), QProcess::Running) << "the conversion ended before the X server went: "
                                            << p.readAllStandardError().right(2000).toStdString();
    ASSERT_TRUE(anyPart(f.root)) << "no conversion started";
    ASSERT_TRUE(x.stopServer());
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "crashed: " << p.readAllStandardError().right(3000).toStdString();
    EXPECT_EQ(p.exitCode(), 1);
    // Nothing is marked converted and the recording is whole: the next start converts it.
    EXPECT_FALSE(f.exists("tmp/converted"));
    EXPECT_TRUE(anyPart(f.root));
    EXPECT_FALSE(f.exists("cut_0.mp4"));
    // The log says why the conversion stopped, all of it written out.
    const QStringList launches = QDir(f.path + "logs/Transcode").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(launches.size(), 1);
    QFile log(f.path + "logs/Transcode/" + launches[0] + "/zuvtranscode.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("[main]:the X server went away")) << text.right(2000).toStdString();
}

}  // namespace
