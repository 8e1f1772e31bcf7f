/*
 * Checks the log from the text of one line up to the clean-up of old launch folders. Qt messages
 * enter through ZUVApp::MessageOutput and end in the MacLogger's file, and also in the LogMirror
 * sink while one is set. The logger is a single shared object, so each test that writes files
 * calls init with a scratch folder of its own, logs, and shuts the logger down before looking at
 * the result. The clean-up tests need no logger: they build folders of known age and pass in the
 * current time.
 */
#include "LineNumberLogFormatter.h"
#include "LogMirror.h"
#include "MacLogger.h"
#include "ExitWhileCalling.h"
#include "TestService.h"
#include "ZUVApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <utime.h>

namespace {

QString scratch(const char* name) { return QString::fromStdString(zuv::test::scratchDir(name)); }

// A file that cannot be opened gives an empty list, the same as an empty log, so callers have to
// check for lines they expect.
QStringList logLines(const QString& dir)
{
    QFile f(dir + "/" + MacLogger::kLogFileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Sets access and modification time alike, in whole seconds; the fraction of a second is lost.
void touch(const QString& path, const QDateTime& when)
{
    struct utimbuf times;
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    utime(path.toLocal8Bit().constData(), &times);
}

}  // namespace

TEST(LogFormat, ExactLine)
{
    // The text names no zone and is read as local time, and the expected line shows the same
    // hours, so the formatter has to write local time. The thread number 0x1a2b appears as bare
    // lower-case hex.
    const QDateTime when = QDateTime::fromString("2024-05-06 07:08:09.042", "yyyy-MM-dd hh:mm:ss.zzz");
    const auto tp = std::chrono::system_clock::time_point(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
    EXPECT_EQ(LineNumberLogFormatter::formatLine(tp, 0x1a2b, "MacLogger", 38, "-[MacLogger logInfo:]", "[6699]hello"),
              "[2024-05-06-07-08-09:042][1a2b](MacLogger:38): -[MacLogger logInfo:]: [6699]hello");
}

TEST(LogFile, QtMessagesLandInTheLaunchFolder)
{
    const QString dir = scratch("log_file") + "/main/2024-05-06-07-08-09";
    MacLogger* logger = MacLogger::shareInstance();
    logger->init(dir);
    qInstallMessageHandler(&ZUVApp::MessageOutput);
    qDebug("never written");
    // Both statements must stay on one line, because __LINE__ has to give the number that qWarning
    // records for its message.
    const int warnLine = __LINE__; qWarning("warned %d", 7);
    qInfo("info line");
    QMessageLogContext empty;
    ZUVApp::MessageOutput(QtCriticalMsg, empty, "no context");
    qInstallMessageHandler(nullptr);
    logger->shutdown();

    const QStringList lines = logLines(dir);
    // The place in round brackets is the same for each line, since all pass through logInfo. Where
    // the message came from is in the captured rest, as in "[LogTest.cpp:<line>]warned 7".
    const QRegularExpression shape(
        R"(^\[\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d:\d{3}\]\[[0-9a-f]+\]\(MacLogger:38\): -\[MacLogger logInfo:\]: \[\d+\](.*)$)");
    QStringList texts;
    for (const QString& line : lines) {
        const auto m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        texts << m.captured(1);
    }
    EXPECT_FALSE(texts.join('\n').contains("never written"));
    EXPECT_TRUE(texts.contains(QStringLiteral("[LogTest.cpp:%1]warned 7").arg(warnLine))) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains("[:0]no context"));
}

// The second destination gets each written line once with its level, and nothing once cleared.
TEST(LogFile, TheSecondDestinationGetsEachLineOnce)
{
    const QString dir = scratch("log_mirror");
    MacLogger* logger = MacLogger::shareInstance();
    logger->init(dir);
    QList<std::pair<unsigned, std::string>> mirrored;
    // The sink refers to a local list, so it has to be removed before this test returns.
    LogMirror::setSink([&](unsigned flags, const std::string& text) {
        mirrored.append({flags, text});
    });
    qInstallMessageHandler(&ZUVApp::MessageOutput);
    qDebug("never written");
    qInfo("an info");
    qWarning("a warning");
    qCritical("an error");
    LogMirror::setSink(nullptr);
    qInfo("after");
    qInstallMessageHandler(nullptr);
    logger->shutdown();

    // Three and not five: the debug message is filtered out, and "after" was logged when the sink
    // was gone. The check has to stop the test, as the loop below reads three entries.
    ASSERT_EQ(mirrored.size(), 3);
    const unsigned flags[] = {LogMirror::kInfo, LogMirror::kWarning, LogMirror::kError};
    const char* texts[] = {"an info", "a warning", "an error"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mirrored[i].first, flags[i]);
        // Searched for and not compared whole, because the mirrored text may carry more than the
        // message, such as its source.
        EXPECT_NE(mirrored[i].second.find(texts[i]), std::string::npos) << mirrored[i].second;
    }
}

// A thread still logging at exit must not reach a second destination the exit has freed.
TEST(LogFile, ThreadsStillLoggingDoNotCrashTheExit)
{
    // The first function sets a sink that reads the text it is given, the second is the call that
    // goes on during the exit. It writes to LogMirror directly, so neither Qt's handler nor the
    // logger takes part.
    zuv::test::expectCleanExitWhileCalling(
        [](zuv::test::Touch touch) {
            LogMirror::setSink([touch](unsigned, const std::string& text) { touch(text.size()); });
        },
        [] { LogMirror::write(LogMirror::kWarning, "still ending"); });
}

TEST(LogFile, RollsAtTheSizeLimitAndKeepsTheFileCount)
{
    const QString dir = scratch("log_roll");
    MacLogger* logger = MacLogger::shareInstance();
    logger->init(dir, 4096, 3);
    const std::string text(200, 'r');
    // 200 lines of at least 200 characters make over 40000 bytes, while three files of 4096 hold
    // 12288, so the logger must both roll and drop old files.
    for (int i = 0; i < 200; ++i) logger->logInfo(text);
    logger->shutdown();
    const QStringList files = QDir(dir).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 3) << files.join(',').toStdString();
    for (const QString& f : files) {
        // The 400 bytes allow for one line, 200 characters of text and its prefix, that takes a
        // file past the limit.
        EXPECT_LE(QFileInfo(dir + "/" + f).size(), 4096 + 400);
    }
}

TEST(LogCleanup, RemovesOnlyLaunchFoldersOlderThanThirtyDays)
{
    const QString root = scratch("log_clean");
    const QDateTime now = QDateTime::fromString("2024-06-30 12:00:00", "yyyy-MM-dd hh:mm:ss");
    const QString oldName = now.addDays(-31).toString("yyyy-MM-dd-HH-mm-ss");
    const QString newName = now.addDays(-1).toString("yyyy-MM-dd-HH-mm-ss");
    // 2592000 s are exactly 30 days. This folder has to stay, so only what is older than the limit
    // goes, not what is equal to it.
    const QString edgeName = now.addSecs(-2592000).toString("yyyy-MM-dd-HH-mm-ss");
    for (const QString& d : {"main/" + oldName, "main/" + newName, "webrtc/" + oldName, "main/" + edgeName}) {
        QDir().mkpath(root + "/" + d);
        QFile f(root + "/" + d + "/ZUVMeeting.log");
        f.open(QIODevice::WriteOnly);
        // With a file in it a folder cannot be removed by a plain rmdir, so the clean-up has to
        // delete the contents as well.
        f.write("x");
    }
    // A folder without a time stamp in its name goes by its modification time.
    QDir().mkpath(root + "/webrtc/stale");
    // The time is set last, since creating anything inside the folder afterwards would make it
    // look new again.
    touch(root + "/webrtc/stale", now.addDays(-40));
    QDir().mkpath(root + "/webrtc/fresh");
    touch(root + "/webrtc/fresh", now.addDays(-2));

    // An old launch name that is a link to a folder elsewhere: the link goes, the folder's files stay.
    const QString elsewhere = scratch("log_clean_elsewhere");
    QFile kept(elsewhere + "/keep.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString linkName = now.addDays(-50).toString("yyyy-MM-dd-HH-mm-ss");
    ASSERT_TRUE(QFile::link(elsewhere, root + "/main/" + linkName));

    const QStringList removed = MacLogger::cleanOldLog(root, now);
    // The four are the 31-day-old folder under main, the one under webrtc, webrtc/stale, and the
    // link.
    EXPECT_EQ(removed.size(), 4) << removed.join(',').toStdString();
    // isSymLink looks at the entry itself, where exists() would follow the link to its target.
    EXPECT_FALSE(QFileInfo(root + "/main/" + linkName).isSymLink());
    EXPECT_TRUE(QFile::exists(elsewhere + "/keep.txt"));
    EXPECT_FALSE(QDir(root + "/main/" + oldName).exists());
    EXPECT_FALSE(QDir(root + "/webrtc/" + oldName).exists());
    EXPECT_FALSE(QDir(root + "/webrtc/stale").exists());
    EXPECT_TRUE(QDir(root + "/main/" + newName).exists());
    EXPECT_TRUE(QDir(root + "/main/" + edgeName).exists());
    EXPECT_TRUE(QDir(root + "/webrtc/fresh").exists());
    EXPECT_TRUE(QDir(root + "/main").exists());
    // A root that does not exist is no error and simply gives an empty list.
    EXPECT_TRUE(MacLogger::cleanOldLog(root + "/missing", now).isEmpty());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
